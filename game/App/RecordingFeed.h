// Feeds the video recorder from a windowed run: the mixer's sound through
// the audio tap, and after each frame is drawn a scaled copy of it, at
// most 30 times a second, read back a frame late so that the GPU is never
// waited for. Headless runs never install it, so they have no recorder.
#pragma once

#include <string>

namespace velmora {

class RecordingFeed {
 public:
  // After the renderer and the sound device started, with the window's
  // drawable size: the recorder becomes ready (once its encoders open).
  // `recordFile` non-empty: that file records the whole run from its first
  // frame (--record).
  static bool Install(const std::string& recordFile, int drawableWidth, int drawableHeight, std::string& error);
  // Every frame, after RenderFrame and before SwapBuffers.
  static void AfterRender(int drawableWidth, int drawableHeight);
  // Finishes a clip in progress and takes the tap away.
  static void Shutdown();
};

}  // namespace velmora
