#include <cmath>

#include "tests/ui/UITestSupport.h"

namespace velmora::uitest {
namespace {

// A 200-unit tall view over a content list; content y = 0 rests at the top.
class ScrollRectTest : public UITest {
 protected:
  void Make(float contentHeight, MovementType type) {
    RectTransform* view = Box("View", {0, 0}, {200, 200});
    scroll = With<ScrollRect>(view);
    scroll->horizontal = false;
    scroll->movementType = type;
    content = Rect("Content", {0, 1}, {1, 1}, {0, 0}, {0, contentHeight}, {0.5f, 1}, view->gameObject());
    scroll->content = content;
    Tick();
  }
  void Run(float seconds, float dt = 1.0f / 60) {
    for (int i = 0, n = int(std::lround(seconds / dt)); i < n; ++i) scroll->Step(dt);
  }
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
};

TEST_F(ScrollRectTest, AnOvershootSpringsBackWithinTheElasticity) {
  Make(600, MovementType::Elastic);
  scroll->inertia = false;
  content->SetAnchoredPosition({0, -100});  // pulled 100 down past the top
  float last = 100;
  for (int i = 0; i < 12; ++i) {
    Run(1.0f / 60);
    float over = -content->anchoredPosition.y;
    EXPECT_LT(over, last) << "closes in every frame";
    EXPECT_GE(over, -0.01f) << "without going past the edge";
    last = over;
  }
  Run(0.8f);
  EXPECT_NEAR(content->anchoredPosition.y, 0, 0.05f) << "settled within a second at elasticity 0.1";

  // The bottom edge: content cannot rise further than its height less the view.
  content->SetAnchoredPosition({0, 500});
  Run(1.0f);
  EXPECT_NEAR(content->anchoredPosition.y, 400, 0.05f);

  // A slower spring takes longer.
  scroll->elasticity = 0.5f;
  content->SetAnchoredPosition({0, -100});
  Run(0.5f);
  EXPECT_LT(content->anchoredPosition.y, -5);
}

TEST_F(ScrollRectTest, AGlideSlowsByTheDecelerationRateEachSecond) {
  Make(20000, MovementType::Elastic);
  scroll->SetVelocity({0, 1000});
  Run(1.0f);
  EXPECT_NEAR(scroll->velocity().y, 135, 1) << "1000 × 0.135 after one second";
  // The distance is about the integral of 1000 × 0.135^t over a second
  // (432), a little less as each frame slows down before it moves.
  EXPECT_NEAR(content->anchoredPosition.y, 425, 3);
  Run(5.0f);
  EXPECT_EQ(scroll->velocity().y, 0) << "a crawl below one unit a second stops";
  float rest = content->anchoredPosition.y;
  Run(1.0f);
  EXPECT_EQ(content->anchoredPosition.y, rest);

  scroll->decelerationRate = 0;  // as a shop row sets it while it opens
  scroll->SetVelocity({0, 1000});
  Run(1.0f / 60);
  EXPECT_EQ(scroll->velocity().y, 0);
}

TEST_F(ScrollRectTest, DraggingPastAnEdgeFollowsLessAndClampedStops) {
  Make(600, MovementType::Elastic);
  PointerEventData e;
  e.position = {240, 400};
  scroll->OnBeginDrag(e);
  e.position = {240, 300};  // 100 down, past the top
  scroll->OnDrag(e);
  float pulled = -content->anchoredPosition.y;
  EXPECT_GT(pulled, 10);
  EXPECT_LT(pulled, 100) << "rubber band";
  e.position = {240, 500};  // back up: inside, it follows one to one
  scroll->OnDrag(e);
  EXPECT_NEAR(content->anchoredPosition.y, 100, 1e-3f);
  scroll->OnEndDrag(e);

  scroll->movementType = MovementType::Clamped;
  scroll->OnBeginDrag(e);
  e.position = {240, 2000};
  scroll->OnDrag(e);
  EXPECT_NEAR(content->anchoredPosition.y, 400, 1e-3f) << "no further than the bottom";
}

TEST_F(ScrollRectTest, NormalizedPositionRunsFromTopToBottom) {
  Make(600, MovementType::Elastic);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(content->anchoredPosition.y, 400, 1e-3f);
  scroll->SetVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(content->anchoredPosition.y, 200, 1e-3f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4f);

  // Content shorter than the view rests at the top and springs back there.
  content->sizeDelta.y = 100;
  content->SetAnchoredPosition({0, 50});
  Run(1.0f);
  EXPECT_NEAR(content->anchoredPosition.y, 0, 0.05f);
}

}  // namespace
}  // namespace velmora::uitest
