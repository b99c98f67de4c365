// The interface's draw list turned into batcher quads, without a GPU: text
// glyphs placed and coloured, icons from their atlas, clips and fills, the
// caches that make a steady frame free.
#include <cstdlib>
#include <new>

#include "tests/common/AllocationCounter.h"

#include <gtest/gtest.h>

#include "engine/render/GlyphAtlas.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/UiDrawListRenderer.h"
#include "engine/text/TextSystem.h"
#include "engine/ui/UIContent.h"
#include "engine/ui/UIDrawListBuilder.h"
#include "tests/text/TextTestSupport.h"
#include "tests/ui/UITestSupport.h"

using velmora::testalloc::allocations;
using velmora::testalloc::counting;

namespace velmora::texttest {
namespace {

// A glyph or picture quad as the batcher holds it.
struct DrawnQuad {
  uint64_t texture = 0;
  // Y grows up the screen, so y1 is the top edge.
  float x0, y0, x1, y1;  // bounding box
  // The quad's first two vertices in its own order. The edge between them keeps the direction of a
  // turned glyph, which the bounding box loses.
  Vector2 corner0, corner1;
  // Taken from the first vertex alone, so a shade that varies inside the quad does not show here.
  Color color;
  // Points into the batch's own vertices, v[0] to v[3] being the four corners. Use it before the
  // batch is cleared or drawn into again.
  const UiVertex* v = nullptr;
};

class InterfaceDrawTest : public uitest::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    std::string error;
    ASSERT_TRUE(TextSystem::Init(ContentPath("fonts.json"), error)) << error;
  }
  // A test may already have shut the text system down itself, so Shutdown has to bear a second
  // call. The assets are cleared last because tests reuse names such as "Ring" and "Dot" for their
  // own icons.
  void TearDown() override {
    TextSystem::Shutdown();
    UITest::TearDown();
    Assets::Clear();
  }
  // The order matters: Tick brings the layouts up to date before Build reads the interface.
  // Without the Clear, Quads would also return the quads of earlier frames.
  void Draw() {
    batch.Clear();
    Tick();
    UIDrawListBuilder::Build(list);
    drawer.Draw(list, batch);
  }
  Text* Label(const std::string& text, const char* font, Vector2 at, Vector2 size, int fontSize = 24) {
    Text* t = With<Text>(Box("Label", at, size));
    t->text = text;
    t->font = font;
    t->fontSize = fontSize;
    t->alignment = TextAnchor::MiddleCenter;
    return t;
  }
  // Every quad of the batch drawn with that texture (0: all).
  std::vector<DrawnQuad> Quads(uint64_t texture = 0) const {
    std::vector<DrawnQuad> out;
    for (const UiDrawCommand& c : batch.commands()) {
      if (texture && c.texture.id != texture) continue;
      // Six indices make one quad, and the first of them leads to its first vertex; the other
      // three corners are taken as the vertices right after it. A command with firstIndex 12 and
      // indexCount 12 gives two quads, read at indices 12 and 18.
      for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; i += 6) {
        const UiVertex* v = &batch.vertices()[batch.indices()[i]];
        DrawnQuad q;
        q.texture = c.texture.id;
        q.x0 = std::min({v[0].x, v[1].x, v[2].x, v[3].x});
        q.x1 = std::max({v[0].x, v[1].x, v[2].x, v[3].x});
        q.y0 = std::min({v[0].y, v[1].y, v[2].y, v[3].y});
        q.y1 = std::max({v[0].y, v[1].y, v[2].y, v[3].y});
        q.corner0 = {v[0].x, v[0].y};
        q.corner1 = {v[1].x, v[1].y};
        q.color = {v[0].r, v[0].g, v[0].b, v[0].a};
        q.v = v;
        out.push_back(q);
      }
    }
    return out;
  }
  // Call this after Draw. With no page yet it gives 0, which Quads takes as "every texture", and
  // glyphs on later pages are not covered.
  uint64_t GlyphPage() const { return drawer.glyphs().pageCount() ? drawer.glyphs().page(0).InstanceId() : 0; }
  static bool Red(const Color& c) { return c.r > 0.9f && c.g < 0.1f && c.b < 0.1f; }

  UIDrawList list;
  SpriteBatch batch;
  // Lives as long as the test, so shaped lines and atlas pages carry over from one Draw to the
  // next.
  UiDrawListRenderer drawer;
};

