/*
 * Builds UI trees from code, turns them into a UIDrawList and checks what would be drawn: the
 * order, the clipping, filled and sliced images, and text runs. The fixture's Build collects a
 * list from the live canvases, and its other helpers match the list's entries to scene objects by
 * instance id. A list is a snapshot, so a test that changes a component builds again before it
 * looks. Expected positions are in screen pixels with y going up, while texture coordinates have v
 * going down.
 */
#include "engine/ui/UIDrawListBuilder.h"
#include "tests/ui/UITestSupport.h"

namespace velmora::uitest {
namespace {

class DrawListTest : public UITest {
 protected:
  // No frame is ticked here: changes made just before the call are expected to be in the list.
  UIDrawList Build() {
    UIDrawList list;
    UIDrawListBuilder::Build(list);
    return list;
  }
  // An item holds only a kind and an index, and the index counts within quads or texts according
  // to that kind. Going through items is therefore what gives the common order of images and
  // labels.
  static std::vector<uint64_t> Order(const UIDrawList& l) {
    std::vector<uint64_t> ids;
    for (const UIDrawItem& it : l.items)
      ids.push_back(it.kind == UIDrawKind::Quad ? l.quads[it.index].objectId : l.texts[it.index].objectId);
    return ids;
  }
  static uint64_t Id(RectTransform* rt) { return rt->gameObject()->InstanceId(); }
  // Gives the first quad of the object, or null if it drew none; a sliced image has several. The
  // pointer leads into the list, so it is good only as long as that list lives.
  static const UIQuad* QuadOf(const UIDrawList& l, RectTransform* rt) {
    for (const UIQuad& q : l.quads)
      if (q.objectId == Id(rt)) return &q;
    return nullptr;
  }
};

// Within a canvas a parent comes before its children, and a child's whole subtree before the next
// sibling: Label precedes Second although it lies deeper.
TEST_F(DrawListTest, ItemsComeInDrawOrderAcrossCanvases) {
  RectTransform* parent = Box("Parent", {0, 0}, {300, 300});
  With<Image>(parent);
  RectTransform* first = Box("First", {0, 0}, {100, 100}, parent->gameObject());
  With<Image>(first);
  RectTransform* grandchild = Box("Label", {0, 0}, {50, 20}, first->gameObject());
  With<Text>(grandchild)->text = "Hi";
  RectTransform* second = Box("Second", {0, 0}, {100, 100}, parent->gameObject());
  With<Image>(second);
  RectTransform* off = Box("Off", {0, 0}, {100, 100}, parent->gameObject());
  With<Image>(off);
  // Inactive objects must leave no item, so Off is missing from the expected order.
  off->gameObject()->SetActive(false);

  GameObject* under = GameObject::Create("Background");
  // Created last but sorted below the fixture's canvas, so Sky must come first; creation order
  // alone would put it at the end.
  under->AddComponent<Canvas>()->sortOrder = -1;
  RectTransform* sky = Rect("Sky", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, under);
  With<Image>(sky);

  UIDrawList l = Build();
  EXPECT_EQ(Order(l), (std::vector<uint64_t>{Id(sky), Id(parent), Id(first), Id(grandchild), Id(second)}));
  // Sorting order changes are seen at the next build.
  under->GetComponent<Canvas>()->sortOrder = 1;
  EXPECT_EQ(Order(Build()).back(), Id(sky));
}

TEST_F(DrawListTest, MasksClipAndCullWhatIsUnderThem) {
  // 1080 / 480 gives 2.25, the width ratio; the height ratio would be 1920 / 800 = 2.4. The canvas
  // stays 480 units wide, so its horizontal centre is still 240.
  SetScreen(1080, 1920);  // scale 2.25: the clip is in pixels
  RectTransform* view = Box("View", {0, 0}, {100, 100});
  With<RectMask2D>(view);
  RectTransform* inside = Box("Inside", {0, 0}, {40, 40}, view->gameObject());
  With<Image>(inside);
  // In units from the centre, View covers x from -50 to 50. Across covers 40 to 80 and sticks out,
  // while Outside covers 180 to 220 and has no part in common with it.
  RectTransform* across = Box("Across", {60, 0}, {40, 40}, view->gameObject());
  With<Image>(across);
  RectTransform* outside = Box("Outside", {200, 0}, {40, 40}, view->gameObject());
  With<Image>(outside);
  RectTransform* nested = Box("Nested", {40, 0}, {40, 40}, inside->gameObject());
  With<RectMask2D>(nested);
  RectTransform* deep = Box("Deep", {0, 0}, {40, 40}, nested->gameObject());
  With<Image>(deep);
  RectTransform* free = Box("Free", {200, 0}, {40, 40});
  With<Image>(free);

  UIDrawList l = Build();
  const float s = 2.25f;
  const UIRect viewPx = view->ScreenRect();
  EXPECT_NEAR(viewPx.width, 100 * s, 1e-3f);
  ASSERT_TRUE(QuadOf(l, inside));
  EXPECT_TRUE(QuadOf(l, inside)->clipped);
  EXPECT_EQ(QuadOf(l, inside)->clip, viewPx);
  ASSERT_TRUE(QuadOf(l, across)) << "partly inside: drawn, cut by the clip";
  EXPECT_EQ(QuadOf(l, outside), nullptr) << "wholly outside: not drawn";
  ASSERT_TRUE(QuadOf(l, deep));
  // Nested is centred 40 to the right of Inside, so it covers 20 to 60; cut by View's edge at 50,
  // that leaves 30 units, or 67.5 pixels.
  UIRect both = viewPx.Intersect(nested->ScreenRect());
  EXPECT_EQ(QuadOf(l, deep)->clip, both) << "nested masks clip to their common part";
  EXPECT_NEAR(both.width, 30 * s, 1e-3f);
  ASSERT_TRUE(QuadOf(l, free));
  EXPECT_FALSE(QuadOf(l, free)->clipped);
  EXPECT_NEAR(QuadOf(l, free)->corners[0].x, (240 + 200 - 20) * s, 1e-3f) << "corners in screen pixels";

  // A mask with its graphic hidden clips without drawing itself.
  With<Image>(view);
  With<Mask>(view)->showMaskGraphic = false;
  // The list is a temporary, so the pointer may only be compared with null here, not followed.
  EXPECT_EQ(QuadOf(Build(), view), nullptr);
  view->GetComponent<Mask>()->showMaskGraphic = true;
  EXPECT_NE(QuadOf(Build(), view), nullptr);
}

TEST_F(DrawListTest, FilledImagesShowTheirFillAmount) {
  RectTransform* bar = Rect("Bar", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {0, 0});
  auto* image = With<Image>(bar);
  image->type = ImageType::Filled;
  // Canvas centre (240, 400) is the rect's bottom-left corner.
  struct Case {
    FillMethod method;
    // As the cases use it, 0 fills from the left or bottom and 1 from the right or top.
    int origin;
    float amount;
    UIRect rect;  // pixels
    Vector2 uvMin, uvMax;
    bool radial;
  };
  // Position and texture are cut together, so the picture is uncovered and not squeezed. With
  // Horizontal, origin 1 and 0.25, the width is 200 * 0.25 = 50, the left edge 240 + 150 = 390,
  // and u runs from 0.75 to 1. A radial fill keeps the whole rect and passes amount and origin on;
  // when full it is a plain quad.
  const Case cases[] = {
      {FillMethod::Horizontal, 0, 0.25f, {240, 400, 50, 100}, {0, 0}, {0.25f, 1}, false},
      {FillMethod::Horizontal, 1, 0.25f, {390, 400, 50, 100}, {0.75f, 0}, {1, 1}, false},
      {FillMethod::Vertical, 0, 0.5f, {240, 400, 200, 50}, {0, 0.5f}, {1, 1}, false},    // bottom rows
      {FillMethod::Vertical, 1, 0.25f, {240, 475, 200, 25}, {0, 0}, {1, 0.25f}, false},  // top rows
      {FillMethod::Radial360, 2, 0.3f, {240, 400, 200, 100}, {0, 0}, {1, 1}, true},
      {FillMethod::Radial360, 0, 1.0f, {240, 400, 200, 100}, {0, 0}, {1, 1}, false},
      {FillMethod::Horizontal, 0, 1.5f, {240, 400, 200, 100}, {0, 0}, {1, 1}, false},  // clamped
  };
  for (const Case& c : cases) {
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillAmount = c.amount;
    UIDrawList l = Build();
    ASSERT_EQ(l.quads.size(), 1u);
    const UIQuad& q = l.quads[0];
    std::string what = "method " + std::to_string(int(c.method)) + " origin " + std::to_string(c.origin);
    // Corner 0 is the bottom-left one and corner 2 the top-right one.
    EXPECT_NEAR(q.corners[0].x, c.rect.x, 1e-3f) << what;
    EXPECT_NEAR(q.corners[0].y, c.rect.y, 1e-3f) << what;
    EXPECT_NEAR(q.corners[2].x, c.rect.xMax(), 1e-3f) << what;
    EXPECT_NEAR(q.corners[2].y, c.rect.yMax(), 1e-3f) << what;
    EXPECT_NEAR(q.uvMin.x, c.uvMin.x, 1e-6f) << what;
    EXPECT_NEAR(q.uvMin.y, c.uvMin.y, 1e-6f) << what;
    EXPECT_NEAR(q.uvMax.x, c.uvMax.x, 1e-6f) << what;
    EXPECT_NEAR(q.uvMax.y, c.uvMax.y, 1e-6f) << what;
    EXPECT_EQ(q.radial.active, c.radial) << what;
    if (c.radial) {
      EXPECT_FLOAT_EQ(q.radial.amount, c.amount);
      EXPECT_EQ(q.radial.origin, c.origin);
    }
  }
  image->fillAmount = 0;
  EXPECT_TRUE(Build().quads.empty()) << "an empty bar draws nothing";
}

TEST_F(DrawListTest, SlicedImagesKeepTheirBorders) {
  auto tex = std::make_unique<Texture>("Panel");
  tex->Fill(64, 64, 255, 255, 255, 255);
  // Assets takes the object over, and the raw pointer returned is what the sprite and the later
  // comparison use.
  Texture* texture = Assets::Add<Texture>("Panel", std::move(tex));
  auto sp = Sprite::FromTexture("Panel", texture);
  sp->border = {16, 16, 16, 16};
  Sprite* sprite = Assets::Add<Sprite>("Panel", std::move(sp));

  RectTransform* box = Rect("Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {0, 0});
  auto* image = With<Image>(box);
  image->sprite = sprite;
  image->type = ImageType::Sliced;
  UIDrawList l = Build();
  // Three by three parts, in rows from the bottom up, which makes index 0 the bottom-left corner
  // and index 4 the middle.
  ASSERT_EQ(l.quads.size(), 9u);
  const UIQuad& corner = l.quads[0];  // bottom-left
  EXPECT_NEAR(corner.corners[2].x - corner.corners[0].x, 16, 1e-3f);
  // The border is 16 of 64 texels, so the corner takes a quarter of the texture each way: u from 0
  // to 0.25, v from 0.75 to 1. On screen it stays 16 wide however large the box is.
  EXPECT_NEAR(corner.uvMax.x, 0.25f, 1e-6f);
  EXPECT_NEAR(corner.uvMin.y, 0.75f, 1e-6f) << "the bottom-left corner comes from the bottom rows";
  EXPECT_EQ(corner.texture, texture);
  const UIQuad& middle = l.quads[4];
  EXPECT_NEAR(middle.corners[2].x - middle.corners[0].x, 200 - 32, 1e-3f);
  image->fillCenter = false;
  EXPECT_EQ(Build().quads.size(), 8u);
  // The image still points at the sprite, so no list may be built after this.
  Assets::Clear();
}

TEST_F(DrawListTest, TextRunsCarryFontLinesAndColours) {
  SetScreen(960, 1600);  // scale 2
  RectTransform* rt = Rect("Note", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {0, 0});
  auto* text = With<Text>(rt);
  text->font = "NotoSans-Bold";
  text->fontSize = 10;
  text->color = {1, 1, 1, 0.5f};
  text->text = "Get <color=orange>KEYS</color>\nnow";
  text->gradient = true;
  text->gradientEndColor = {1, 0.59f, 0, 1};
  UIDrawList l = Build();
  ASSERT_EQ(l.texts.size(), 1u);
  const UITextRun& run = l.texts[0];
  EXPECT_EQ(l.Font(run), "NotoSans-Bold");
  EXPECT_TRUE(run.gradient);
  ASSERT_EQ(run.lineCount, 2u);
  // Lines and segments lie in arrays shared by the whole list; a run and a line hold only a first
  // index and a count. Adding 1 to firstSegment skips "Get " and reaches the coloured word.
  const UITextLine& first = l.lines[run.firstLine];
  ASSERT_EQ(first.segmentCount, 2u);
  const UITextSegment& keys = l.segments[first.firstSegment + 1];
  EXPECT_EQ(l.Text(keys), "KEYS");
  EXPECT_EQ(keys.color, (Color{1, 165 / 255.0f, 0, 0.5f})) << "markup colour with the text's alpha";
  EXPECT_FLOAT_EQ(keys.size, 20) << "pixels";
  // Measured from the line's origin, not from the screen edge. The widths are fractions of the
  // font size: 0.65 for G, 0.52 each for e and t, 0.28 for the space, so 1.97 * 10 * 2 = 39.4
  // pixels.
  EXPECT_NEAR(keys.x, (0.65f + 0.52f * 2 + 0.28f) * 10 * 2, 1e-3f) << "after \"Get \"";
  EXPECT_EQ(l.Text(l.segments[l.lines[run.firstLine + 1].firstSegment]), "now");
  EXPECT_NEAR(first.origin.x, 480, 1e-3f);
  // The rect's bottom is at 800 pixels and its top at 1000; the baseline lies 9.5 units, or 19
  // pixels, below the top, at 981.
  EXPECT_NEAR(first.origin.y, 800 + (100 - 9.5f) * 2, 1e-3f) << "first baseline below the rect's top";
}

}  // namespace
}  // namespace velmora::uitest
