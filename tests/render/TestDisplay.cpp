#include "TestDisplay.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/window/Window.h"

// The OpenGL driver and D-Bus keep some allocations until the process
// ends, which the leak checker of sanitizer builds would report as ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus\nleak:swrast_dri\nleak:libGLX_mesa\nleak:libglapi\nleak:libX11\nleak:libLLVM\n";
}

namespace velmora::test {

namespace {
pid_t xvfb = 0;

// Keeps the driver's libraries loaded after the window closes, so a leak
// report can still name them (and the suppressions above match).
void PinGlLibraries() {
  for (const char* lib :
       {"libGL.so.1", "libGLX_mesa.so.0", "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
    dlopen(lib, RTLD_NOW | RTLD_NODELETE);
}
}  // namespace

bool DisplayTestsDisabled() {
  const char* v = std::getenv("VELMORA_NO_DISPLAY_TESTS");
  return v && std::strcmp(v, "1") == 0;
}

bool EnsureDisplay(std::string& why) {
  // Mesa's software renderer: the same pictures on every machine.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  static bool pinned = false;
  if (!pinned) PinGlLibraries();
  pinned = true;
  if (xvfb) return true;
  const char* d = std::getenv("DISPLAY");
  if (d && *d) return true;
  int fds[2];
  if (pipe(fds) != 0) {
    why = "no DISPLAY and no pipe to start Xvfb";
    return false;
  }
  pid_t pid = fork();
  if (pid == 0) {
    // The server goes with the test, even when the test is killed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x2048x24", "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    why = "no DISPLAY and Xvfb could not be started";
    return false;
  }
  // Xvfb writes its display number once it accepts connections.
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    waitpid(pid, nullptr, 0);
    why = "no DISPLAY, and Xvfb (package xvfb) did not start";
    return false;
  }
  xvfb = pid;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  std::atexit(StopDisplay);
  return true;
}

void StopDisplay() {
  if (!xvfb) return;
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  xvfb = 0;
}

bool OpenRenderWindow(Window& window, int width, int height, std::string& error) {
  WindowOptions o;
  o.width = width;
  o.height = height;
  o.framesPerSecond = 0;
  if (!window.Open(o, error) || !RenderSystem::Init(error)) return false;
  // As the game's loop does before each frame (the window itself tells
  // Screen at its first PollEvents).
  PixelSize size = window.DrawableSize();
  Screen::width = size.width;
  Screen::height = size.height;
  return true;
}

}  // namespace velmora::test
