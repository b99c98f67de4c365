// A display for the tests that open a window: the one in DISPLAY, or a
// private Xvfb started for this test process (and stopped at its end).
// Without either the tests fail, unless VELMORA_NO_DISPLAY_TESTS=1 says
// this machine has no display on purpose, in which case they skip.
#pragma once

#include <string>

namespace velmora {
class Window;
}

namespace velmora::test {

// True when a display is ready; otherwise `why` says what is missing.
bool EnsureDisplay(std::string& why);
bool DisplayTestsDisabled();
void StopDisplay();

// Opens an unpaced window of the given size and starts the renderer in it.
bool OpenRenderWindow(Window& window, int width, int height, std::string& error);

}  // namespace velmora::test
