// The glyph atlas: glyphs found again, pages added as they fill, the cache
// started over (at a frame's start only) once past its budget.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/GlyphAtlas.h"

namespace velmora {
namespace {

std::vector<uint8_t> Coverage(int w, int h, uint8_t v) { return std::vector<uint8_t>(size_t(w) * size_t(h), v); }

TEST(GlyphAtlasTest, KeepsGlyphsAndGrowsByPages) {
  GlyphAtlas atlas(64, 3);
  std::vector<uint8_t> c = Coverage(20, 20, 200);
  // 21 x 21 cells (glyph and padding): two beside the solid block on the
  // first shelf, three on each of the next two, eight a page.
  for (uint32_t g = 0; g < 10; ++g) {
    const GlyphSlot& s = atlas.Add(GlyphAtlas::Key(1, g, 80, 0), 20, 20, 1, 18, c.data());
    EXPECT_EQ(s.page, int(g / 8));
  }
  EXPECT_EQ(atlas.pageCount(), 2);
  const GlyphSlot* s = atlas.Find(GlyphAtlas::Key(1, 4, 80, 0));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->x, 42);
  EXPECT_EQ(s->y, 21);
  EXPECT_EQ(s->left, 1);
  EXPECT_EQ(s->top, 18);
  // White with the coverage as alpha; the padding stays clear; the solid
  // block that plain quads draw from is opaque.
  const Texture2D& p = atlas.page(0);
  EXPECT_EQ(p.GetPixel(42, 21), (Color{1, 1, 1, 200.0f / 255}));
  EXPECT_EQ(p.GetPixel(62, 21).a, 0);
  Vector2 solid = atlas.SolidUv();
  EXPECT_EQ(p.GetPixel(int(solid.x * 64), int(solid.y * 64)), Color::white());
  EXPECT_TRUE(atlas.IsPage(p.InstanceId()));
  // Other sizes and sub-pixel offsets are other glyphs.
  EXPECT_EQ(atlas.Find(GlyphAtlas::Key(1, 4, 81, 0)), nullptr);
  EXPECT_EQ(atlas.Find(GlyphAtlas::Key(1, 4, 80, 1)), nullptr);
  EXPECT_EQ(atlas.Find(GlyphAtlas::Key(2, 4, 80, 0)), nullptr);

  // The pages' versions move once, when the frame's glyphs are all in.
  uint32_t v = p.version();
  atlas.ApplyChanges();
  EXPECT_EQ(p.version(), v + 1);
  atlas.ApplyChanges();
  EXPECT_EQ(p.version(), v + 1);

  // Blank glyphs (spaces) and glyphs too big for a page take no room.
  EXPECT_EQ(atlas.Add(GlyphAtlas::Key(1, 99, 80, 0), 0, 0, 0, 0, nullptr).page, -1);
  std::vector<uint8_t> big = Coverage(70, 10, 255);
  EXPECT_EQ(atlas.Add(GlyphAtlas::Key(1, 98, 80, 0), 70, 10, 0, 0, big.data()).page, -1);
  EXPECT_NE(atlas.Find(GlyphAtlas::Key(1, 99, 80, 0)), nullptr);
}

TEST(GlyphAtlasTest, StartsOverAtTheNextFrameWhenPastItsBudget) {
  GlyphAtlas atlas(64, 2);
  std::vector<uint8_t> c = Coverage(30, 30, 255);
  // Three glyphs a page; the seventh needs a third page, over the budget.
  for (uint32_t g = 0; g < 9; ++g) atlas.Add(GlyphAtlas::Key(0, g, 40, 0), 30, 30, 0, 0, c.data());
  EXPECT_EQ(atlas.pageCount(), 3);
  EXPECT_NE(atlas.Find(GlyphAtlas::Key(0, 0, 40, 0)), nullptr);  // still there for this frame
  atlas.BeginFrame();
  EXPECT_EQ(atlas.resets(), 1);
  EXPECT_EQ(atlas.pageCount(), 2);
  EXPECT_EQ(atlas.glyphCount(), 0u);
  EXPECT_EQ(atlas.page(0).GetPixel(10, 10).a, 0);
  EXPECT_EQ(atlas.page(0).GetPixel(1, 1).a, 1);
  const GlyphSlot& s = atlas.Add(GlyphAtlas::Key(0, 5, 40, 0), 30, 30, 0, 0, c.data());
  EXPECT_EQ(s.page, 0);
  EXPECT_EQ(s.x, 5);
  // A frame within the budget keeps everything.
  atlas.BeginFrame();
  EXPECT_EQ(atlas.resets(), 1);
  EXPECT_EQ(atlas.glyphCount(), 1u);
}

}  // namespace
}  // namespace velmora
