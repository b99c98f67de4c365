/*
 * Keeps the newest packets in a numbered window bounded by count and bytes.
 */
#include "server/rooms/ResendLog.h"

namespace velmora::room {

void ResendLog::Clear() {
  packets_.clear();
  first_ = 0;
  bytes_ = 0;
}

void ResendLog::Keep(const std::string& packet) {
  packets_.push_back(packet);
  bytes_ += packet.size();
  while (packets_.size() > maxMessages_ || (bytes_ > maxBytes_ && packets_.size() > 1)) {
    bytes_ -= packets_.front().size();
    packets_.pop_front();
    ++first_;
  }
}

bool ResendLog::Since(std::uint32_t from, std::vector<const std::string*>& out) const {
  out.clear();
  if (from < first_ || from > count()) return false;
  // With first_ = 5 and three packets, from = 6 starts at index 1, and from = 8 gives an empty
  // list and true.
  for (std::size_t i = from - first_; i < packets_.size(); ++i) out.push_back(&packets_[i]);
  return true;
}

}  // namespace velmora::room
