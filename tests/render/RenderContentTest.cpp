/*
 * Loads render content from JSON, given as text or as a directory, and checks what ends up in the
 * shared asset store and colour palette. One test follows a good load through to mesh vertices,
 * material values and a render texture. Another feeds in broken texts and checks both the message
 * and that nothing was added, and the last reads real files from disk. Assets and ColorPalette are
 * global, so the fixture empties both around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Assets.h"
#include "engine/render/ColorPalette.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderContent.h"
#include "engine/render/RenderTexture.h"

using namespace velmora;

namespace {

class RenderContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Assets::Clear();
    ColorPalette::Clear();
  }
  void TearDown() override {
    Assets::Clear();
    ColorPalette::Clear();
  }
};

TEST_F(RenderContentTest, PaletteMaterialsAndMeshesLoadAcrossFiles) {
  std::string error;
  // The mesh file comes first and names a colour the palette file defines.
  ASSERT_TRUE(RenderContent::LoadTexts({{"meshes.json", R"({"meshes": [{"name": "Barrier", "parts": [
          {"shape": "box", "size": [0.2, 1.2, 0.2], "position": [-1.4, 0.6, 0], "color": "White"},
          {"shape": "box", "size": [3.2, 0.5, 0.15], "position": [0, 1.1, 0], "color": "#ff000080"},
          {"shape": "cylinder", "radius": 0.5, "height": 1, "segments": 8, "color": [0, 0, 1]}]}]})"},
                                        {"palette.json", R"({"colors": {"White": "#ffffff", "Sky": [0.5, 0.7, 1, 1]},
          "materials": [
            {"name": "Painted"},
            {"name": "SkyBox", "color": "Sky", "shading": "soft", "floats": {"_Rotation": 12.5},
             "colors": {"_TopColor": "#336699", "_Color": "White"}},
            {"name": "Glass", "transparent": true, "color": [1, 1, 1, 0.5], "emission": "#202020"}],
          "renderTextures": [{"name": "LiveView", "width": 60, "height": 80}]})"}},
                                       error))
      << error;
  Mesh* barrier = Assets::Find<Mesh>("Barrier");
  ASSERT_NE(barrier, nullptr);
  // Each box has 24 vertices, four for each of its six faces, and the 8-segment cylinder has 38,
  // so the sum is 86. The parts follow one another in file order, which the colour checks below
  // rely on.
  EXPECT_EQ(barrier->vertexCount(), 24u + 24u + (2 * 9 + 2 * 10));
  EXPECT_EQ(barrier->colors.front(), Color(1, 1, 1, 1));
  // Index 24 is the first vertex of the second box, whose "#ff000080" ends in alpha 0x80, or 128.
  EXPECT_NEAR(barrier->colors[24].a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(barrier->colors.back(), Color(0, 0, 1, 1));
  // The second box reaches highest: its centre at 1.1 plus half its 0.5 height gives 1.35, while
  // the first stops at 0.6 + 0.6 = 1.2.
  EXPECT_NEAR(barrier->bounds().max.y, 1.35f, 1e-5f);
  EXPECT_GT(barrier->version(), 0u);

  Material* sky = Assets::Find<Material>("SkyBox");
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(sky->shading, Shading::soft);
  EXPECT_FLOAT_EQ(sky->GetFloat("_Rotation"), 12.5f);
  // The file also gives this material "color": "Sky", so white here shows that the entry under
  // "colors" wins.
  EXPECT_EQ(sky->color, Color(1, 1, 1, 1));  // "_Color" is the main colour
  EXPECT_NEAR(sky->GetColor("_TopColor").g, 0x66 / 255.0f, 1e-6f);
  Material* glass = Assets::Find<Material>("Glass");
  ASSERT_NE(glass, nullptr);
  EXPECT_TRUE(glass->transparent);
  EXPECT_EQ(glass->GetColor("_EmissionColor"), glass->emission);
  Color sw;
  ASSERT_TRUE(ColorPalette::Find("Sky", sw));
  EXPECT_EQ(sw, Color(0.5f, 0.7f, 1, 1));
  EXPECT_EQ(Assets::Find<Material>("Painted")->color, Color::white());
  RenderTexture* live = Assets::Find<RenderTexture>("LiveView");
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->width, 60);
  EXPECT_EQ(live->height, 80);
}

TEST_F(RenderContentTest, BrokenFilesNameTheFileAndThePlaceAndAddNothing) {
  // Only a part of the message is compared, so a case may leave out the file name. The last text
  // is 12 characters long and simply stops, so its error is at column 13, just past the end.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {R"({"meshes": [{"name": "A", "parts": [{"shape": "box"}]}]})",
       "f.json: /meshes/0/parts/0/size: a box needs a size"},
      {R"({"meshes": [{"name": "A", "parts": [{"shape": "box", "size": [1, 0, 1]}]}]})",
       "/meshes/0/parts/0/size: expected sizes above 0"},
      {R"({"meshes": [{"name": "A", "parts": [{"shape": "cone", "size": [1, 1, 1]}]}]})",
       "/meshes/0/parts/0/shape: unknown shape \"cone\""},
      {R"({"meshes": [{"name": "A", "parts": [{"shape": "sphere", "radius": 1, "color": "Mauve"}]}]})",
       "/meshes/0/parts/0/color: no colour \"Mauve\" in the palette"},
      {R"({"meshes": [{"name": "A", "parts": [{"shape": "cylinder", "radius": 1}]}]})",
       "/meshes/0/parts/0/height: a cylinder needs a height"},
      {R"({"meshes": [{"name": "A", "parts": [{"shape": "sphere", "radius": 1, "segments": 2}]}]})",
       "/meshes/0/parts/0/segments: expected an integer from 3 to 256"},
      {R"({"meshes": [{"name": "A", "parts": []}]})", "/meshes/0/parts: expected a non-empty array of parts"},
      {R"({"meshes": [{"parts": []}]})", "/meshes/0/name: expected a non-empty name"},
      {R"({"meshes": [{"name": "A", "parts": [{"shape": "box", "size": [1, 1, 1], "sise": 2}]}]})",
       "/meshes/0/parts/0/sise: unknown key \"sise\""},
      {R"({"materials": [{"name": "M", "shading": "smooth"}]})", "/materials/0/shading: expected \"flat\" or \"soft\""},
      {R"({"materials": [{"name": "M", "color": "#12345"}]})", "/materials/0/color: expected a colour"},
      {R"({"materials": [{"name": "M", "floats": {"_Rotation": "fast"}}]})",
       "/materials/0/floats/_Rotation: expected a number"},
      {R"({"materials": [{"name": "M"}, {"name": "M"}]})", "/materials/1/name: material \"M\" is defined twice"},
      {R"({"colors": {"Red": "Crimson"}})", "/colors/Red: expected \"#rrggbb\""},
      {R"({"colours": {}})", "/colours: unknown key \"colours\""},
      {R"({"renderTextures": [{"name": "T", "width": 60}]})",
       "/renderTextures/0/height: a render texture needs a height"},
      {R"({"renderTextures": [{"name": "T", "width": 0, "height": 80}]})",
       "/renderTextures/0/width: expected an integer from 1 to 4096"},
      {R"({"meshes": [)", "f.json: line 1, column 13: not valid JSON"},
  };
  for (const Case& c : cases) {
    std::string error;
    // A good file beside the broken one: it must not be added either.
    EXPECT_FALSE(RenderContent::LoadTexts(
        {{"good.json", R"({"colors": {"Red": "#ff0000"}, "materials": [{"name": "Good"}]})"}, {"f.json", c.text}},
        error))
        << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(error.rfind("content error: ", 0), 0u) << error;
    // The good file comes first in the list, so its material would already be stored if files were
    // added one by one as they were read. Nothing may be added until the whole set has passed,
    // which also lets this loop run without clearing the stores between cases.
    EXPECT_EQ(Assets::Find<Material>("Good"), nullptr) << c.text;
    Color ignored;
    EXPECT_FALSE(ColorPalette::Find("Red", ignored)) << c.text;
  }
}

TEST_F(RenderContentTest, DirectoryIsReadRecursivelyAndAMissingOneIsAnError) {
  // The process id keeps test runs at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("velmora-render-content-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "meshes");
  std::ofstream(dir / "palette.json") << R"({"colors": {"Steel": "#9aa0a8"}})";
  std::ofstream(dir / "meshes" / "rail.json")
      << R"({"meshes": [{"name": "Rail", "parts": [{"shape": "rail", "size": [0.3, 0.3, 20], "color": "Steel"}]}]})";
  // This is not JSON, so the load below can succeed only if such files are left out.
  std::ofstream(dir / "notes.txt") << "not content";
  std::string error;
  ASSERT_TRUE(RenderContent::LoadDirectory(dir, error)) << error;
  ASSERT_NE(Assets::Find<Mesh>("Rail"), nullptr);
  // 0x9a is 154, about 0.604. The colour comes from palette.json one level up, so a mesh in a
  // subfolder sees the same palette.
  EXPECT_NEAR(Assets::Find<Mesh>("Rail")->colors[0].r, 0x9a / 255.0f, 1e-6f);

  // The names in the other files are already loaded by now, yet the error must point to the new
  // file, by its full path, and to the parts it lacks.
  std::ofstream(dir / "meshes" / "bad.json") << R"({"meshes": [{"name": "Bad"}]})";
  EXPECT_FALSE(RenderContent::LoadDirectory(dir, error));
  EXPECT_NE(error.find((dir / "meshes" / "bad.json").string() + ": /meshes/0/parts"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
  EXPECT_FALSE(RenderContent::LoadDirectory(dir, error));
  EXPECT_NE(error.find("no such directory"), std::string::npos) << error;
}

}  // namespace
