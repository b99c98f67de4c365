// The run's trace: one JSON object per line with the game time and frame of
// each event (state changes, scene loads, preference writes, boxes, web
// requests, state hashes). Off unless a file is opened. Events carry only
// what the game itself decides, never wall-clock times, so two runs with
// the same seed, frame rate and input give the same bytes.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

class Trace {
 public:
  static bool Open(const std::string& file);
  static void Close();
  // Writes what is buffered, for a reader of the file while the run goes on.
  static void Flush();
  static bool enabled() { return enabled_; }

  // Writes {"t":…,"frame":…,"event":kind, key: value, …}; values are strings.
  static void Event(std::string_view kind, std::initializer_list<std::pair<std::string_view, std::string_view>> fields);
  // Same, with the values already JSON (numbers, true/false).
  static void EventRaw(std::string_view kind,
                       std::initializer_list<std::pair<std::string_view, std::string_view>> jsonFields);

 private:
  static inline bool enabled_ = false;
};

}  // namespace velmora
