/*
 * Writes small textures to PNG files in the temporary directory and reads them back, then checks
 * how failures are reported. Texture2D's treatment of out-of-range pixels and missing alpha is
 * tested directly, and so is the ScreenshotSchedule, which takes "time:path" entries and is asked
 * to save the ones that are due.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/PngFile.h"
#include "engine/render/Texture2D.h"

using namespace velmora;

namespace {

// The process id keeps test processes running at the same time from overwriting each other's
// files.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("velmora-" + std::to_string(getpid()) + "-" + name)).string();
}

TEST(PngFile, PicturesComeBackPixelForPixelInBothFormats) {
  for (TextureFormat f : {TextureFormat::RGBA32, TextureFormat::RGB24}) {
    // In RGB24 a row is 7 * 3 = 21 bytes, not a multiple of 4.
    Texture2D pic(7, 5, f);  // odd sizes: no row padding may creep in
    // Red follows x and green follows y, so a flipped or transposed picture can't pass.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) pic.SetPixel(x, y, {x / 6.0f, y / 4.0f, 0.5f, (x + y) / 10.0f});
    std::string path = TempPath("round.png"), error;
    ASSERT_TRUE(PngFile::Write(path, pic, error)) << error;
    Texture2D back;
    ASSERT_TRUE(PngFile::Read(path, back, error)) << error;
    ASSERT_EQ(back.width(), 7);
    ASSERT_EQ(back.height(), 5);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        Color a = pic.GetPixel(x, y), b = back.GetPixel(x, y);
        // Exact equality works because both sides are read with GetPixel: `pic` has already
        // rounded the colour to what it can store.
        EXPECT_EQ(a.r, b.r);
        EXPECT_EQ(a.g, b.g);
        EXPECT_EQ(a.b, b.b);
        EXPECT_EQ(a.a, b.a);  // an RGB picture reads back opaque
      }
    std::filesystem::remove(path);
  }
}

TEST(PngFile, FailuresAreReportedAndLeaveNoFile) {
  std::string error;
  Texture2D pic(2, 2);
  EXPECT_FALSE(PngFile::Write("/nonexistent-dir/x.png", pic, error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
  Texture2D empty;
  std::string path = TempPath("empty.png");
  EXPECT_FALSE(PngFile::Write(path, empty, error));
  EXPECT_FALSE(std::filesystem::exists(path));

  // The temporary stream closes at the end of the statement, so the text is on disk before Read
  // opens the file.
  std::ofstream(path) << "not a png";
  Texture2D back(3, 3);
  EXPECT_FALSE(PngFile::Read(path, back, error));
  EXPECT_NE(error.find(path), std::string::npos);
  std::filesystem::remove(path);
  EXPECT_FALSE(PngFile::Read(path, back, error));
}

TEST(Texture2D, PixelsOutsideReadClearAndWritesOutsideAreIgnored) {
  Texture2D t(2, 2, TextureFormat::RGB24);
  uint32_t v = t.version();
  t.SetPixel(5, 0, Color::white());
  // RGB24 has no room for the alpha of 0.2, so the pixel reads back with alpha 1.
  t.SetPixel(1, 1, {1, 0, 0, 0.2f});
  EXPECT_EQ(t.GetPixel(-1, 0), Color::clear());
  EXPECT_EQ(t.GetPixel(1, 1), Color(1, 0, 0, 1));
  EXPECT_EQ(t.pixels.size(), 12u);
  t.Apply();
  EXPECT_GT(t.version(), v);
}

}  // namespace

#include "engine/render/ScreenshotSchedule.h"

namespace {

TEST(ScreenshotSchedule, ReadsTimeAndPathAndReportsAFrameItCannotSave) {
  ScreenshotSchedule s;
  std::string error;
  // In turn: no colon, no time, a time that isn't a number, a negative one, no path, another
  // extension, an extension without a name, and an infinite time.
  for (const char* bad : {"shot.png", ":a.png", "x:a.png", "-1:a.png", "2:", "2:a.jpg", "2:.png", "inf:a.png"}) {
    EXPECT_FALSE(s.Add(bad, error)) << bad;
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
  ASSERT_TRUE(s.Add("2.5:late.png", error)) << error;
  // The first colon ends the time and later ones belong to the path. The extension matches in
  // either case.
  ASSERT_TRUE(s.Add("0:/tmp/dir:with:colons/first.PNG", error)) << error;
  EXPECT_EQ(s.pending(), 2u);
  EXPECT_TRUE(s.SaveDue(-1, error));  // nothing due yet
  // Headless there is no frame: the failure is reported, not passed over.
  EXPECT_FALSE(s.SaveDue(1.0, error));
  EXPECT_NE(error.find("first.PNG"), std::string::npos) << error;
  // The failed entry is dropped and not tried again, which leaves the one due at 2.5.
  EXPECT_EQ(s.pending(), 1u);
  EXPECT_FALSE(s.SaveDue(3.0, error));
  EXPECT_EQ(s.pending(), 0u);
}

}  // namespace
