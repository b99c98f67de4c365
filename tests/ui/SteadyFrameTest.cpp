// A steady interface allocates nothing per frame: layout, hit tests,
// widget updates and the draw list all reuse their memory.
#include <cstdlib>
#include <new>

#include "tests/common/AllocationCounter.h"

#include "engine/ui/UIDrawListBuilder.h"
#include "engine/ui/UIRaycaster.h"
#include "tests/ui/UITestSupport.h"

using velmora::testalloc::allocations;
using velmora::testalloc::counting;

namespace velmora::uitest {
namespace {

class SteadyFrameTest : public UITest {};

TEST_F(SteadyFrameTest, ASteadyInterfaceAllocatesNothing) {
  // A results page in small: a scroll list of ranking rows, labels with
  // markup, a slider, an input field, a stack of timer panels.
  RectTransform* view = Box("View", {0, 0}, {300, 400});
  With<Image>(view);
  With<RectMask2D>(view);
  auto* scroll = With<ScrollRect>(view);
  RectTransform* content = Rect("Content", {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1}, view->gameObject());
  With<VerticalLayoutGroup>(content)->spacing = 4;
  With<ContentSizeFitter>(content)->verticalFit = FitMode::PreferredSize;
  scroll->content = content;
  for (int i = 0; i < 30; ++i) {
    RectTransform* row = Box("Item", {0, 0}, {10, 10}, content->gameObject());
    With<LayoutElement>(row)->preferredHeight = 60;
    With<Image>(row);
    RectTransform* name = Rect("Name", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, row->gameObject());
    With<Text>(name)->text = "Player <color=lime>" + std::to_string(i) + "</color> with a long name";
  }
  RectTransform* track = Box("Slider", {0, -300}, {200, 20});
  With<Image>(track);
  With<Slider>(track)->value = 0.5f;
  RectTransform* input = Box("Input", {0, 300}, {200, 40});
  With<Image>(input);
  With<InputField>(input)->text = "Room1";
  RectTransform* floor = Box("Floor", {-200, -380}, {60, 10});
  With<UIStackBody>(floor)->bodyType = UIBodyType::Static;
  for (int i = 0; i < 3; ++i) With<UIStackBody>(Box("Panel", {-200, -300.0f + float(i) * 60}, {50, 50}));
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();

  UIDrawList list;
  auto frame = [&] {
    Tick();
    UIDrawListBuilder::Build(list);
    UIRaycaster::Raycast({240, 400});
  };
  for (int i = 0; i < 5; ++i) frame();
  ASSERT_GT(list.texts.size(), 3u);
  counting = true;
  allocations = 0;
  for (int i = 0; i < 10; ++i) frame();
  counting = false;
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace velmora::uitest
