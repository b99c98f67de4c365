// The input script of headless runs: refused with the line named, or read
// into commands whose times never go backwards.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/App/InputScript.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputScript script;
  std::string error;
  if (!script.Parse(std::string(reinterpret_cast<const char*>(data), size), error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  double last = 0;
  for (const ScriptCommand& c : script.commands()) {
    if (!(c.time >= last)) std::abort();
    last = c.time;
  }
  return 0;
}
