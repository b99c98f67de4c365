#include "tests/ui/UITestSupport.h"

namespace velmora::uitest {
namespace {

// Two columns of 100 x 50 panels over a floor at y = -200 of a container,
// as the power-up timers stand in the run's HUD.
class UIStackBodyTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    container = Box("MesItems", {0, 0}, {0, 0});
    RectTransform* floor = Box("Floor", {0, -210}, {400, 20}, container->gameObject());
    With<UIStackBody>(floor)->bodyType = UIBodyType::Static;
  }
  UIStackBody* Panel(const std::string& name, float x, float y) {
    RectTransform* rt = Box(name, {0, 0}, {100, 50}, container->gameObject());
    rt->SetLocalPosition({x, y, 0});
    With<Image>(rt);
    return With<UIStackBody>(rt);
  }
  static float Bottom(UIStackBody* b) { return b->Box().y; }
  static void Seconds(float s) {
    for (int i = 0; i < int(s * 50 + 0.5f); ++i) Tick(0.02f);
  }
  RectTransform* container = nullptr;
};

TEST_F(UIStackBodyTest, PushedPanelsFallAndStackInTheirColumn) {
  UIStackBody* s0 = Panel("Slot0", -100, 0);
  UIStackBody* s2 = Panel("Slot2", -100, 60);
  UIStackBody* s4 = Panel("Slot4", -100, 120);
  UIStackBody* s1 = Panel("Slot1", 100, 0);
  Tick(0.02f);
  for (UIStackBody* b : {s0, s2, s4, s1}) b->AddForce({1, -7000});
  Tick(0.02f);
  EXPECT_FLOAT_EQ(s0->velocity().y, -140) << "7000 for one 0.02 s step on mass 1";
  EXPECT_FLOAT_EQ(Bottom(s0), -25 - 2.8f);
  EXPECT_EQ(s0->velocity().x, 0) << "the sideways push is held by the column";

  Seconds(2);
  EXPECT_FLOAT_EQ(Bottom(s0), -200) << "on the floor";
  EXPECT_FLOAT_EQ(Bottom(s2), -150) << "on the panel below";
  EXPECT_FLOAT_EQ(Bottom(s4), -100);
  EXPECT_FLOAT_EQ(Bottom(s1), -200) << "the right column stacks on its own";
  for (UIStackBody* b : {s0, s2, s4, s1}) EXPECT_TRUE(b->isResting());

  // Freeing the bottom place: the ones above are pushed and fall into it.
  Destroy(s0->gameObject());
  s2->AddForce({1, -7000});
  s4->AddForce({1, -7000});
  Tick(0.02f);
  Seconds(1);
  EXPECT_FLOAT_EQ(Bottom(s2), -200);
  EXPECT_FLOAT_EQ(Bottom(s4), -150);

  // Without a push nothing moves: the panels have no gravity of their own.
  UIStackBody* idle = Panel("Idle", 100, 200);
  Seconds(1);
  EXPECT_FLOAT_EQ(Bottom(idle), 175);
  // A push upwards stops under the next body above.
  UIStackBody* lid = Panel("Lid", 100, 300);
  lid->bodyType = UIBodyType::Static;
  idle->AddForce({0, 7000});
  Seconds(1);
  EXPECT_FLOAT_EQ(idle->Box().yMax(), 275);
}

TEST_F(UIStackBodyTest, TheSameRunStacksTheSameWay) {
  auto run = [&] {
    std::vector<float> bottoms;
    std::vector<UIStackBody*> bodies;
    for (int i = 0; i < 6; ++i) bodies.push_back(Panel("P" + std::to_string(i), -100, float(i * 55)));
    for (int step = 0; step < 100; ++step) {
      if (step % 7 == 0) bodies[size_t(step / 7) % bodies.size()]->AddForce({1, -3000.0f - float(step) * 20});
      Tick(0.02f);
    }
    for (UIStackBody* b : bodies) {
      bottoms.push_back(Bottom(b));
      DestroyImmediate(b->gameObject());
    }
    return bottoms;
  };
  std::vector<float> first = run();
  EXPECT_EQ(run(), first);
  for (size_t i = 1; i < first.size(); ++i) EXPECT_GE(first[i], first[i - 1] + 50 - 1e-3f) << "no overlap";
}

}  // namespace
}  // namespace velmora::uitest
