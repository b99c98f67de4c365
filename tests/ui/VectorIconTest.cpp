/*
 * Checks that icons described in JSON are loaded as sprites, drawn to pixels in the shapes
 * described, and refused with a useful message when the description is bad. Each test loads
 * through UIContent and looks the results up by name in Assets; the first also hands the icons to
 * the rasteriser and measures the RGBA bytes it leaves. Assets outlives a single test, so the
 * fixture empties it afterwards; otherwise one test's names would be visible to the next.
 */
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIContent.h"
#include "engine/ui/VectorIconRasterizer.h"
#include "tests/ui/UITestSupport.h"

namespace velmora::uitest {
namespace {

class VectorIconTest : public ::testing::Test {
 protected:
  void TearDown() override { Assets::Clear(); }
  static bool Load(const std::string& json, std::string& error) {
    return UIContent::LoadIconsFromText("icons/test.json", json, error);
  }
  // Sum of alpha over the picture, in whole pixels.
  static double Coverage(const std::vector<uint8_t>& px) {
    double a = 0;
    // Alpha is every fourth byte, starting at index 3. An opaque pixel adds 1 and a half-covered
    // edge pixel about 0.5, so the sum approximates the shape's area.
    for (size_t i = 3; i < px.size(); i += 4) a += px[i] / 255.0;
    return a;
  }
  // Rows are stored one after another, four bytes a pixel: (32, 32) in a picture 64 wide starts at
  // byte (32 * 64 + 32) * 4 = 8320.
  static const uint8_t* Pixel(const std::vector<uint8_t>& px, int w, int x, int y) {
    return &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
  }
};

TEST_F(VectorIconTest, IconsBecomeSpritesAndRasteriseToTheirShapes) {
  std::string error;
  ASSERT_TRUE(Load(R"({"icons": [
    {"name": "Coin", "size": [64, 64], "shapes": [{"circle": [0.5, 0.5, 0.5], "fill": "#ffd000"}]},
    {"name": "Frame", "border": [16, 16, 16, 16], "shapes": [
      {"rect": [0, 0, 1, 1], "radius": 0.25, "fill": [0, 0, 1, 1]},
      {"rect": [0.25, 0.25, 0.5, 0.5], "fill": "#ff000080"}]},
    {"name": "Arrow", "shapes": [{"path": "M 0.1 0.5 L 0.9 0.5", "stroke": "#ffffff", "width": 0.1}]},
    {"name": "Ring", "shapes": [{"path": "M0,0 H1 V1 H0 Z m0.25,0.25 h0.5 v0.5 h-0.5 z", "fillRule": "evenodd"}]}
  ]})",
                   error))
      << error;
  Sprite* coin = Assets::Find<Sprite>("Coin");
  ASSERT_NE(coin, nullptr);
  ASSERT_TRUE(coin->icon);
  EXPECT_EQ(coin->rect, UIRect(0, 0, 64, 64));
  EXPECT_EQ(Assets::Find<Sprite>("Frame")->rect, UIRect(0, 0, 128, 128)) << "the default size";
  EXPECT_EQ(Assets::Find<Sprite>("Frame")->border, (SpriteBorder{16, 16, 16, 16}));

  std::vector<uint8_t> px;
  VectorIconRasterizer::Rasterize(*coin->icon, 64, 64, px);
  ASSERT_EQ(px.size(), 64u * 64u * 4u);
  // A radius of 0.5 on 64 pixels is 32, so the area is about 3217 and the 1% tolerance about 32
  // pixels.
  EXPECT_NEAR(Coverage(px), Mathf::PI * 32 * 32, Mathf::PI * 32 * 32 * 0.01) << "a disc's area";
  const uint8_t* centre = Pixel(px, 64, 32, 32);
  EXPECT_EQ((std::vector<int>{centre[0], centre[1], centre[2], centre[3]}), (std::vector<int>{255, 208, 0, 255}));
  EXPECT_EQ(Pixel(px, 64, 0, 0)[3], 0) << "the corner is outside the disc";
  // 32 + 32 * 0.707 is about 54.6 and 32 - 22.6 about 9.4, so the outline passes through pixel
  // (54, 9).
  int edge = Pixel(px, 64, 54, 9)[3];  // where the circle crosses at 45 degrees
  EXPECT_GT(edge, 0) << "edges are smoothed";
  EXPECT_LT(edge, 255);

  VectorIconRasterizer::Rasterize(*Assets::Find<VectorIcon>("Frame"), 32, 32, px);
  const uint8_t* mid = Pixel(px, 32, 16, 16);
  EXPECT_EQ(mid[3], 255);
  // Alpha 0x80 is 128 / 255, about 0.502: the red contributes 128 and the blue beneath keeps 255 *
  // 0.498, about 127.
  EXPECT_NEAR(mid[0], 128, 1) << "half-transparent red over blue";
  EXPECT_NEAR(mid[2], 127, 1);
  EXPECT_EQ(Pixel(px, 32, 0, 0)[3], 0) << "the rounded corner";

  VectorIconRasterizer::Rasterize(*Assets::Find<VectorIcon>("Arrow"), 100, 100, px);
  // The line's body is 80 by 10 pixels, and its two round ends together make one disc of radius 5,
  // about 78.5 more.
  EXPECT_NEAR(Coverage(px), 80 * 10 + Mathf::PI * 25, 30) << "a line 0.8 long, 0.1 wide, with round ends";
  EXPECT_EQ(Pixel(px, 100, 50, 20)[3], 0) << "an open stroke is not filled";

  VectorIconRasterizer::Rasterize(*Assets::Find<VectorIcon>("Ring"), 40, 40, px);
  // Both squares run in the same direction, so a nonzero winding rule would fill the middle; the
  // hole shows that fillRule is honoured.
  EXPECT_EQ(Pixel(px, 40, 20, 20)[3], 0) << "even-odd leaves the hole";
  EXPECT_EQ(Pixel(px, 40, 2, 2)[3], 255);
}

