/*
 * Checks where rects end up: under anchors and pivots on several screens, under a scaled or turned
 * parent, after moves through the transform, in copies of a template and inside layout groups.
 * Each test builds objects under the canvas of the base fixture and lets a Tick run the layout
 * before it reads a rect. Canvas rects count from the canvas's bottom-left corner, while local
 * positions directly under the canvas count from its centre.
 */
#include <cmath>

#include "tests/ui/UITestSupport.h"

namespace velmora::uitest {
namespace {

class RectLayoutTest : public UITest {};

// The tolerance is absolute and applies to each of the four values. Callers widen it to 0.05 for
// pixel rects, where the scale enlarges rounding errors too, and for a turned rect.
void ExpectRect(const UIRect& got, const UIRect& want, const std::string& what, float tol = 0.01f) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.width, want.width, tol) << what;
  EXPECT_NEAR(got.height, want.height, tol) << what;
}

TEST_F(RectLayoutTest, AnchorsAndPivotsPlaceRectsOnEveryScreen) {
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, anchored, size, pivot;
    // Expected rect in canvas units from the canvas's bottom-left corner;
    // h is the canvas height, which differs by screen.
    UIRect (*expect)(float h);
  };
  // The size is added to the span between the anchors. For the bottom bar the span is 480, so a
  // size of -20 gives 460; the pivot at its middle sits at x 240, which puts the left edge at 240
  // - 230 = 10.
  const Case cases[] = {
      {"top-left corner",
       {0, 1},
       {0, 1},
       {10, -20},
       {100, 50},
       {0, 1},
       [](float h) { return UIRect(10, h - 70, 100, 50); }},
      {"bottom bar stretched across",
       {0, 0},
       {1, 0},
       {0, 10},
       {-20, 40},
       {0.5f, 0},
       [](float) { return UIRect(10, 10, 460, 40); }},
      {"centred box",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 100},
       {0.5f, 0.5f},
       [](float h) { return UIRect(190, h / 2 - 50, 100, 100); }},
      {"bottom-right corner", {1, 0}, {1, 0}, {-5, 5}, {60, 60}, {1, 0}, [](float) { return UIRect(415, 5, 60, 60); }},
      {"full screen, inset",
       {0, 0},
       {1, 1},
       {0, 0},
       {-40, -40},
       {0.5f, 0.5f},
       [](float h) { return UIRect(20, 20, 440, h - 40); }},
  };
  struct ScreenCase {
    int w, h;
    float scale, canvasHeight;
  };
  // 1080 / 480 gives the scale 2.25. The canvas is 480 wide on both screens, so the expected rects
  // depend on the height alone.
  for (ScreenCase sc : {ScreenCase{480, 800, 1, 800}, ScreenCase{1080, 1920, 2.25f, 1920 / 2.25f}}) {
    SetScreen(sc.w, sc.h);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), sc.scale);
    EXPECT_NEAR(canvas->size().y, sc.canvasHeight, 1e-3f);
    for (const Case& c : cases) {
      RectTransform* rt = Rect(c.name, c.anchorMin, c.anchorMax, c.anchored, c.size, c.pivot);
      Tick();
      std::string what = std::string(c.name) + " on " + std::to_string(sc.w) + "x" + std::to_string(sc.h);
      UIRect want = c.expect(sc.canvasHeight);
      ExpectRect(rt->CanvasRect(), want, what);
      ExpectRect(rt->ScreenRect(),
                 {want.x * sc.scale, want.y * sc.scale, want.width * sc.scale, want.height * sc.scale},
                 what + " (pixels)", 0.05f);
      DestroyImmediate(rt->gameObject());
    }
  }
}

TEST_F(RectLayoutTest, TallPhonesFitTheWidthAndWideTabletsTheHeight) {
  struct Case {
    int w, h;
    float canvasW, canvasH;
  };
  // The scale is the smaller of width / 480 and height / 800. For 1536 x 2048 these are 3.2 and
  // 2.56, so the canvas becomes 1536 / 2.56 = 600 wide and 800 high.
  for (Case c : {Case{480, 800, 480, 800}, Case{1080, 1920, 480, 853.333f}, Case{1440, 3200, 480, 1066.667f},
                 Case{1536, 2048, 600, 800}, Case{540, 900, 480, 800}}) {
    SetScreen(c.w, c.h);
    EXPECT_NEAR(canvas->size().x, c.canvasW, 1e-2f) << c.w << "x" << c.h;
    EXPECT_NEAR(canvas->size().y, c.canvasH, 1e-2f) << c.w << "x" << c.h;
  }
  // A match of 1 uses the height alone: 1920 / 800 = 2.4, where the default mode took 1080 / 480 =
  // 2.25.
  canvas->screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  canvas->matchWidthOrHeight = 1;
  SetScreen(1080, 1920);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.4f) << "matching the height";
}

