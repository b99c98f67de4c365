// One packet as the room service or the game's client receives it, from any
// peer: refused with a reason, or decoded into a message that encodes back
// to bytes which decode to the same encoding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/rooms/RoomProtocol.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  room::Message message;
  std::string error;
  if (!room::Decode(std::string_view(reinterpret_cast<const char*>(data), size), message, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const std::string bytes = room::Encode(message);
  room::Message again;
  if (!room::Decode(bytes, again, error) || room::Encode(again) != bytes) std::abort();
  return 0;
}
