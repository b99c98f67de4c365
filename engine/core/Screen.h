// The screen the game draws to, and the device settings that go with it.
// The window (or the headless runner) keeps width and height up to date.
#pragma once

namespace velmora {

class Screen {
 public:
  static inline int width = 540;
  static inline int height = 900;
  // Seconds until the display sleeps; the two special values follow the
  // platforms the game targets.
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;
  static inline int sleepTimeout = kSystemSetting;
  // Frames per second the game asks for; -1 is the platform's default.
  static inline int targetFrameRate = -1;
  // 0: do not wait for the display refresh.
  static inline int vSyncCount = 1;
};

}  // namespace velmora