TEST_F(VectorIconTest, BadDescriptionsAreRefusedWithWhereAndWhy) {
  struct Case {
    const char* json;
    const char* where;
  };
  const Case cases[] = {
      {"{", "icons/test.json: line 1, column 2: not valid JSON"},
      {R"({"icons": [{"shapes": []}]})", "/icons/0/name"},
      {R"({"icons": [{"name": "A", "shapes": [{"star": [0, 0]}]}]})", "/icons/0/shapes/0"},
      {R"({"icons": [{"name": "A", "shapes": [{"circle": [0.5, 0.5]}]}]})", "/icons/0/shapes/0/circle"},
      {R"({"icons": [{"name": "A", "shapes": [{"path": "M 0 0 A 1 1"}]}]})", "unknown path command \"A\""},
      {R"({"icons": [{"name": "A", "shapes": [{"rect": [0, 0, 1, 1], "fill": "#zzzzzz"}]}]})", "/shapes/0/fill"},
      {R"({"icons": [{"name": "A", "border": [1, -1, 0, 0], "shapes": []}]})", "/icons/0/border"},
      {R"({"icons": [{"name": "A", "size": [0, 10], "shapes": []}]})", "/icons/0/size"},
      {R"({"icons": [{"name": "A", "shapes": []}, {"name": "A", "shapes": []}]})", "a second icon named \"A\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Load(c.json, error)) << c.json;
    // Only a fragment is matched, which pins the reported place or cause and leaves the rest of
    // the wording free to change.
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
  }
  // In the last case the first "A" is valid by itself, so this also shows that icons ahead of the
  // error are not kept.
  EXPECT_EQ(Assets::Find<Sprite>("A"), nullptr) << "a refused file adds nothing";
}

TEST_F(VectorIconTest, ADirectoryLoadsAllOrNothing) {
  auto dir = std::filesystem::temp_directory_path() / ("velmora-icons-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "menu");
  std::ofstream(dir / "a.json") << R"({"icons": [{"name": "One", "shapes": [{"circle": [0.5, 0.5, 0.4]}]}]})";
  std::ofstream(dir / "menu" / "b.json") << R"({"icons": [{"name": "Two", "shapes": []}]})";
  std::string error;
  EXPECT_TRUE(UIContent::LoadIcons(dir, error)) << error;
  EXPECT_TRUE(Assets::Find<Sprite>("One") && Assets::Find<Sprite>("Two"));
  // Without this, One from the successful load would still be found at the end and would hide
  // whether the refused load had added it.
  Assets::Clear();
  std::ofstream(dir / "menu" / "c.json") << R"({"icons": [{"name": "One", "shapes": []}]})";
  EXPECT_FALSE(UIContent::LoadIcons(dir, error));
  // One is defined in both a.json and c.json; the message has to name the file that repeats it.
  EXPECT_NE(error.find("menu/c.json"), std::string::npos) << error;
  EXPECT_EQ(Assets::Find<Sprite>("One"), nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmora::uitest
