// The reliable messages one side of a room session has sent, kept so that a
// session taken back after a dropped connection loses none: ENet's own
// reliability ends with the connection, and what was in flight on it is gone.
// Both sides count what they received; on a resume each tells the other its
// count and gets the rest from the other's log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace velmora::room {

class ResendLog {
 public:
  ResendLog(std::size_t maxMessages, std::size_t maxBytes) : maxMessages_(maxMessages), maxBytes_(maxBytes) {}

  void Clear();
  // Keeps a message just sent (or to be sent once the session is back);
  // the oldest go past the limits.
  void Keep(const std::string& packet);
  // Messages kept in the session so far, dropped ones included.
  std::uint32_t count() const { return first_ + std::uint32_t(packets_.size()); }
  // The messages from number `from` on; false when the other side claims
  // more than was sent or some it lacks are no longer kept.
  bool Since(std::uint32_t from, std::vector<const std::string*>& out) const;

 private:
  std::size_t maxMessages_;
  std::size_t maxBytes_;
  std::deque<std::string> packets_;
  std::uint32_t first_ = 0;  // number of packets_.front()
  std::size_t bytes_ = 0;
};

}  // namespace velmora::room