TEST_F(InterfaceDrawTest, GlyphsTakeTheirSegmentsColoursInReadingOrder) {
  struct Case {
    const char* text;
    const char* font;
    bool redOnTheRight;
  };
  // The coloured word comes first in reading order: at the left in English,
  // at the right in Arabic.
  for (Case c : {Case{"<color=#ff0000>Red</color> white", "LatinA", false},
                 Case{"<color=#ff0000>\u0627\u062D\u0635\u0644</color> \u0639\u0644\u0649", "ArabicA", true}}) {
    SCOPED_TRACE(c.font);
    Text* t = Label(c.text, c.font, {0, 0}, {300, 60});
    Draw();
    std::vector<DrawnQuad> glyphs = Quads(GlyphPage());
    // Eight letters show in the Latin text and seven in the Arabic; six leaves room for a glyph
    // that stands for more than one letter.
    ASSERT_GE(glyphs.size(), 6u);
    // The limits start far outside the screen. A colour with no glyphs keeps its 1e9 minimum, and
    // the asserts after the loop catch that before the sides are compared.
    float redMin = 1e9f, redMax = -1e9f, otherMin = 1e9f, otherMax = -1e9f;
    UIRect bounds = t->rectTransform()->ScreenRect();
    for (const DrawnQuad& q : glyphs) {
      float cx = (q.x0 + q.x1) / 2;
      float& lo = Red(q.color) ? redMin : otherMin;
      float& hi = Red(q.color) ? redMax : otherMax;
      lo = std::min(lo, cx);
      hi = std::max(hi, cx);
      EXPECT_GE(q.x0, bounds.x - 2);
      EXPECT_LE(q.x1, bounds.xMax() + 2);
    }
    ASSERT_LT(redMin, 1e9f);
    ASSERT_LT(otherMin, 1e9f);
    if (c.redOnTheRight)
      EXPECT_GT(redMin, otherMax);
    else
      EXPECT_LT(redMax, otherMin);
    // Centred: the ink sits about the middle of the rect.
    float inkMid = (std::min(redMin, otherMin) + std::max(redMax, otherMax)) / 2;
    // The middle is taken between the centres of the outermost glyphs, not their edges, so a wide
    // first letter and a narrow last one shift it a little; hence the 12 pixels.
    EXPECT_NEAR(inkMid, bounds.center().x, 12);
    // Hides this label, or its glyphs would be counted with those of the next case.
    t->gameObject()->SetActive(false);
  }
}

TEST_F(InterfaceDrawTest, UprightGlyphsLandOnWholePixelsAtTheirOwnSize) {
  // The fractional position makes whole-pixel corners unlikely unless the drawing rounds them.
  Label("Tap to play", "LatinB", {0.3f, 0.4f}, {300, 60}, 20);
  Draw();
  std::vector<DrawnQuad> glyphs = Quads(GlyphPage());
  ASSERT_FALSE(glyphs.empty());
  for (const DrawnQuad& q : glyphs) {
    EXPECT_FLOAT_EQ(q.x0, std::round(q.x0));
    EXPECT_FLOAT_EQ(q.y0, std::round(q.y0));
    // One texel per pixel: the quad is as wide as its piece of the page.
    float texels = (q.v[1].u - q.v[0].u) * float(drawer.glyphs().pageSize());
    // Texture coordinates are fractions of the page: on a page 1024 wide, a span of 0.01171875 is
    // 12 texels and must cover 12 pixels.
    EXPECT_NEAR(q.x1 - q.x0, texels, 1e-3f);
  }
}

TEST_F(InterfaceDrawTest, GradientsFadeDownEachLineAndRotationTurnsTheGlyphs) {
  Text* t = Label("HIGH SCORE", "LatinA", {0, 100}, {300, 60}, 32);
  t->color = Color::white();
  t->gradient = true;
  t->gradientEndColor = Color::black();
  Text* turned = Label("Turned", "LatinB", {0, -150}, {200, 40});
  turned->transform()->SetLocalEulerAngles({0, 0, 90});
  Draw();
  std::vector<DrawnQuad> glyphs = Quads(GlyphPage());
  // Both shades start outside 0 to 1, so the checks fail if no banner glyph is found.
  float topShade = -1, bottomShade = 2, topY = -1e9f, bottomY = 1e9f;
  int upright = 0, sideways = 0;
  for (const DrawnQuad& q : glyphs) {
    if (q.y0 > 300) {  // the banner
      ++upright;
      // White to black passes through greys, so the red channel alone gives the shade. The highest
      // and the lowest quad stand for the two ends of the fade.
      if (q.y1 > topY) topY = q.y1, topShade = q.color.r;
      if (q.y0 < bottomY) bottomY = q.y0, bottomShade = q.color.r;
    } else {
      // Its baseline runs up the screen.
      Vector2 edge = q.corner1 - q.corner0;
      EXPECT_NEAR(edge.x, 0, 1e-3f);
      EXPECT_GT(edge.y, 0);
      ++sideways;
    }
  }
  // The banner has nine visible letters, so more than nine quads means that letters were split.
  EXPECT_GT(upright, 9);  // cut into bands
  EXPECT_GT(sideways, 0);
  EXPECT_GT(topShade, 0.6f);
  EXPECT_LT(bottomShade, topShade - 0.3f);
}

