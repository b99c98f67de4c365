// Writes one gameplay clip: RGBA frames and interleaved stereo float sound
// in, a playable video file out (libavcodec / libavformat, inside the .cpp).
//
//   VideoRecorder r;
//   r.Open(options, error);                 // encoders and file ready
//   main thread: r.SubmitFrame(pixels, w, h, stride, seconds);
//   one sound thread: r.SubmitAudio(stereo, frames);
//   r.Finish(error);                         // the file is complete
//
// Encoding runs on a thread of its own behind a bounded queue of frames:
// SubmitFrame only copies the picture into a free slot, and when none is
// free the frame is dropped and counted, so a slow machine loses frames,
// never the game's frame rate. Sound goes through a lock-free ring.
//
// H.264 with AAC in MP4 where those encoders exist, else VP9 with Opus in
// WebM. The file is written in one-second fragments under a ".part" name
// and takes its real name once the first second is on disk, so a process
// killed while recording leaves a clip that plays up to its last written
// second, or only a ".part" file that the next Open removes.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

struct VideoRecorderOptions {
  std::filesystem::path folder;  // created when missing
  std::string stem;              // the file name without its extension
  int width = 0, height = 0;     // of the video; rounded down to even sizes
  int framesPerSecond = 30;
  int sampleRate = 48000;   // of the sound handed to SubmitAudio
  int queueFrames = 6;      // pictures waiting for the encoder at most
  bool preferWebm = false;  // skip H.264/AAC (tests of the other path)
};

class VideoRecorder {
 public:
  VideoRecorder();
  ~VideoRecorder();  // finishes the file when still open
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  // Chooses the codecs, opens the encoders and the file and starts the
  // encoding thread. False with a reason; nothing is left on disk then.
  bool Open(const VideoRecorderOptions& options, std::string& error);
  bool isOpen() const;

  // "H.264 (libx264) + AAC (aac) in MP4", for the log.
  const std::string& description() const;
  // The clip's final name (the file carries it once the first second is on disk).
  const std::filesystem::path& file() const;
  int width() const;
  int height() const;

  // Main thread. An RGBA picture of any size, rows `stride` bytes apart,
  // the bottom row first when `bottomUp` (as OpenGL reads them), taken at
  // `seconds` of recorded time. Scaled to the video's size keeping its
  // shape. False when it was not taken: the queue was full (counted as
  // dropped) or a frame for that moment is already queued.
  bool SubmitFrame(const uint8_t* pixels, int width, int height, int stride, bool bottomUp, double seconds);

  // One producer thread at a time (the sound device's, or the main thread
  // without a device). Samples beyond what the ring holds are dropped.
  void SubmitAudio(const float* stereo, int frames);

  // The next frame encoded is also written as a PNG picture to `file`.
  void RequestThumbnail(const std::filesystem::path& file);

  // Encodes what is queued, ends the streams and closes the file under its
  // final name. False when the file could not be completed (it is removed).
  bool Finish(std::string& error);

  // Whether a clip could be recorded here: opens (and closes) the encoders
  // Open would choose. Sets `description` to them, or `error`.
  static bool Probe(std::string& description, std::string& error);

  // Rewrites a finished clip with these descriptive fields in its metadata
  // (streams copied, not encoded again; MP4 then starts with its index, for
  // players that stream it). The old file stays when anything fails.
  static bool WriteMetadata(const std::filesystem::path& file,
                            const std::vector<std::pair<std::string, std::string>>& fields, std::string& error);

  int64_t framesEncoded() const;
  int64_t framesDropped() const;
  double secondsWritten() const;  // of video

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
