#include "TestDisplay.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace velmora::test {

namespace {
pid_t xvfb = 0;
}

bool DisplayTestsDisabled() {
  const char* v = std::getenv("VELMORA_NO_DISPLAY_TESTS");
  return v && std::strcmp(v, "1") == 0;
}

bool EnsureDisplay(std::string& why) {
  // Mesa's software renderer: the same pictures on every machine.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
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
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x2048x24", "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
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

}  // namespace velmora::test
