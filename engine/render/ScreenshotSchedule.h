// Screenshots at given moments of game time, as the runner's
// "--screenshot T:PATH.png" asks (the flag may repeat): each is saved from
// the first frame drawn at or after its time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class ScreenshotSchedule {
 public:
  // "T:PATH.png", T in seconds (0 or more). False with a reason.
  bool Add(std::string_view request, std::string& error);
  // Saves those due at gameTime from the frame just drawn (after
  // RenderFrame, before SwapBuffers). False when one could not be saved;
  // `error` then names it, and it is not tried again.
  bool SaveDue(double gameTime, std::string& error);
  size_t pending() const { return shots_.size(); }

 private:
  struct Shot {
    double time;
    std::string path;
  };
  std::vector<Shot> shots_;  // in time order
};

}  // namespace velmora