TEST_F(InterfaceDrawTest, IconsMadeAheadGetTheirPlacesAtTheFirstFrameAndTheShownOnesTheirPixels) {
  std::string error;
  // The sizes differ widely, and in no sorted order, so that equal places are a real test of the
  // packing. At twice the natural size, "Wide" takes 600 x 240 texels and "Tall" 80 x 400.
  ASSERT_TRUE(UIContent::LoadIconsFromText("icons.json", R"({"icons": [
      {"name": "Ring", "size": [32, 32], "shapes": [{"circle": [0.5, 0.5, 0.5]}]},
      {"name": "Dot", "size": [20, 12], "shapes": [{"circle": [0.5, 0.5, 0.3]}]},
      {"name": "Wide", "size": [300, 120], "shapes": [{"circle": [0.3, 0.5, 0.4]}]},
      {"name": "Tall", "size": [40, 200], "shapes": [{"circle": [0.5, 0.7, 0.4]}]}]})",
                                           error))
      << error;
  // What making them all at once gives.
  UiDrawListRenderer reference;
  // Finished before anything is prerendered, so the reference owes nothing to the work done ahead.
  reference.PrepareIcons();

  UiDrawListRenderer::PrerenderIcons();
  UiDrawListRenderer ahead;
  // Only "Dot" is on screen, so it is the one icon whose pixels the first frame must have.
  With<Image>(Box("Dot", {0, 0}, {40, 24}))->sprite = Assets::Find<Sprite>("Dot");
  batch.Clear();
  Tick();
  ahead.DrawInterface(batch);
  // Every icon has the place it has in the reference, and the one shown is drawn.
  const TextureAtlas& a = ahead.icons();
  const TextureAtlas& r = reference.icons();
  ASSERT_EQ(a.pageCount(), r.pageCount());
  for (const char* name : {"Ring", "Dot", "Wide", "Tall"}) {
    // The atlas is keyed by the icon's instance id as text. Both renderers draw the same assets,
    // so one key finds the icon in either.
    std::string key = std::to_string(Assets::Find<VectorIcon>(name)->InstanceId());
    const AtlasEntry* e = a.Find(key);
    const AtlasEntry* f = r.Find(key);
    ASSERT_TRUE(e && f) << name;
    EXPECT_EQ(e->pageIndex, f->pageIndex) << name;
    EXPECT_EQ(e->x, f->x) << name;
    EXPECT_EQ(e->y, f->y) << name;
  }
  const AtlasEntry* dot = a.Find(std::to_string(Assets::Find<VectorIcon>("Dot")->InstanceId()));
  const Texture2D& page = a.page(dot->pageIndex);
  const Texture2D& refPage = r.page(dot->pageIndex);
  int inked = 0;
  for (int y = dot->y; y < dot->y + dot->height; ++y)
    for (int x = dot->x; x < dot->x + dot->width; ++x) {
      // Rows follow each other with four bytes a pixel, alpha last. On a page 64 wide, pixel (2,
      // 1) starts at (64 + 2) * 4 = 264 and its alpha is byte 267.
      size_t i = (size_t(y) * size_t(page.width()) + size_t(x)) * 4;
      ASSERT_EQ(page.pixels[i + 3], refPage.pixels[i + 3]) << x << "," << y;
      inked += page.pixels[i + 3] > 0;
    }
  // Two empty areas would also compare equal; this makes sure there was a picture to compare.
  EXPECT_GT(inked, 20);
  EXPECT_FALSE(Quads(page.InstanceId()).empty());
  // The rest go in over the next frames or all at once; either way the
  // pages end up those of the reference.
  batch.Clear();
  Tick();
  ahead.DrawInterface(batch);
  ahead.PrepareIcons();
  for (int i = 0; i < a.pageCount(); ++i) EXPECT_EQ(a.page(i).pixels, r.page(i).pixels) << "page " << i;
}

