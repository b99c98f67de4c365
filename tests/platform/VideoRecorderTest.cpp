// The recorder's encoder on made-up pictures and sound, read back with
// libavformat as a player would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "VideoProbe.h"
#include "engine/platform/VideoRecorder.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// A picture that changes every frame (a moving bar), so the encoder has work.
std::vector<uint8_t> Picture(int w, int h, int frame) {
  std::vector<uint8_t> p(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &p[(size_t(y) * size_t(w) + size_t(x)) * 4];
      bool bar = (x + frame * 4) % w < w / 5;
      px[0] = bar ? 250 : uint8_t(y * 255 / h);
      px[1] = uint8_t(x * 255 / w);
      px[2] = 90;
      px[3] = 255;
    }
  return p;
}

// Feeds `seconds` of pictures at 30 a second and of a 440 Hz tone,
// starting at recorded time `from`.
void Feed(VideoRecorder& r, int w, int h, double from, double seconds) {
  const int rate = 48000;
  std::vector<float> tone(size_t(rate / 30) * 2);
  int frames = int(std::lround(seconds * 30));
  for (int i = 0; i < frames; ++i) {
    for (size_t k = 0; k < tone.size() / 2; ++k) {
      float v = 0.3f * std::sin(float(k) * 2 * 3.14159265f * 440 / rate);
      tone[2 * k] = tone[2 * k + 1] = v;
    }
    r.SubmitAudio(tone.data(), int(tone.size() / 2));
    auto pic = Picture(w, h, i);
    // The queue may be full for a moment: wait as a slow game frame would.
    while (!r.SubmitFrame(pic.data(), w, h, w * 4, true, from + i / 30.0)) {
      if (r.framesDropped() > 1000) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
}

struct Case {
  bool preferWebm;
  const char* video;
  const char* audio;
  const char* extension;
};

class VideoRecorderTest : public ::testing::TestWithParam<Case> {};

TEST_P(VideoRecorderTest, ThreeSecondsWithAPauseReadBackAsThreeSecondsAtThirtyFrames) {
  velmora::testing::TempDir dir;
  VideoRecorder r;
  VideoRecorderOptions o;
  o.folder = dir.Path() / "Videos";
  o.stem = "Velmora test";
  o.width = 270;
  o.height = 450;
  o.preferWebm = GetParam().preferWebm;
  std::string error;
  ASSERT_TRUE(r.Open(o, error)) << error;
  EXPECT_NE(r.description().find(GetParam().extension == std::string(".mp4") ? "MP4" : "WebM"), std::string::npos);
  // 1.5 s, a pause (nothing fed, recorded time stands still), 1.5 s more.
  Feed(r, 270, 450, 0, 1.5);
  r.RequestThumbnail(dir.Path() / "Videos" / "thumb.png");
  Feed(r, 270, 450, 1.5, 1.5);
  ASSERT_TRUE(r.Finish(error)) << error;
  ASSERT_EQ(r.file().extension(), GetParam().extension);
  ASSERT_TRUE(fs::exists(r.file()));
  EXPECT_FALSE(fs::exists(fs::path(r.file().string() + ".part")));
  EXPECT_TRUE(fs::exists(dir.Path() / "Videos" / "thumb.png"));

  if (const char* keep = std::getenv("VELMORA_KEEP_VIDEO"))
    fs::copy_file(r.file(), fs::path(keep) / r.file().filename(), fs::copy_options::overwrite_existing);
  test::VideoProbe p = test::ProbeVideo(r.file().string());
  ASSERT_TRUE(p.opened) << p.error;
  EXPECT_EQ(p.videoCodec, GetParam().video);
  EXPECT_EQ(p.audioCodec, GetParam().audio);
  EXPECT_EQ(p.width, 270);
  EXPECT_EQ(p.height, 450);
  EXPECT_NEAR(p.frameRate, 30, 0.01);
  EXPECT_EQ(p.videoPackets, 90);
  EXPECT_NEAR(p.videoSeconds, 3.0, 1.0 / 30 + 1e-6);
  EXPECT_NEAR(p.audioSeconds, 3.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoRecorderTest,
                         ::testing::Values(Case{false, "h264", "aac", ".mp4"}, Case{true, "vp9", "opus", ".webm"}));

}  // namespace

namespace {

// A game killed while recording: a child process records and ends without
// finishing the file, as a kill would leave it.
void RecordThenDie(const fs::path& folder, double seconds) {
  pid_t pid = fork();
  if (pid == 0) {
    VideoRecorder r;
    VideoRecorderOptions o;
    o.folder = folder;
    o.stem = "Velmora killed";
    o.width = 160;
    o.height = 240;
    std::string error;
    if (!r.Open(o, error)) _exit(2);
    Feed(r, 160, 240, 0, seconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the encoder write what it has
    _exit(0);                                                     // no Finish, no destructors
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(VideoRecorderKilled, AClipOfSomeSecondsPlaysUpToItsLastWrittenSecond) {
  velmora::testing::TempDir dir;
  RecordThenDie(dir.Path(), 3.5);
  fs::path clip = dir.Path() / "Velmora killed.mp4";
  ASSERT_TRUE(fs::exists(clip)) << "the clip takes its name once its first second is on disk";
  test::VideoProbe p = test::ProbeVideo(clip.string());
  ASSERT_TRUE(p.opened) << p.error;
  EXPECT_EQ(p.videoCodec, "h264");
  EXPECT_GE(p.videoSeconds, 2.0 - 1e-6);  // whole fragments only
  EXPECT_LE(p.videoSeconds, 3.5 + 1e-6);
}

TEST(VideoRecorderKilled, UnderASecondLeavesNoClipAndTheNextRecordingClearsItUp) {
  velmora::testing::TempDir dir;
  RecordThenDie(dir.Path(), 0.5);
  EXPECT_FALSE(fs::exists(dir.Path() / "Velmora killed.mp4"));
  EXPECT_TRUE(fs::exists(dir.Path() / "Velmora killed.mp4.part"));
  VideoRecorder r;
  VideoRecorderOptions o;
  o.folder = dir.Path();
  o.stem = "Velmora next";
  o.width = 160;
  o.height = 240;
  std::string error;
  ASSERT_TRUE(r.Open(o, error)) << error;
  EXPECT_FALSE(fs::exists(dir.Path() / "Velmora killed.mp4.part"));
  Feed(r, 160, 240, 0, 0.2);
  ASSERT_TRUE(r.Finish(error)) << error;
}

}  // namespace
