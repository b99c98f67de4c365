// The accounts client's reading of any reply (GameBackend::ReadReply): it
// never throws, an answer read as a success carries no error, a failure says
// why to the player and in the log, and no reply reads as a success when the
// request layer reported an error.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/GameBackend.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  BackendReply reply;
  BackendError error;
  if (GameBackend::ReadReply("leaderboard", text, "", reply, error)) {
    if (error.code != 0 || !error.message.empty()) std::abort();
    for (const BackendEntry& e : reply.entries)
      if (e.position < 0) std::abort();
  } else if (error.message.empty() || error.report.empty()) {
    std::abort();
  }
  BackendReply late;
  BackendError lost;
  if (GameBackend::ReadReply("leaderboard", text, "Timeout was reached", late, lost)) std::abort();
  if (lost.message.empty() || lost.report.empty()) std::abort();
  return 0;
}