TEST_F(InterfaceDrawTest, IconsComeFromTheAtlasWithClipsAndRadialFills) {
  std::string error;
  ASSERT_TRUE(UIContent::LoadIconsFromText(
      "icons.json", R"({"icons": [{"name": "Ring", "size": [32, 32], "shapes": [{"circle": [0.5, 0.5, 0.5]}]}]})",
      error))
      << error;
  drawer.PrepareIcons();
  ASSERT_EQ(drawer.icons().pageCount(), 1);
  RectTransform* view = Box("View", {0, 0}, {100, 100});
  With<RectMask2D>(view);
  RectTransform* ring = Box("Ring", {0, 40}, {80, 80}, view->gameObject());
  Image* img = With<Image>(ring);
  img->sprite = Assets::Find<Sprite>("Ring");
  img->type = ImageType::Filled;
  img->fillMethod = FillMethod::Radial360;
  img->fillAmount = 0.25f;
  With<Image>(Box("Bar", {0, -20}, {80, 10}, view->gameObject()))->color = {1, 0, 0, 1};
  Texture* pic = Assets::Add<Texture>("Pic", std::make_unique<Texture>("Pic"));
  pic->Fill(4, 4, 0, 255, 0, 255);
  RawImage* raw = With<RawImage>(Box("Raw", {0, -100}, {40, 40}));
  raw->texture = pic;
  Draw();

  const Texture2D& page = drawer.icons().page(0);
  std::vector<DrawnQuad> icons = Quads(page.InstanceId());
  ASSERT_GE(icons.size(), 1u);
  const UiDrawCommand* cmd = nullptr;
  // The last command with the page's texture wins. There is at least one, since the quads asserted
  // above came from such a command.
  for (const UiDrawCommand& c : batch.commands())
    if (c.texture.id == page.InstanceId()) cmd = &c;
  UIRect mask = view->ScreenRect();
  EXPECT_EQ(cmd->clip.x, int(std::floor(mask.x)));
  // The clip is rounded outwards so that partly covered pixels stay in: a mask from 10.4 to 110.4
  // gives x 10 and width 111 - 10 = 101.
  EXPECT_EQ(cmd->clip.width, int(std::ceil(mask.xMax())) - int(std::floor(mask.x)));
  EXPECT_EQ(icons[0].v->radial, 1);
  EXPECT_FLOAT_EQ(icons[0].v->fillAmount, 0.25f);
  // Texture coordinates over the icon's place on the page, rasterised at
  // twice its natural size.
  float u0 = std::min(icons[0].v[0].u, icons[0].v[1].u), u1 = std::max(icons[0].v[0].u, icons[0].v[1].u);
  // 32 texels at twice the size make 64. The quarter fill does not narrow the quad; the vertices
  // carry the amount instead.
  EXPECT_NEAR((u1 - u0) * float(page.width()), 64, 1e-3f);
  EXPECT_GE(u0 * float(page.width()), 1 - 1e-3f);
  // The plain bar drawn after the icon joins its batch, drawn from the
  // page's solid block.
  ASSERT_EQ(Quads(page.InstanceId()).size(), 2u);
  EXPECT_TRUE(Red(Quads(page.InstanceId())[1].color));
  // The raw image draws its own picture, unclipped.
  std::vector<DrawnQuad> raws = Quads(pic->InstanceId());
  ASSERT_EQ(raws.size(), 1u);
  for (const UiDrawCommand& c : batch.commands())
    if (c.texture.id == pic->InstanceId()) {
      // A negative width stands for "no clip".
      EXPECT_LT(c.clip.width, 0);
    }
}

TEST_F(InterfaceDrawTest, ASteadyInterfaceIsShapedOnceAndAllocatesNothing) {
  Label("<color=lime>2X</color> MULTIPLIER", "LatinA", {0, 200}, {300, 50});
  Label(Phrase("SA", "menuNoteMissions"), "ArabicB", {0, 0}, {300, 200}, 18);
  Label(Phrase("JP", "menuNoteMissions"), "JapaneseB", {0, -200}, {300, 200}, 18);
  // The first frame fills the caches; the counts taken after it are what the second must leave
  // unchanged.
  Draw();
  size_t shaped = drawer.shapedLines(), glyphCount = drawer.glyphs().glyphCount();
  uint32_t version = drawer.glyphs().page(0).version();
  ASSERT_GT(shaped, 3u);
  Draw();
  EXPECT_EQ(drawer.shapedLines(), shaped);
  EXPECT_EQ(drawer.glyphs().glyphCount(), glyphCount);
  EXPECT_EQ(drawer.glyphs().page(0).version(), version);  // nothing to upload again

  // Ticking stays outside the count, which covers only clearing the batch, building the list and
  // drawing it.
  Tick();
  allocations = 0;
  counting = true;
  for (int i = 0; i < 3; ++i) {
    batch.Clear();
    UIDrawListBuilder::Build(list);
    drawer.Draw(list, batch);
  }
  // Switched off before the check, so that allocations made by the test framework are not counted.
  counting = false;
  EXPECT_EQ(allocations, 0);
}

TEST_F(InterfaceDrawTest, TextsWithoutFontsAreLeftOutAndQuadsStillDraw) {
  TextSystem::Shutdown();
  Label("No fonts", "LatinA", {0, 0}, {200, 40});
  With<Image>(Box("Panel", {0, 100}, {100, 100}))->color = Color{1, 0, 0, 1};
  Draw();
  std::vector<DrawnQuad> all = Quads();
  // With no glyph page to ask for, all quads are taken; exactly one means that the label added
  // none.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_TRUE(Red(all[0].color));
}

}  // namespace
}  // namespace velmora::texttest