TEST_F(RectLayoutTest, LocalScaleAndRotationApplyToTheRect) {
  RectTransform* parent = Box("Parent", {0, 0}, {200, 100});
  parent->transform()->SetLocalScale({0.5f, 0.5f, 1});
  // The child fills its parent, so its rect shows what the parent's transform does. Around the
  // centre (240, 400), half size gives 100 x 50 from (190, 375), and a quarter turn swaps the
  // sides to 100 x 200 from (190, 300).
  RectTransform* child = Rect("Child", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, parent->gameObject());
  Tick();
  ExpectRect(child->CanvasRect(), {190, 375, 100, 50}, "half-size parent");
  parent->transform()->SetLocalScale({1, 1, 1});
  parent->transform()->SetLocalEulerAngles({0, 0, 90});
  Tick();
  ExpectRect(child->CanvasRect(), {190, 300, 100, 200}, "turned a quarter", 0.05f);
}

TEST_F(RectLayoutTest, AMoveOfTheTransformBecomesTheAnchoredPosition) {
  RectTransform* rt = Rect("Corner", {0, 1}, {0, 1}, {10, -10}, {50, 50}, {0, 1});
  Tick();
  // The parent is the 480 x 800 canvas; its top-left corner is (-240, 400)
  // from its centre.
  EXPECT_EQ(rt->transform()->localPosition(), (Vector3{-230, 390, 0}));
  // Only the transform is written here; the Tick has to work the anchored position out from it:
  // (-200, 300) less the corner (-240, 400) is (40, -100).
  rt->transform()->SetLocalPosition({-200, 300, 5});
  Tick();
  EXPECT_EQ(rt->anchoredPosition, (Vector2{40, -100}));
  EXPECT_EQ(rt->transform()->localPosition().z, 5) << "depth is left alone";
  // A taller screen moves the corner; the object stays hung from it.
  SetScreen(480, 960);
  // The width still sets the scale at 1, so the corner rises to (-240, 480), and the kept offset
  // (40, -100) leads to (-200, 380).
  Tick();
  EXPECT_EQ(rt->transform()->localPosition(), (Vector3{-200, 380, 5}));
}

TEST_F(RectLayoutTest, CopiesStartAtTheirAnchoredPositionUnlessPlacedByCode) {
  std::string error;
  ASSERT_TRUE(ContentLoader::AddTemplateFromText("Panel.json", R"({
    "name": "Panel",
    "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
       "anchoredPosition": [30, -40], "sizeDelta": [100, 50]},
      {"type": "Image", "color": "#ff0000"},
      {"type": "Button", "onClick": [[{"ref": "Panel"}, "Counter", "Bump"]]},
      {"type": "Counter"}
    ]})",
                                                 error))
      << error;
  GameObject* tpl = ContentLoader::FindTemplate("Panel");
  ASSERT_NE(tpl, nullptr);

  // The four copies differ in who places them: nobody, the RectTransform, the plain transform, or
  // the Instantiate call. All are placed before the first Tick, so that layout pass must not put
  // the last three back at their anchor.
  GameObject* plain = Instantiate(tpl, canvasObject->transform());
  GameObject* placed = Instantiate(tpl, canvasObject->transform());
  placed->GetComponent<RectTransform>()->SetLocalPosition({250, 60, 0});
  GameObject* moved = Instantiate(tpl, canvasObject->transform());
  moved->transform()->SetLocalPosition({-100, 0, 0});
  GameObject* world = Instantiate(tpl, Vector3{100, 100, 0}, Quaternion::identity(), canvasObject->transform());
  Tick();

  // The corner (-240, 400) plus the template's anchored position (30, -40).
  EXPECT_EQ(plain->transform()->localPosition(), (Vector3{-210, 360, 0})) << "from its anchor";
  EXPECT_EQ(placed->transform()->localPosition(), (Vector3{250, 60, 0}));
  EXPECT_EQ(moved->transform()->localPosition(), (Vector3{-100, 0, 0}));
  EXPECT_NEAR(world->transform()->position().x, 100, 1e-3f) << "a world position given when copying holds";
  EXPECT_NEAR(world->transform()->position().y, 100, 1e-3f);

  // The copy's button calls the copy, not the template.
  placed->GetComponent<Button>()->Press();
  EXPECT_EQ(placed->GetComponent<Counter>()->calls, 1);
  EXPECT_EQ(plain->GetComponent<Counter>()->calls, 0);
}

