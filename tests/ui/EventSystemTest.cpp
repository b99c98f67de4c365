/*
 * Plays pointer input into a small UI scene and checks which objects are hit and what buttons,
 * sliders, scroll lists and touch triggers do about it. The fixture's helpers hand an event to
 * Input and run one frame, in which the EventSystem acts on it. Components then call methods by
 * name on a Counter, and the tests read its counts and last values. Trees are ticked once after
 * they are built and before input is sent, whereas hit tests and directly sent messages are
 * checked without a frame in between.
 */
#include "engine/ui/UIRaycaster.h"
#include "tests/ui/UITestSupport.h"

namespace velmora::uitest {
namespace {

class EventSystemTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    // Runs a frame with the EventSystem in place before a test sends its first event.
    Tick();
  }
  // Canvas units from the canvas centre, which is (240, 400) pixels on
  // the 480 x 800 test screen.
  static Vector2 At(float x, float y) { return {240 + x, 400 + y}; }
  // Down, Move and Up each take exactly one frame, so a Tap takes two. Tests that count calls per
  // frame depend on this.
  static void Down(Vector2 p) {
    Input::PointerDown(p);
    Tick();
  }
  static void Move(Vector2 p) {
    Input::PointerMove(p);
    Tick();
  }
  static void Up(Vector2 p) {
    Input::PointerUp(p);
    Tick();
  }
  static void Tap(Vector2 p) {
    Down(p);
    Up(p);
  }
  GameObject* HitAt(Vector2 p) { return EventSystem::RaycastAt(p); }

  // The Image gives the pointer something to hit, and each click raises the count of the Counter
  // on the same object. The caller's pointer is set through the reference, so it must outlive
  // nothing but the test's own reads.
  Button* MakeButton(const std::string& name, Vector2 at, Counter*& counter) {
    RectTransform* rt = Box(name, at, {100, 60});
    With<Image>(rt);
    auto* b = With<Button>(rt);
    counter = With<Counter>(rt);
    b->onClick.push_back(CallTo(rt->gameObject(), "Bump"));
    return b;
  }
};

TEST_F(EventSystemTest, TheTopMostRaycastTargetIsHit) {
  // Along x, A covers -100 to 100, B covers -50 to 150 and C, a child of B, covers 40 to 60. That
  // is why -80 finds only A, 0 finds A and B, and 50 finds all three.
  RectTransform* a = Box("A", {0, 0}, {200, 200});
  With<Image>(a);
  RectTransform* b = Box("B", {50, 0}, {200, 200});
  Image* bImage = With<Image>(b);
  RectTransform* c = Box("C", {0, 0}, {20, 20}, b->gameObject());
  With<Text>(c);
  Tick();

  EXPECT_EQ(HitAt(At(-80, 0)), a->gameObject()) << "only A is there";
  EXPECT_EQ(HitAt(At(0, 0)), b->gameObject()) << "the later sibling is on top";
  EXPECT_EQ(HitAt(At(50, 0)), c->gameObject()) << "a child is over its parent";
  EXPECT_EQ(HitAt(At(300, 0)), nullptr);

  // Both must be switched off to reach A at 50: C lies over B, and B over A.
  c->GetComponent<Text>()->raycastTarget = false;
  bImage->raycastTarget = false;
  EXPECT_EQ(HitAt(At(50, 0)), a->gameObject()) << "graphics that do not catch the pointer are passed through";
  bImage->raycastTarget = true;
  b->gameObject()->SetActive(false);
  EXPECT_EQ(HitAt(At(0, 0)), a->gameObject()) << "switched-off objects are not hit";
  b->gameObject()->SetActive(true);

  // A second canvas above everything, then below.
  GameObject* top = GameObject::Create("Top");
  auto* topCanvas = top->AddComponent<Canvas>();
  topCanvas->sortOrder = 5;
  // Anchors at opposite corners and no extra size stretch it over the whole canvas.
  RectTransform* cover = Rect("Cover", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, top);
  With<Image>(cover);
  Tick();
  EXPECT_EQ(HitAt(At(0, 0)), cover->gameObject());
  topCanvas->sortOrder = -1;
  EXPECT_EQ(HitAt(At(0, 0)), b->gameObject());
  // This point is near the screen's top-right corner, well outside A and B, so only Cover is
  // there.
  EXPECT_EQ(HitAt(At(230, 390)), cover->gameObject()) << "the lower canvas still catches what the upper leaves";

  // Under a mask only the part inside the mask is there.
  RectTransform* view = Box("View", {-150, -300}, {100, 100});
  With<RectMask2D>(view);
  // Long covers y from -500 to -100, but View shows only -350 to -250. The point at -150 is thus
  // inside Long's own rect and is refused by the mask alone.
  RectTransform* inside = Box("Long", {0, 0}, {100, 400}, view->gameObject());
  With<Image>(inside);
  EXPECT_EQ(HitAt(At(-150, -300)), inside->gameObject());
  EXPECT_EQ(HitAt(At(-150, -150)), cover->gameObject()) << "outside the mask the pointer goes through";
}

