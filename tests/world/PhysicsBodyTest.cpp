// Bodies: kinematic and sleeping ones, interpolation, handles and bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/world/PhysicsTestSupport.h"

namespace velmora {
namespace {

using namespace physics_test;

TEST(PhysicsBody, KinematicBodyNeitherFallsNorIsPushedNorTouchesFreeBoxes) {
  PhysicsWorld w;
  Hero hero = AddHero(w, {0, 5, 0}, /*kinematic=*/true, /*gravity=*/true);
  w.SetVelocity(hero.body, {0, -3, 0});
  ColliderHandle barrier = AddBox(w, {0, 6, 3}, {1.5f, 1.5f, 0.1f});
  for (int i = 0; i < 4; ++i) {
    MoveZ(w, barrier, -2);
    w.Step(kStep);
    EXPECT_TRUE(w.ContactEvents().empty());
  }
  EXPECT_EQ(w.GetPosition(hero.body), Vector3(0, 5, 0));

  // Switched back to a moving body it falls, and moving boxes push it.
  w.SetKinematic(hero.body, false);
  w.Step(kStep);
  EXPECT_LT(w.GetPosition(hero.body).y, 5);
}

// A thin platform rising fast under the hero carries it, whether it is a
// kinematic body moved with MovePosition or a free box moved by its
// transform (the bonus road's platforms dip and rise).
TEST(PhysicsBody, RisingPlatformCarriesAMovingBody) {
  for (bool onBody : {true, false}) {
    SCOPED_TRACE(onBody ? "kinematic body" : "free box");
    PhysicsWorld w;
    BodyHandle platform;
    ColliderDef cd;
    cd.center = {0, -0.1f, 0};
    cd.halfExtents = {2, 0.1f, 2};
    if (onBody) {
      BodyDef platformDef;
      platformDef.isKinematic = true;
      platform = w.CreateBody(platformDef);
      cd.body = platform;
    }
    ColliderHandle top = w.CreateCollider(cd);
    Hero hero = AddHero(w, {0, 0, 0});
    w.Step(kStep);
    ASSERT_EQ(Contacts(w, ContactEventKind::Begin).size(), 1u);
    for (int i = 1; i <= 5; ++i) {
      // Rising at 60 units/s, six times its own thickness a step.
      if (onBody)
        w.MovePosition(platform, {0, 1.2f * i, 0});
      else
        w.SetColliderBox(top, {0, 1.2f * i - 0.1f, 0}, cd.halfExtents);
      w.Step(kStep);
      EXPECT_TRUE(w.ContactEvents().empty()) << "stays on it";
    }
    EXPECT_NEAR(w.GetPosition(hero.body).y, 6, 1e-4f);
    EXPECT_NEAR(w.GetBounds(top).Max().y, 6, 1e-5f);
  }
}

TEST(PhysicsBody, SleepingBodyStaysUntilWoken) {
  PhysicsWorld w;
  ColliderHandle ground = AddGround(w);
  Hero hero = AddHero(w, {0, 3, 0});
  w.Sleep(hero.body);
  Steps(w, 10);
  EXPECT_EQ(w.GetPosition(hero.body).y, 3);
  w.SetVelocity(hero.body, Vector3::zero());  // not a change that wakes it
  Steps(w, 2);
  EXPECT_TRUE(w.IsSleeping(hero.body));
  w.AddVelocityChange(hero.body, {0, -1, 0});
  EXPECT_FALSE(w.IsSleeping(hero.body));
  Steps(w, 100);
  EXPECT_NEAR(w.GetPosition(hero.body).y, 0, 1e-4f);

  // Asleep on the ground it keeps its contact while the track slides under it.
  w.Sleep(hero.body);
  for (int i = 0; i < 10; ++i) {
    MoveZ(w, ground, -0.5f);
    w.Step(kStep);
    EXPECT_TRUE(w.ContactEvents().empty());
  }
  EXPECT_TRUE(w.IsSleeping(hero.body));

  // A box driving into it wakes it and pushes it.
  ColliderHandle barrier = AddBox(w, {0, 1.5f, 1.2f}, {1.5f, 1.5f, 0.5f});
  w.Step(kStep);
  MoveZ(w, barrier, -0.5f);
  w.Step(kStep);
  EXPECT_FALSE(w.IsSleeping(hero.body));
  EXPECT_NEAR(w.GetPosition(hero.body).z, -0.3f, 1e-4f);

  w.Sleep(hero.body);
  w.WakeUp(hero.body);
  EXPECT_FALSE(w.IsSleeping(hero.body));
}

TEST(PhysicsBody, InterpolatedPositionBlendsTheLastTwoSteps) {
  PhysicsWorld w;
  BodyDef bd;
  bd.useGravity = false;
  bd.velocity = {0, 0, 10};
  bd.interpolate = true;
  BodyHandle b = w.CreateBody(bd);
  w.Step(kStep);
  EXPECT_NEAR(w.InterpolatedPosition(b, 0).z, 0, 1e-6f);
  EXPECT_NEAR(w.InterpolatedPosition(b, 0.5f).z, 0.1f, 1e-6f);
  EXPECT_NEAR(w.InterpolatedPosition(b, 1).z, 0.2f, 1e-6f);
  // A teleport does not smear across the jump.
  w.SetPosition(b, {5, 0, 0});
  EXPECT_EQ(w.InterpolatedPosition(b, 0.3f), Vector3(5, 0, 0));
  w.SetInterpolate(b, false);
  w.Step(kStep);
  EXPECT_EQ(w.InterpolatedPosition(b, 0), w.GetPosition(b));
}

TEST(PhysicsBody, StaleHandlesAndBadInputChangeNothing) {
  PhysicsWorld w;
  EXPECT_FALSE(w.IsValid(BodyHandle{}));
  EXPECT_FALSE(w.IsValid(ColliderHandle{}));

  Hero hero = AddHero(w, {0, 0, 0});
  BodyHandle oldBody = hero.body;
  ColliderHandle oldCollider = hero.collider;
  ASSERT_TRUE(w.DestroyBody(oldBody));
  EXPECT_FALSE(w.IsValid(oldBody));
  EXPECT_FALSE(w.SetPosition(oldBody, {1, 1, 1}));
  EXPECT_FALSE(w.AddVelocityChange(oldBody, {0, 1, 0}));
  EXPECT_FALSE(w.DestroyBody(oldBody));
  // Its collider stays, free, where it was.
  EXPECT_TRUE(w.IsValid(oldCollider));
  EXPECT_TRUE(w.GetColliderBody(oldCollider).IsNone());
  EXPECT_EQ(w.GetBounds(oldCollider).center, kHeroOffset);

  BodyHandle reused = w.CreateBody(BodyDef{});
  EXPECT_EQ(reused.index, oldBody.index);
  EXPECT_NE(reused, oldBody);
  EXPECT_FALSE(w.IsValid(oldBody));
  EXPECT_TRUE(w.IsValid(reused));

  ASSERT_TRUE(w.DestroyCollider(oldCollider));
  EXPECT_FALSE(w.DestroyCollider(oldCollider));
  EXPECT_FALSE(w.SetColliderEnabled(oldCollider, true));
  EXPECT_FALSE(w.SetColliderBox(oldCollider, {0, 0, 0}, {1, 1, 1}));
  EXPECT_FALSE(w.BoundsContains(oldCollider, {0, 0, 0}));
  EXPECT_EQ(w.GetColliderLayer(oldCollider), -1);
  EXPECT_EQ(w.GetColliderUserData(oldCollider), 0u);

  // Unusable definitions make nothing.
  const int colliders = w.ColliderCount();
  ColliderDef bad;
  bad.layer = 32;
  EXPECT_TRUE(w.CreateCollider(bad).IsNone());
  bad.layer = 0;
  bad.halfExtents = {-1, 1, 1};
  EXPECT_TRUE(w.CreateCollider(bad).IsNone());
  bad.halfExtents = {1, 1, 1};
  bad.center = {NAN, 0, 0};
  EXPECT_TRUE(w.CreateCollider(bad).IsNone());
  bad.center = {};
  bad.body = oldBody;
  EXPECT_TRUE(w.CreateCollider(bad).IsNone());
  EXPECT_EQ(w.ColliderCount(), colliders);
  BodyDef badBody;
  badBody.mass = 0;
  EXPECT_TRUE(w.CreateBody(badBody).IsNone());

  ColliderHandle box = AddBox(w, {0, 0, 0}, {1, 1, 1});
  EXPECT_FALSE(w.SetColliderBox(box, {INFINITY, 0, 0}, {1, 1, 1}));
  EXPECT_FALSE(w.SetColliderLayer(box, -1));
  EXPECT_FALSE(w.SetPosition(reused, {0, NAN, 0}));
  EXPECT_EQ(w.GetBounds(box), (Bounds{{0, 0, 0}, {1, 1, 1}}));
  EXPECT_EQ(w.GetPosition(reused), Vector3::zero());
  // A step of no length (time scale 0) does nothing at all.
  w.SetVelocity(reused, {1, 0, 0});
  w.Step(0);
  w.Step(NAN);
  EXPECT_EQ(w.GetPosition(reused), Vector3::zero());
}

}  // namespace
}  // namespace velmora
