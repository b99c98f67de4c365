// Trigger volumes: entering and leaving, fast ones, and which pairs can meet.
#include <gtest/gtest.h>

#include "tests/world/PhysicsTestSupport.h"

namespace velmora {
namespace {

using namespace physics_test;

TEST(PhysicsTrigger, CoinIsEnteredOnceAndLeftOnce) {
  PhysicsWorld w;
  AddGround(w);
  Hero hero = AddHero(w, {0, 0, 0});
  ColliderHandle coin = AddBox(w, {0, 1, 3}, {0.25f, 0.25f, 0.25f}, 0, true, 42);
  int enters = 0, exits = 0;
  for (int i = 0; i < 40; ++i) {
    MoveZ(w, coin, -0.25f);
    w.Step(kStep);
    for (const TriggerEvent& e : w.TriggerEvents()) {
      EXPECT_EQ(e.trigger, coin);
      EXPECT_EQ(e.other, hero.collider);
      EXPECT_EQ(e.triggerUserData, 42u);
      (e.kind == TriggerEventKind::Enter ? enters : exits)++;
    }
  }
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(w.ContactEvents().empty() || Contacts(w, ContactEventKind::Begin).empty());
  EXPECT_EQ(w.GetPosition(hero.body).z, 0) << "a trigger pushes nothing";
}

// A coin moved 4 units in one step goes from ahead of the hero to behind it;
// it is still collected, and left on the next step.
TEST(PhysicsTrigger, CoinMovedThroughTheHeroBetweenTwoStepsIsStillEntered) {
  PhysicsWorld w;
  AddGround(w);
  Hero hero = AddHero(w, {0, 0, 0});
  w.Step(kSlowStep);
  ColliderHandle coin = AddBox(w, {0, 1, 2}, {0.25f, 0.25f, 0.1f}, 0, true);
  w.Step(kSlowStep);
  EXPECT_EQ(CountTriggers(w, TriggerEventKind::Enter), 0);
  MoveZ(w, coin, -4);
  w.Step(kSlowStep);
  EXPECT_EQ(CountTriggers(w, TriggerEventKind::Enter), 1);
  MoveZ(w, coin, -4);
  w.Step(kSlowStep);
  EXPECT_EQ(CountTriggers(w, TriggerEventKind::Exit), 1);
  (void)hero;
}

TEST(PhysicsTrigger, KinematicBodyMovedPastACoinEntersIt) {
  PhysicsWorld w;
  Hero hero = AddHero(w, {0, 0, 0}, /*kinematic=*/true);
  AddBox(w, {0, 6, 0}, {0.25f, 0.25f, 0.25f}, 0, true);
  w.Step(kStep);
  w.MovePosition(hero.body, {0, 12, 0});  // a flight's rise, swept
  w.Step(kStep);
  EXPECT_EQ(CountTriggers(w, TriggerEventKind::Enter), 1);
  EXPECT_EQ(w.GetPosition(hero.body), Vector3(0, 12, 0));
  w.SetPosition(hero.body, {0, -12, 0});  // a teleport is not swept
  w.Step(kStep);
  EXPECT_EQ(CountTriggers(w, TriggerEventKind::Exit), 1);
  w.Step(kStep);
  EXPECT_TRUE(w.TriggerEvents().empty());
}

// A pair needs a collider on a body (kinematic or not); either side may be
// the trigger. Two free colliders never pair.
TEST(PhysicsTrigger, TriggerPairsNeedABodyOnOneSide) {
  struct Case {
    const char* name;
    bool bodyKinematic;
    bool bodyColliderIsTrigger;
    bool freeIsTrigger;
    bool expectEnter;
  };
  const Case cases[] = {
      {"moving body through a free trigger", false, false, true, true},
      {"kinematic body through a free trigger", true, false, true, true},
      {"trigger on a kinematic body over a free solid box", true, true, false, true},
      {"trigger on a body over a free trigger", false, true, true, true},
      {"kinematic solid over a free solid box: nothing", true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    BodyDef bd;
    bd.isKinematic = c.bodyKinematic;
    bd.useGravity = false;
    BodyHandle body = w.CreateBody(bd);
    ColliderDef cd;
    cd.body = body;
    cd.isTrigger = c.bodyColliderIsTrigger;
    ColliderHandle mine = w.CreateCollider(cd);
    ColliderHandle other = AddBox(w, {0, 0, 0.5f}, {1, 1, 1}, 0, c.freeIsTrigger);
    // Two free colliders overlapping each other, away from the body, never pair.
    AddBox(w, {0, 0, 10}, {1, 1, 1}, 0, c.freeIsTrigger);
    AddBox(w, {0, 0, 10.5f}, {1, 1, 1}, 0, true);
    w.Step(kStep);
    int enters = 0;
    for (const TriggerEvent& e : w.TriggerEvents()) {
      if (e.kind != TriggerEventKind::Enter) continue;
      ++enters;
      EXPECT_TRUE(e.trigger == mine || e.trigger == other);
      EXPECT_TRUE(e.other == mine || e.other == other);
      EXPECT_NE(e.trigger, e.other);
    }
    EXPECT_EQ(enters, c.expectEnter ? 1 : 0);
    EXPECT_TRUE(w.ContactEvents().empty());
  }
}

TEST(PhysicsTrigger, DisablingAnEnteredTriggerExitsItOnTheNextStep) {
  PhysicsWorld w;
  Hero hero = AddHero(w, {0, 0, 0}, true);
  ColliderHandle coin = AddBox(w, {0, 1, 0}, {0.25f, 0.25f, 0.25f}, 0, true, 9);
  w.Step(kStep);
  ASSERT_EQ(CountTriggers(w, TriggerEventKind::Enter), 1);
  w.SetColliderEnabled(coin, false);  // pulled by the magnet
  w.Step(kStep);
  ASSERT_EQ(w.TriggerEvents().size(), 1u);
  EXPECT_EQ(w.TriggerEvents()[0].kind, TriggerEventKind::Exit);
  EXPECT_EQ(w.TriggerEvents()[0].triggerUserData, 9u);
  (void)hero;
}

}  // namespace
}  // namespace velmora
