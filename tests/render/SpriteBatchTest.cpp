#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"

using namespace velmora;

namespace {

struct Box {
  float x0, y0, x1, y1, u0, vTop, u1, vBottom;
};

// The one quad's extent and texture window.
Box QuadOf(const SpriteBatch& b) {
  const auto& v = b.vertices();
  return {v[0].x, v[0].y, v[2].x, v[2].y, v[0].u, v[2].v, v[2].u, v[0].v};
}

TEST(SpriteBatch, HorizontalAndVerticalFillsCutTheQuadAndItsTexture) {
  struct Case {
    UiFillMethod method;
    int origin;
    float amount;
    Box expected;
  } cases[] = {
      {UiFillMethod::Horizontal, 0, 0.25f, {10, 20, 35, 70, 0, 0, 0.25f, 1}},   // from the left
      {UiFillMethod::Horizontal, 1, 0.25f, {85, 20, 110, 70, 0.75f, 0, 1, 1}},  // from the right
      {UiFillMethod::Vertical, 0, 0.4f, {10, 20, 110, 40, 0, 0.6f, 1, 1}},      // from the bottom
      {UiFillMethod::Vertical, 1, 0.4f, {10, 50, 110, 70, 0, 0, 1, 0.4f}},      // from the top
      {UiFillMethod::Horizontal, 0, 1.5f, {10, 20, 110, 70, 0, 0, 1, 1}},       // clamped to whole
      {UiFillMethod::Radial360, 0, 0.3f, {10, 20, 110, 70, 0, 0, 1, 1}},        // cut per pixel instead
  };
  for (const Case& c : cases) {
    SpriteBatch b;
    UiQuad q;
    q.rect = {10, 20, 100, 50};
    q.filled = true;
    q.fillMethod = c.method;
    q.fillOrigin = c.origin;
    q.fillAmount = c.amount;
    b.DrawQuad(q);
    ASSERT_EQ(b.quadCount(), 1u);
    Box g = QuadOf(b);
    const Box& e = c.expected;
    const float tol = 1e-4f;
    EXPECT_NEAR(g.x0, e.x0, tol);
    EXPECT_NEAR(g.y0, e.y0, tol);
    EXPECT_NEAR(g.x1, e.x1, tol);
    EXPECT_NEAR(g.y1, e.y1, tol);
    EXPECT_NEAR(g.u0, e.u0, tol);
    EXPECT_NEAR(g.u1, e.u1, tol);
    EXPECT_NEAR(g.vTop, e.vTop, tol);
    EXPECT_NEAR(g.vBottom, e.vBottom, tol);
    // Rounded corners and the radial test work on the whole rectangle.
    EXPECT_FLOAT_EQ(b.vertices()[0].hw, 50);
    EXPECT_FLOAT_EQ(b.vertices()[0].lx, g.x0 - 60);
    EXPECT_EQ(b.vertices()[0].radial, c.method == UiFillMethod::Radial360 ? 1.0f : 0.0f);
  }
  SpriteBatch empty;
  UiQuad q;
  q.rect = {0, 0, 10, 10};
  q.filled = true;
  q.fillAmount = 0;
  empty.DrawQuad(q);
  q.filled = false;
  q.color.a = 0;
  empty.DrawQuad(q);
  EXPECT_EQ(empty.quadCount(), 0u);
}

TEST(UiShapes, RadialFillShowsTheSweptPartFromItsOrigin) {
  struct Case {
    Vector2 p;
    float amount;
    int origin;
    bool clockwise;
    bool shows;
  } cases[] = {
      {{1, 1}, 0.25f, 2, true, true},  // from the top clockwise: top-right quarter
      {{-1, 1}, 0.25f, 2, true, false},
      {{-1, 1}, 0.25f, 2, false, true},  // counter-clockwise: top-left
      {{1, -1}, 0.5f, 0, false, true},   // from the bottom counter-clockwise: the right half
      {{-1, -1}, 0.5f, 0, false, false},
      {{-1, -0.1f}, 0.5f, 1, true, true},  // from the right clockwise: the lower
                                           // half
      {{-1, 0.1f}, 0.5f, 1, true, false},
      {{0.5f, 1}, 0.5f, 1, true, false},
      {{1, 1}, 0.0f, 0, true, false},
      {{1, 1}, 1.0f, 0, true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UiShapes::RadialFillShows(c.p, c.amount, c.origin, c.clockwise), c.shows)
        << c.p.x << "," << c.p.y << " amount " << c.amount << " origin " << c.origin;
}

TEST(UiShapes, RoundedRectDistanceIsNegativeInsideAndCutsTheCorners) {
  Vector2 h{50, 30};
  EXPECT_LT(UiShapes::RoundedRectDistance({0, 0}, h, 10), 0);
  EXPECT_NEAR(UiShapes::RoundedRectDistance({50, 0}, h, 10), 0, 1e-4f);  // on a straight edge
  EXPECT_NEAR(UiShapes::RoundedRectDistance({49, 29}, h, 10), std::sqrt(9.0f * 9 + 9 * 9) - 10, 1e-4f);
  EXPECT_GT(UiShapes::RoundedRectDistance({49, 29}, h, 10), 0);  // corner pixel is outside
  EXPECT_LT(UiShapes::RoundedRectDistance({49, 29}, h, 0), 0);   // square corners keep it
  // A radius past the half height makes a pill, not a broken shape.
  EXPECT_NEAR(UiShapes::RoundedRectDistance({0, 30}, h, 100), 0, 1e-4f);
}

TEST(SpriteBatch, QuadsShareADrawUntilTheTextureOrClipChanges) {
  Texture2D a(4, 4), b(4, 4);
  SpriteBatch batch;
  UiQuad q;
  q.rect = {0, 0, 10, 10};
  batch.DrawQuad(q);  // plain colour
  batch.DrawQuad(q);
  q.texture = UiTexture::Of(a);
  batch.DrawQuad(q);
  batch.DrawQuad(q);
  batch.PushClipRect(0, 0, 100, 100);
  batch.DrawQuad(q);
  batch.PushClipRect(50, 50, 100, 100);  // inside the first: 50..100
  q.rect = {60, 60, 10, 10};
  batch.DrawQuad(q);
  q.rect = {0, 0, 10, 10};
  batch.DrawQuad(q);  // outside the clip: dropped
  batch.PopClipRect();
  batch.PopClipRect();
  q.texture = UiTexture::Of(b);
  batch.DrawQuad(q);
  const auto& c = batch.commands();
  ASSERT_EQ(c.size(), 5u);
  EXPECT_FALSE(c[0].texture);
  EXPECT_EQ(c[0].indexCount, 12u);
  EXPECT_EQ(c[1].texture.id, a.InstanceId());
  EXPECT_EQ(c[1].texture.pixels, a.pixels.data());
  EXPECT_EQ(c[1].indexCount, 12u);
  EXPECT_EQ(c[2].clip, (UiClip{0, 0, 100, 100}));
  EXPECT_EQ(c[3].clip, (UiClip{50, 50, 50, 50}));
  EXPECT_EQ(c[3].indexCount, 6u);
  EXPECT_EQ(c[4].texture.id, b.InstanceId());
  EXPECT_EQ(c[4].clip.width, -1);
  EXPECT_EQ(batch.quadCount(), 7u);
  EXPECT_EQ(c[4].firstIndex, 36u);
  batch.Clear();
  EXPECT_TRUE(batch.commands().empty());
}

TEST(SpriteBatch, FreeQuadsCarryTheirOwnFrameForARotatedRadialFill) {
  // A 40 x 20 image turned a quarter: its bottom edge runs up the screen.
  SpriteBatch b;
  UiFreeQuad q;
  q.corners[0] = {100, 100};
  q.corners[1] = {100, 140};
  q.corners[2] = {80, 140};
  q.corners[3] = {80, 100};
  q.radial = true;
  q.fillAmount = 0.5f;
  b.DrawFreeQuad(q);
  ASSERT_EQ(b.quadCount(), 1u);
  const auto& v = b.vertices();
  EXPECT_FLOAT_EQ(v[0].hw, 20);
  EXPECT_FLOAT_EQ(v[0].hh, 10);
  // The bottom-left corner is at (-20, -10) in the image's frame, wherever it is on screen.
  EXPECT_NEAR(v[0].lx, -20, 1e-4f);
  EXPECT_NEAR(v[0].ly, -10, 1e-4f);
  EXPECT_NEAR(v[2].lx, 20, 1e-4f);
  EXPECT_NEAR(v[2].ly, 10, 1e-4f);
  EXPECT_EQ(v[0].radial, 1.0f);
  EXPECT_FLOAT_EQ(v[0].v, 1);  // bottom row of the picture at the bottom corners
  EXPECT_FLOAT_EQ(v[3].v, 0);
  UiFreeQuad flat = q;
  flat.corners[1] = flat.corners[0];  // no width: nothing drawn, no empty command left
  b.DrawFreeQuad(flat);
  EXPECT_EQ(b.quadCount(), 1u);
  EXPECT_EQ(b.commands().size(), 1u);
}

TEST(TextureAtlas, PicturesArePackedApartWithBordersAndOverflowToANewPage) {
  TextureAtlas atlas(64);
  auto solid = [](int w, int h, uint8_t r) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 3] = 255;
    return px;
  };
  ASSERT_TRUE(atlas.Add("a", 20, 10, solid(20, 10, 10)));
  ASSERT_TRUE(atlas.Add("b", 30, 30, solid(30, 30, 20)));
  ASSERT_TRUE(atlas.Add("c", 20, 20, solid(20, 20, 30)));     // no room on the first shelf
  ASSERT_TRUE(atlas.Add("d", 60, 30, solid(60, 30, 40)));     // no room on the first page
  EXPECT_FALSE(atlas.Add("huge", 64, 10, solid(64, 10, 1)));  // with its border, wider than a page
  EXPECT_FALSE(atlas.Add("short", 4, 4, std::vector<uint8_t>(10)));
  EXPECT_EQ(atlas.pageCount(), 2);
  const AtlasEntry* a = atlas.Find("a");
  const AtlasEntry* b = atlas.Find("b");
  const AtlasEntry* c = atlas.Find("c");
  const AtlasEntry* d = atlas.Find("d");
  ASSERT_TRUE(a && b && c && d);
  EXPECT_EQ(atlas.Find("huge"), nullptr);
  EXPECT_EQ(c->pageIndex, 0);
  EXPECT_EQ(d->pageIndex, 1);
  auto overlaps = [](const AtlasEntry* p, const AtlasEntry* q) {
    return p->pageIndex == q->pageIndex && p->x - 1 < q->x + q->width + 1 && q->x - 1 < p->x + p->width + 1 &&
           p->y - 1 < q->y + q->height + 1 && q->y - 1 < p->y + p->height + 1;
  };
  EXPECT_FALSE(overlaps(a, b));
  EXPECT_FALSE(overlaps(a, c));
  EXPECT_FALSE(overlaps(b, c));
  // The pixels and the border around them carry the picture's colour.
  const Texture2D& page = atlas.page(0);
  EXPECT_NEAR(page.GetPixel(b->x, b->y).r, 20 / 255.0f, 1e-6f);
  EXPECT_NEAR(page.GetPixel(b->x - 1, b->y - 1).r, 20 / 255.0f, 1e-6f);
  EXPECT_NEAR(page.GetPixel(b->x + b->width, b->y + b->height).r, 20 / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(b->uv.x, float(b->x) / 64);
  EXPECT_FLOAT_EQ(b->uv.width, 30.0f / 64);
  EXPECT_EQ(b->page, &page);
}

TEST(TextureAtlas, PlacesReservedFirstAndFilledInAnyOrderGiveThePagesOfAdd) {
  // Pictures with a distinct colour per pixel, so that a shifted row or a
  // wrong border shows.
  auto picture = [](int w, int h, uint8_t seed) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(seed + i * 7);
    return px;
  };
  struct Pic {
    const char* name;
    int w, h;
  } pics[] = {{"a", 20, 10}, {"b", 30, 30}, {"c", 1, 1}, {"d", 20, 20}, {"e", 60, 30}};
  // The reserved atlas makes its pages empty, to be sized before filling.
  TextureAtlas added(64), reserved(64, true);
  std::vector<const AtlasEntry*> places;
  for (const Pic& p : pics) {
    ASSERT_TRUE(added.Add(p.name, p.w, p.h, picture(p.w, p.h, uint8_t(p.w))));
    places.push_back(reserved.Reserve(p.name, p.w, p.h));
    ASSERT_NE(places.back(), nullptr);
  }
  EXPECT_EQ(reserved.Reserve("huge", 64, 10), nullptr);
  EXPECT_FALSE(reserved.Fill(*places[0], picture(20, 10, 20))) << "its page is not sized yet";
  for (int i = 0; i < reserved.pageCount(); ++i) reserved.page(i).Resize(64, 64, TextureFormat::RGBA32);
  for (size_t i = std::size(pics); i-- > 0;)
    ASSERT_TRUE(reserved.Fill(*places[i], picture(pics[i].w, pics[i].h, uint8_t(pics[i].w))));
  EXPECT_FALSE(reserved.Fill(*places[0], std::vector<uint8_t>(12))) << "the pixel count must match the place";
  ASSERT_EQ(reserved.pageCount(), added.pageCount());
  for (int i = 0; i < added.pageCount(); ++i) EXPECT_EQ(reserved.page(i).pixels, added.page(i).pixels) << "page " << i;
  for (const Pic& p : pics) {
    const AtlasEntry* a = added.Find(p.name);
    const AtlasEntry* r = reserved.Find(p.name);
    ASSERT_TRUE(a && r);
    EXPECT_EQ(a->pageIndex, r->pageIndex);
    EXPECT_EQ(a->x, r->x);
    EXPECT_EQ(a->y, r->y);
  }
  // The border repeats the edge pixels: the corner above and left of "b"
  // is its first pixel, the one below and right its last.
  const AtlasEntry* b = added.Find("b");
  std::vector<uint8_t> bp = picture(30, 30, 30);
  const Texture2D& page = added.page(b->pageIndex);
  auto at = [&](int x, int y) { return page.pixels[(size_t(y) * 64 + size_t(x)) * 4]; };
  EXPECT_EQ(at(b->x - 1, b->y - 1), bp[0]);
  EXPECT_EQ(at(b->x + 30, b->y + 29), bp[(29 * 30 + 29) * 4]);
  EXPECT_EQ(at(b->x + 5, b->y + 30), bp[(29 * 30 + 5) * 4]);
}

}  // namespace
