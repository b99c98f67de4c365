// One language file as a translator might leave it: read, or refused with a
// message that starts with the common prefix and carries no raw bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Utf8Sequence.h"
#include "game/Scripts/Generals/AllLanguages.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  if (AllLanguages::CheckLanguageText("EN.json", std::string(reinterpret_cast<const char*>(data), size), 300, error))
    return 0;
  if (error.rfind("content error: EN.json: ", 0) != 0) std::abort();
  if (EscapeForMessage(error) != error) std::abort();  // nothing left to escape: no raw bytes
  return 0;
}