TEST_F(RectLayoutTest, AVerticalGroupStacksRowsAndTheFitterSizesTheContent) {
  // The anchors span the canvas width, and the pivot on the top edge makes the content grow
  // downwards when the fitter sets its height.
  RectTransform* content = Rect("Content", {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
  auto* group = With<VerticalLayoutGroup>(content);
  group->padding = {10, 10, 8, 8};
  group->spacing = 5;
  group->childForceExpandHeight = false;
  With<ContentSizeFitter>(content)->verticalFit = FitMode::PreferredSize;

  // The 10 x 10 box size is not meant to last: the group stretches the width and takes the height
  // from preferredHeight.
  auto row = [&](const char* name, float height) {
    RectTransform* r = Box(name, {0, 0}, {10, 10}, content->gameObject());
    With<LayoutElement>(r)->preferredHeight = height;
    return r;
  };
  RectTransform* a = row("A", 40);
  RectTransform* b = row("B", 60);
  // An inactive row and one with ignoreLayout must both drop out; counting either would add its
  // 500 and another gap of 5.
  RectTransform* hidden = row("Hidden", 500);
  hidden->gameObject()->SetActive(false);
  RectTransform* ignored = row("Ignored", 500);
  ignored->GetComponent<LayoutElement>()->ignoreLayout = true;
  RectTransform* c = row("C", 40);
  Tick();

  EXPECT_FLOAT_EQ(content->rect().height, 8 + 40 + 5 + 60 + 5 + 40 + 8);
  // Rows from the top of the 800-unit canvas, the full width less padding.
  ExpectRect(a->CanvasRect(), {10, 800 - 8 - 40, 460, 40}, "A");
  // B's top lies 8 + 40 + 5 = 53 below the canvas top, and C's 53 + 60 + 5 = 118. Once B grows by
  // 100, C's offset becomes 218.
  ExpectRect(b->CanvasRect(), {10, 800 - 53 - 60, 460, 60}, "B");
  ExpectRect(c->CanvasRect(), {10, 800 - 118 - 40, 460, 40}, "C");

  // A row that grows (a shop row opening) pushes the ones below down.
  b->GetComponent<LayoutElement>()->preferredHeight = 160;
  Tick();
  ExpectRect(c->CanvasRect(), {10, 800 - 218 - 40, 460, 40}, "C after B grew");
  EXPECT_FLOAT_EQ(content->rect().height, 266);
}

TEST_F(RectLayoutTest, AHorizontalGroupCentresChildrenThatKeepTheirSize) {
  RectTransform* row = Box("Row", {0, 0}, {300, 100});
  auto* group = With<HorizontalLayoutGroup>(row);
  // With size control and forced expansion off, the group only positions the children, and their
  // own box sizes stay.
  group->childControlWidth = group->childControlHeight = false;
  group->childForceExpandWidth = group->childForceExpandHeight = false;
  group->childAlignment = TextAnchor::MiddleCenter;
  group->spacing = 10;
  RectTransform* a = Box("A", {0, 0}, {50, 20}, row->gameObject());
  RectTransform* b = Box("B", {0, 0}, {70, 40}, row->gameObject());
  Tick();
  // 130 wide in 300: 85 on each side; row spans x 90..390, y 350..450.
  ExpectRect(a->CanvasRect(), {175, 390, 50, 20}, "A");
  // B starts after A and the gap, at 175 + 50 + 10 = 235. Each child is centred on y 400 by its
  // own height, hence 390 for A and 380 for B.
  ExpectRect(b->CanvasRect(), {235, 380, 70, 40}, "B");
}

}  // namespace
}  // namespace velmora::uitest