TEST_F(EventSystemTest, AClickIsAPressAndAReleaseOnTheSameButton) {
  Counter *first = nullptr, *second = nullptr;
  Button* b1 = MakeButton("First", {0, 100}, first);
  MakeButton("Second", {0, -100}, second);
  // A label over the button passes the press to it.
  RectTransform* label = Box("Label", {0, 0}, {80, 30}, b1->gameObject());
  With<Text>(label)->text = "PLAY";
  Tick();

  struct Case {
    const char* what;
    Vector2 down, up;
    int first, second;
  };
  // First covers y from 70 to 130 and Second -130 to -70, so 300 is on neither. The release at
  // (10, 110) shows that the pointer may move within the button and still click.
  const Case cases[] = {
      {"press and release on it", At(0, 100), At(10, 110), 1, 0},
      {"on its label", At(0, 100), At(0, 100), 1, 0},
      {"released outside", At(0, 100), At(0, 300), 0, 0},
      {"released on another button", At(0, 100), At(0, -100), 0, 0},
      {"pressed outside, released on it", At(0, 300), At(0, 100), 0, 0},
  };
  for (const Case& c : cases) {
    first->calls = second->calls = 0;
    Down(c.down);
    // Gives the EventSystem a frame with the pointer at its new place before the release.
    Move(c.up);
    Up(c.up);
    EXPECT_EQ(first->calls, c.first) << c.what;
    EXPECT_EQ(second->calls, c.second) << c.what;
  }

  // Press and release within one frame is still a click.
  first->calls = 0;
  // Both events wait for the same Tick, so the release must not wipe out the press before it has
  // been handled.
  Input::PointerDown(At(0, 100));
  Input::PointerUp(At(0, 100));
  Tick();
  EXPECT_EQ(first->calls, 1);

  b1->interactable = false;
  Tap(At(0, 100));
  EXPECT_EQ(first->calls, 1) << "a button that is not interactable does not click";
}

TEST_F(EventSystemTest, TheScriptedClickMessageActsAsARealClick) {
  Counter* counter = nullptr;
  Button* button = MakeButton("Play", {0, 0}, counter);
  Tick();
  // The message runs onClick at once, with no pointer event and no Tick, so the same conditions
  // have to be checked on this path too.
  button->gameObject()->SendMessage("OnPointerClick");
  EXPECT_EQ(counter->calls, 1);
  button->interactable = false;
  button->gameObject()->SendMessage("OnPointerClick");
  EXPECT_EQ(counter->calls, 1) << "not while the button is not interactable";
  button->interactable = true;
  button->gameObject()->SetActive(false);
  button->gameObject()->SendMessage("OnPointerClick");
  EXPECT_EQ(counter->calls, 1) << "nor while it is switched off";

  // A call with an argument written as text reaches an int, a float and a
  // string method alike.
  button->gameObject()->SetActive(true);
  // Replaces the Bump call, so from here on only the Take methods are called.
  button->onClick = {CallTo(button->gameObject(), "TakeInt"), CallTo(button->gameObject(), "TakeFloat"),
                     CallTo(button->gameObject(), "TakeText")};
  for (UICall& c : button->onClick) c.hasArgument = true, c.argument = "3";
  button->gameObject()->SendMessage("OnPointerClick");
  EXPECT_EQ(counter->lastInt, 3);
  EXPECT_EQ(counter->lastFloat, 3.0f);
  EXPECT_EQ(counter->lastText, "3");
}

