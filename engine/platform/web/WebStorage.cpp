#include "engine/platform/web/WebStorage.h"

#include <emscripten.h>

namespace velmora::WebStorage {

void Flush() {
  // The page's script (apps/velmora/web/pre.js) owns the copying.
  EM_ASM({
    if (Module.velmoraFlush) Module.velmoraFlush();
  });
}

}  // namespace velmora::WebStorage
