#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/window/FramePacer.h"
#include "engine/window/WindowSizeFile.h"

using namespace velmora;
using namespace std::chrono_literals;

namespace {

TEST(FramePacer, SleepsToTheNextFrameAndRestartsAfterALateOne) {
  FramePacer p(50);  // 20 ms frames
  FramePacer::Clock::time_point t{};
  t += 1s;
  EXPECT_EQ(p.Plan(t), 0ms);  // the first frame sets the schedule
  EXPECT_EQ(p.Plan(t + 5ms), 15ms);
  EXPECT_EQ(p.Plan(t + 20ms + 12ms), 8ms);  // the next start is t + 40 ms
  // 30 ms late: no rush of short frames, the next one is a full frame from now.
  EXPECT_EQ(p.Plan(t + 90ms), 0ms);
  EXPECT_EQ(p.Plan(t + 95ms), 15ms);

  FramePacer off(0);
  EXPECT_EQ(off.Plan(t), 0ms);
  EXPECT_EQ(off.Plan(t + 1ms), 0ms);
}

TEST(WindowSizeFile, RemembersASizeAndIgnoresNonsense) {
  auto file = std::filesystem::temp_directory_path() / ("velmora-size-" + std::to_string(getpid()));
  int w = 0, h = 0;
  std::filesystem::remove(file);
  EXPECT_FALSE(WindowSizeFile::Read(file, w, h));
  std::string error;
  ASSERT_TRUE(WindowSizeFile::Write(file, 600, 1000, error)) << error;
  ASSERT_TRUE(WindowSizeFile::Read(file, w, h));
  EXPECT_EQ(w, 600);
  EXPECT_EQ(h, 1000);
  EXPECT_FALSE(WindowSizeFile::Write(file, 10, 1000, error));
  for (const char* bad : {"", "600", "600 x", "20 20", "600 1000 7", "99999 100000", "-5 900"}) {
    std::ofstream(file) << bad;
    w = h = 1;
    EXPECT_FALSE(WindowSizeFile::Read(file, w, h)) << bad;
    EXPECT_EQ(w, 1) << bad;
  }
  std::filesystem::remove(file);
}

}  // namespace