TEST_F(EventSystemTest, ButtonStatusGivesTheDisabledLook) {
  Counter* counter = nullptr;
  Button* button = MakeButton("Pause", {0, 0}, counter);
  RectTransform* label = Box("Text", {0, 0}, {50, 20}, button->gameObject());
  RectTransform* icon = Box("Icon", {30, 0}, {20, 20}, button->gameObject());
  // Disable and Enable set the button's interactable flag and the colours of the linked graphics
  // together, at once and without a frame.
  auto* status = button->gameObject()->AddComponent<ButtonStatus>();
  status->myBackground = button->GetComponent<Image>();
  status->myText = With<Text>(label);
  status->myIcon = With<Image>(icon);
  status->enableColorBackground = {1, 1, 1, 1};
  status->disableColorBackground = {0.3f, 0.3f, 0.3f, 1};
  status->enableColorText = {0, 0, 0, 1};
  status->disableColorText = {0.6f, 0.6f, 0.6f, 1};
  Tick();

  status->Disable();
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(status->myBackground->color, (Color{0.3f, 0.3f, 0.3f, 1}));
  EXPECT_EQ(status->myText->color, (Color{0.6f, 0.6f, 0.6f, 1}));
  EXPECT_EQ(status->myIcon->color, (Color{0.6f, 0.6f, 0.6f, 1})) << "the icon takes the text colour";
  // Lands on the label, which is over the button's centre; the disabled parent must still not
  // click.
  Tap(At(0, 0));
  EXPECT_EQ(counter->calls, 0);

  status->Enable();
  EXPECT_TRUE(button->interactable);
  EXPECT_EQ(status->myText->color, (Color{0, 0, 0, 1}));
  Tap(At(0, 0));
  EXPECT_EQ(counter->calls, 1);

  // The icon and text links are optional, so Disable has to pass over null ones and still switch
  // the button off.
  status->myIcon = nullptr;
  status->myText = nullptr;
  status->Disable();  // a button without text or icon
  EXPECT_FALSE(button->interactable);
}

TEST_F(EventSystemTest, ASliderFollowsThePointerAndRoundsWholeNumbers) {
  // A 200-wide track with a fill and a handle, as a settings slider.
  RectTransform* track = Box("Slider", {0, 0}, {200, 20});
  With<Image>(track);
  auto* slider = With<Slider>(track);
  RectTransform* fillArea = Rect("Fill Area", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, track->gameObject());
  RectTransform* fill = Rect("Fill", {0, 0}, {0, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, fillArea->gameObject());
  With<Image>(fill);
  RectTransform* handleArea = Rect("Handle Area", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, track->gameObject());
  RectTransform* handle = Rect("Handle", {0, 0}, {0, 1}, {0, 0}, {20, 0}, {0.5f, 0.5f}, handleArea->gameObject());
  With<Image>(handle);
  // The slider moves these two through their anchors. As both areas stretch over the track, an
  // anchor of 0.75 lies three quarters along it.
  slider->fillRect = fill;
  slider->handleRect = handle;
  Counter* counter = With<Counter>(track);
  slider->onValueChanged.push_back(CallTo(track->gameObject(), "TakeFloat"));
  Tick();

  // The track covers -100 to 100, so the value is (x + 100) / 200: -50 gives 0.25 and 50 gives
  // 0.75.
  Down(At(-50, 0));  // a quarter along
  EXPECT_FLOAT_EQ(slider->value, 0.25f);
  EXPECT_FLOAT_EQ(counter->lastFloat, 0.25f) << "onValueChanged gets the value";
  Move(At(50, 0));
  EXPECT_FLOAT_EQ(slider->value, 0.75f) << "the drag follows at once, with no threshold";
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.75f);
  EXPECT_NEAR(handle->CanvasRect().center().x, 240 + 50, 1e-3f) << "the handle sits at the value";
  Move(At(400, 0));
  EXPECT_FLOAT_EQ(slider->value, 1.0f) << "clamped past the end";
  Up(At(400, 0));

  // Pressing the handle off its centre does not make it jump.
  Down(At(100 + 5, 0));
  EXPECT_FLOAT_EQ(slider->value, 1.0f);
  Up(At(105, 0));

  slider->wholeNumbers = true;
  slider->maxValue = 4;
  struct Case {
    float x;
    float value;
  };
  // x along the 200-wide track from its centre: -25 is 3/8 of the way, 1.5.
  for (Case c : {Case{-25, 2}, Case{25, 2}, Case{75, 4}, Case{-40, 1}}) {
    Down(At(c.x, 0));
    Up(At(c.x, 0));
    EXPECT_FLOAT_EQ(slider->value, c.value) << "pressed at " << c.x << " (halves go to the even number)";
  }
  int calls = counter->calls;
  // The change is noticed in the next frame, which sends one call and moves the fill to 3 / 4.
  slider->value = 3;  // written directly by code
  Tick();
  EXPECT_EQ(counter->calls, calls + 1);
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.75f);
}

