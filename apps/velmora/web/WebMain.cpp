// velmora in the browser: the page's main. Starts the game as the desktop's
// main does for a window, with the settings the page gives (its server
// above all), then hands each frame to the browser's animation frames.
// What the page prints for whoever watches its console is in docs/web.md.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Device.h"
#include "engine/platform/RecorderService.h"
#include "engine/platform/RoomClient.h"
#include "engine/platform/web/WebStorage.h"
#include "engine/render/RenderSystem.h"
#include "engine/window/Window.h"
#include "game/App/GameRunner.h"
#include "game/Scripts/Generals/Modules.h"

namespace {

using namespace velmora;

// One of the page's settings (docs/web.md): the address's query, then the
// page's own settings object, else empty.
std::string PageSetting(const char* name) {
  // wasm32's pointers fit the int the script hands back.
  char* value = reinterpret_cast<char*>(EM_ASM_INT(
      {
        var v = Module.velmoraSetting ? Module.velmoraSetting(UTF8ToString($0)) : "";
        return allocateUTF8(v || "");
      },
      name));
  std::string out = value ? value : "";
  std::free(value);
  return out;
}

// The canvas's size on the page, in CSS pixels.
void CanvasSize(int& width, int& height) {
  double w = 0, h = 0;
  emscripten_get_element_css_size("#canvas", &w, &h);
  width = w >= 1 ? int(w) : 540;
  height = h >= 1 ? int(h) : 900;
}

struct Page {
  GameRunner runner;
  Window window;
  double last = 0;
  float savedScale = 1;
  bool paused = false;
  int lastCoins = -1;
  // The frame rate and the time a frame's work takes, printed every 5 s.
  double statsStart = 0, workSeconds = 0, worstWork = 0;
  int statsFrames = 0;
  std::string lastScene;
  bool stopped = false;
};

std::unique_ptr<Page> page;

void Fail(const std::string& message) {
  std::fprintf(stderr, "velmora: %s\n", message.c_str());
  EM_ASM({ if (Module.velmoraFailed) Module.velmoraFailed(UTF8ToString($0)); }, message.c_str());
}

void Frame(void*) {
  Page& p = *page;
  if (p.stopped) return;
  if (!p.window.PollEvents() || p.runner.quitRequested()) {
    // A page cannot close itself; the game stops where it is.
    p.stopped = true;
    emscripten_cancel_main_loop();
    return;
  }
  PixelSize size = p.window.DrawableSize();
  Screen::width = size.width;
  Screen::height = size.height;
  double now = emscripten_get_now() / 1000.0;
  double dt = p.last > 0 ? now - p.last : 1.0 / 60;
  p.last = now;
  p.runner.Frame(dt);
  if (!p.runner.failure().empty()) {
    p.stopped = true;
    Fail(p.runner.failure());
    emscripten_cancel_main_loop();
    return;
  }
  RenderSystem::RenderFrame(size.width, size.height);
  p.window.SwapBuffers();
  // The saved coins, for whoever watches the console (docs/web.md).
  if (Modules::totalCoin != p.lastCoins) {
    p.lastCoins = Modules::totalCoin;
    std::printf("velmora: coins %d\n", p.lastCoins);
  }
  Trace::Flush();
  double work = emscripten_get_now() / 1000.0 - now;
  p.workSeconds += work;
  p.worstWork = std::max(p.worstWork, work);
  ++p.statsFrames;
  if (p.statsStart == 0) p.statsStart = now;
  if (now - p.statsStart >= 5) {
    std::printf("velmora: %.1f frames/s, work %.2f ms a frame (at most %.2f)\n", p.statsFrames / (now - p.statsStart),
                1000 * p.workSeconds / p.statsFrames, 1000 * p.worstWork);
    p.statsStart = now;
    p.workSeconds = p.worstWork = 0;
    p.statsFrames = 0;
  }
}

}  // namespace

int main() {
  page = std::make_unique<Page>();
  Page& p = *page;
  RunOptions o;
  // The data directory is the page's IndexedDB folder, loaded before main.
  o.dataDir = WebStorage::kDataDirectory;
  DataPaths::SetDataDirectoryOverride(o.dataDir);
  // The server that served the page unless its settings name another.
  o.server = PageSetting("server");
  o.accountsServer = PageSetting("accounts");
  // The run's trace goes to the console, one line per event (docs/web.md).
  o.traceFile = "/dev/stdout";
  if (!PageSetting("seed").empty()) {
    o.seed = std::strtoull(PageSetting("seed").c_str(), nullptr, 10);
    o.seedGiven = true;
  }
  // The bot plays, as well as the number says (0 to 1), for looking at the page unattended.
  if (std::string bot = PageSetting("autoplay"); !bot.empty()) {
    char* end = nullptr;
    double skill = std::strtod(bot.c_str(), &end);
    if (end != bot.c_str() && *end == '\0' && skill > 0 && skill <= 1) {
      o.autoplay = true;
      o.autoplaySkill = float(skill);
    }
  }
  std::string error;
  if (!p.runner.Start(o, error)) {
    Fail(error);
    return 1;
  }
  WindowOptions wo;
  CanvasSize(wo.width, wo.height);
  if (!p.window.Open(wo, error) || !RenderSystem::Init(error)) {
    Fail("cannot draw: " + error);
    return 1;
  }
  std::string soundError;
  if (!AudioSystem::Init(soundError)) std::fprintf(stderr, "velmora: no sound: %s\n", soundError.c_str());
  // A tab in the background pauses the game and its sound, as a phone app
  // does; a race goes on (the rival's screen does not stop).
  p.window.SetFocusHook([&p](bool focused) {
    if (!focused && !p.paused && !RoomClient::Instance().InRoom()) {
      AudioSystem::SetPaused(true);
      p.savedScale = Time::timeScale();
      Time::SetTimeScale(0);
      p.paused = true;
    } else if (focused && p.paused) {
      AudioSystem::SetPaused(false);
      Time::SetTimeScale(p.savedScale);
      p.paused = false;
    }
  });
  std::printf("velmora: started %dx%d\n", p.window.DrawableSize().width, p.window.DrawableSize().height);
  EM_ASM({ if (Module.velmoraStarted) Module.velmoraStarted(); });
  emscripten_set_main_loop_arg(Frame, nullptr, 0, false);
  return 0;
}
