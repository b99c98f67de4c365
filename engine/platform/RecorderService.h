// The gameplay video recorder and sharing service the game talks to: it
// reports when recording is possible and when a clip has been handed on,
// starts, pauses, resumes and stops clips, takes their thumbnails, plays
// them and shares them. Static, main thread, like the other device
// services; the encoding itself runs on the recorder's own thread.
//
// The window's loop feeds it (game/App/RecordingFeed): it asks FrameWanted
// after drawing, captures the frame at CaptureSize and hands it to
// SubmitFrame, and routes the mixer's sound to AudioTap. Until Enable is
// called (headless runs, tests without a window) nothing records and the
// service reports that it is not ready.
//
// Clips go to the user's videos folder ($XDG_VIDEOS_DIR/Velmora, else
// ~/Videos/Velmora; under the data directory when one was named with
// --data-dir), named "Velmora <date> <time>", with a PNG thumbnail of the
// same name beside each.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

enum class RecorderState { stopped, recording, paused };

class RecorderService {
 public:
  // Probes the encoders; once they open the service is ready and says so to
  // the ready listener (at once, or when one registers later).
  static void Enable();
  // Stops and finishes a clip in progress, then reports not ready.
  static void Disable();
  static bool ready();

  // Each registration replaces the one before; the ready listener is told
  // the current state at once.
  static void SetReadyListener(std::function<void(bool ready)> listener);
  static void SetUploadListener(std::function<void()> listener);

  // Each true when it did what it says; false (and a log line) otherwise.
  static bool Start();
  // Records to this file (its extension follows the codecs chosen) for the
  // whole run: the game's own start, pause and stop calls leave such a
  // recording alone. For --record.
  static bool StartRun(const std::filesystem::path& file);
  static bool Pause();   // only while recording
  static bool Resume();  // only while paused
  static bool Stop();    // while recording or paused; the file is finished
  static RecorderState state();
  // The window went to the background (the game and its sound pause): the
  // clip holds still too, without the game's state changing, so picture
  // and sound stay together.
  static void Suspend(bool suspended);

  // The next frame recorded becomes the clip's thumbnail (one is taken at
  // the first frame and at one second by itself).
  static bool TakeThumbnail();
  // Opens the last clip in the desktop's video player.
  static bool PlayLast();
  // Writes the descriptive fields ("name", "score") into the last clip,
  // opens its folder in the file manager and copies its path to the
  // clipboard, then tells the upload listener (on the main thread, from
  // Pump). False when there is no clip.
  static bool ShareLast(const std::vector<std::pair<std::string, std::string>>& fields);

  static const std::filesystem::path& lastClip();
  static const std::filesystem::path& lastThumbnail();
  static std::filesystem::path VideosFolder();

  // The window's loop, every frame after drawing: true when a frame is due
  // (at most 30 a second of recorded time), with its recorded time; the
  // next one is due a thirtieth of a second later.
  static bool FrameWanted(double& seconds);
  // The size to capture a drawable of this size at: at most 1280 x 720 (or
  // 720 x 1280 upright), never larger than the drawable, even.
  static std::pair<int, int> CaptureSize(int drawableWidth, int drawableHeight);
  static void SetDrawableSize(int width, int height);
  // Recorded seconds now: wall time less the pauses.
  static double RecordedSeconds();
  static void SubmitFrame(const uint8_t* rgba, int width, int height, bool bottomUp, double seconds);
  // The mixer's output (AudioSystem's tap): any one thread at a time.
  static void AudioTap(void* user, const float* stereo, int frames);
  static void SetSampleRate(int rate);
  // Hands finished share jobs to the upload listener.
  static void Pump();

  // Frames encoded and dropped in the current or last clip.
  static int64_t framesEncoded();
  static int64_t framesDropped();

  // Tests: the clock (seconds) that recorded time is read from, and the
  // WebM path instead of MP4.
  static void SetClockForTests(std::function<double()> clock);
  static void PreferWebmForTests(bool webm);
  static void ResetForTests();

 private:
  static bool FinishClip();
};

}  // namespace velmora