TEST_F(EventSystemTest, DraggingAScrollListTakesThePressFromItsButton) {
  RectTransform* view = Box("View", {0, 0}, {200, 200});
  With<Image>(view);
  With<RectMask2D>(view);
  auto* scroll = With<ScrollRect>(view);
  scroll->horizontal = false;
  // Without this the content could glide on after the release, and the exact position checked at
  // the end would not hold.
  scroll->inertia = false;
  RectTransform* content = Rect("Content", {0, 1}, {1, 1}, {0, 0}, {0, 600}, {0.5f, 1}, view->gameObject());
  scroll->content = content;
  // The view's top is at 100, so the row covers y from 10 to 90 and a tap at 50 hits its middle.
  RectTransform* item = Rect("Item", {0, 1}, {1, 1}, {0, -50}, {0, 80}, {0.5f, 0.5f}, content->gameObject());
  With<Image>(item);
  auto* button = With<Button>(item);
  Counter* counter = With<Counter>(item);
  button->onClick.push_back(CallTo(item->gameObject(), "Bump"));
  Tick();

  Tap(At(0, 50));
  EXPECT_EQ(counter->calls, 1) << "a tap on a row clicks it";

  Down(At(0, 50));
  Move(At(0, 60));
  Move(At(0, 90));
  // The pointer returns to where it was pressed, on the same row, so only the drag in between
  // keeps the release from being a click.
  Move(At(0, 50));
  Up(At(0, 50));
  EXPECT_EQ(counter->calls, 1) << "after a drag the release is no click";
  EXPECT_FALSE(button->isPointerDown());

  for (int i = 0; i < 120; ++i) Tick();  // let the pull past the top spring back
  EXPECT_NEAR(content->anchoredPosition.y, 0, 0.01f);
  // This starts below the row, on the view itself. Movement counts from where the drag began, 20,
  // so the content goes 120 - 20 = 100, well within the 600 - 200 = 400 it can scroll.
  Down(At(0, 0));
  Move(At(0, 20));  // the drag starts here, past the threshold
  Move(At(0, 120));
  Up(At(0, 120));
  EXPECT_NEAR(content->anchoredPosition.y, 100, 0.01f) << "the content moved with the pointer";
}

TEST_F(EventSystemTest, ATouchSurfaceHearsPressHoldAndRelease) {
  RectTransform* surface = Rect("Touch", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  // A fully transparent image still catches the pointer, which lets the surface work unseen.
  With<Image>(surface)->color = Color::clear();
  auto* trigger = With<EventTrigger>(surface);
  Counter* down = With<Counter>(surface);
  // Each event reports to a Counter on an object of its own, since Bump keeps a single count per
  // Counter.
  GameObject* holdObject = GameObject::Create("Hold");
  Counter* hold = holdObject->AddComponent<Counter>();
  GameObject* upObject = GameObject::Create("Up");
  Counter* up = upObject->AddComponent<Counter>();
  trigger->onPointerDown.push_back(CallTo(surface->gameObject(), "Bump"));
  trigger->onPointerStay.push_back(CallTo(holdObject, "Bump"));
  trigger->onPointerUp.push_back(CallTo(upObject, "Bump"));
  Tick();

  Down(At(0, 0));
  EXPECT_TRUE(EventSystem::IsPointerOverUI());
  Tick();
  Move(At(30, 0));
  Up(At(30, 0));
  EXPECT_EQ(down->calls, 1);
  // Four frames run from press to release but three holds are expected, so a further Tick in
  // between would raise this count.
  EXPECT_EQ(hold->calls, 3) << "once a frame while held";
  EXPECT_EQ(up->calls, 1);
  surface->gameObject()->SetActive(false);
  // No frame has run since the surface was switched off, so the answer must come from the present
  // state and not from the last Tick.
  EXPECT_FALSE(EventSystem::IsPointerOverUI());
}

}  // namespace
}  // namespace velmora::uitest
