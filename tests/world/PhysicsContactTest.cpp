// Solid contacts: resting, where contacts are reported, which face is chosen,
// and that nothing passes through the hero between two steps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "tests/world/PhysicsTestSupport.h"

namespace velmora {
namespace {

using namespace physics_test;

TEST(PhysicsContact, FallingBodyRestsWithOneContactUntilItJumpsOff) {
  PhysicsWorld w;
  ColliderHandle ground = AddGround(w);
  Hero hero = AddHero(w, {0, 2, 0});

  int begins = 0, ends = 0;
  auto count = [&] {
    for (const ContactEvent& e : w.ContactEvents()) {
      (e.kind == ContactEventKind::Begin ? begins : ends)++;
      EXPECT_EQ(e.a, hero.collider);
      EXPECT_EQ(e.b, ground);
      EXPECT_EQ(e.userDataB, 100u);
    }
  };
  for (int i = 0; i < 100; ++i) {
    w.Step(kStep);
    count();
  }
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 0);
  EXPECT_NEAR(w.GetPosition(hero.body).y, 0, 1e-4f);
  EXPECT_FLOAT_EQ(w.GetVelocity(hero.body).y, 0);

  // Standing while the track slides underneath, and after a push down onto
  // it (the hero's push-down force), changes nothing.
  for (int i = 0; i < 60; ++i) {
    MoveZ(w, ground, -0.5f);
    if (i % 10 == 0) w.AddVelocityChange(hero.body, {0, -21, 0});
    w.Step(kStep);
    count();
  }
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 0);
  EXPECT_NEAR(w.GetPosition(hero.body).y, 0, 1e-4f);
  EXPECT_EQ(w.GetPosition(hero.body).z, 0);

  w.AddVelocityChange(hero.body, {0, 6, 0});
  w.Step(kStep);
  count();
  EXPECT_EQ(ends, 1);
  Steps(w, 10);  // still rising
  count();
  EXPECT_EQ(begins, 1);
  for (int i = 0; i < 100; ++i) {
    w.Step(kStep);
    count();
  }
  EXPECT_EQ(begins, 2) << "lands again";
  EXPECT_EQ(ends, 1);
}

// Ground pieces laid end to end slide under a standing hero at top speed and
// the lowest frame rate, with the push-down force now and then. Each new piece
// must lift the hero onto it, never push it back along the track, and the
// hero must never be without ground.
TEST(PhysicsContact, RowOfPiecesSlidesUnderStandingBodyWithoutPushingIt) {
  // Short pieces and long ones (which the broad phase keeps apart, in another order).
  for (float length : {10.0f, 24.0f}) {
    SCOPED_TRACE(testing::Message() << "pieces " << length << " long");
    PhysicsWorld w;
    std::vector<ColliderHandle> pieces;
    const int count = 8;
    for (int i = 0; i < count; ++i) {
      pieces.push_back(AddBox(w, {0, -0.5f, -length + length * i}, {5, 0.5f, length / 2}, 0, false, 200 + i));
    }
    Hero hero = AddHero(w, {0, 0, 0});
    std::set<uint64_t> under;
    for (int step = 0; step < 200; ++step) {
      for (ColliderHandle p : pieces) {
        Bounds b = w.GetBounds(p);
        Vector3 next = b.center + Vector3{0, 0, -4};
        if (next.z < -1.5f * length) {
          // Laid again at the far end of the row.
          w.SetColliderBox(p, next + Vector3{0, 0, length * count}, b.extents, ColliderMove::Teleport);
        } else {
          w.SetColliderBox(p, next, b.extents);
        }
      }
      if (step % 7 == 3) w.AddVelocityChange(hero.body, {0, -21, 0});
      w.Step(kSlowStep);

      bool sawEnd = false;
      for (const ContactEvent& e : w.ContactEvents()) {
        if (e.kind == ContactEventKind::Begin) {
          EXPECT_FALSE(sawEnd) << "the new piece is met before the old one is left";
          ASSERT_EQ(e.pointCount, 1);
          EXPECT_LT(LocalIn(w, hero.collider, e.points[0]).y, -0.4f) << "step " << step;
          under.insert(e.userDataB);
        } else {
          sawEnd = true;
          under.erase(e.userDataB);
        }
      }
      ASSERT_FALSE(under.empty()) << "step " << step;
      ASSERT_EQ(w.GetPosition(hero.body).z, 0) << "step " << step;
      ASSERT_NEAR(w.GetPosition(hero.body).y, 0, 1e-4f) << "step " << step;
    }
  }
}

// Where the contact point lies, read in the hero collider's own space as the
// hero's contact classification reads it: landings below it, side hits beside
// it, front hits ahead of it, a bumped head above it.
TEST(PhysicsContact, ContactPointLiesOnTheFaceThatWasHit) {
  struct Case {
    std::string name;
    std::function<void(PhysicsWorld&, const Hero&, ColliderHandle&)> setUp;
    std::function<void(PhysicsWorld&, const Hero&, ColliderHandle)> beforeStep;
    Vector3 normal;                      // from the obstacle towards the hero
    std::function<bool(Vector3)> where;  // local point
  };
  const Case cases[] = {
      {"landing",
       [](PhysicsWorld& w, const Hero& h, ColliderHandle& o) {
         o = AddGround(w);
         w.SetPosition(h.body, {0, 1.5f, 0});
       },
       nullptr,
       {0, 1, 0},
       [](Vector3 v) { return v.y < -0.4f && std::fabs(v.x) < 0.05f; }},
      {"side hit while changing lane",
       [](PhysicsWorld& w, const Hero&, ColliderHandle& o) {
         AddGround(w);
         o = AddBox(w, {2.5f, 2, 0}, {1, 2, 5});
       },
       [](PhysicsWorld& w, const Hero& h, ColliderHandle o) {
         Vector3 p = w.GetPosition(h.body);
         w.SetPosition(h.body, {p.x + 0.3f, p.y, 0});
         MoveZ(w, o, -0.5f);
       },
       {-1, 0, 0},
       [](Vector3 v) { return v.x > 0.05f && v.y > -0.4f; }},
      {"front hit by an oncoming barrier",
       [](PhysicsWorld& w, const Hero&, ColliderHandle& o) {
         AddGround(w);
         o = AddBox(w, {0, 1.5f, 3}, {1.5f, 1.5f, 0.5f});
       },
       [](PhysicsWorld& w, const Hero&, ColliderHandle o) { MoveZ(w, o, -0.5f); },
       {0, 0, -1},
       [](Vector3 v) { return v.z > 0.4f && std::fabs(v.x) <= 0.05f && v.y > -0.4f; }},
      {"head bumped while rising",
       [](PhysicsWorld& w, const Hero& h, ColliderHandle& o) {
         o = AddBox(w, {0, 3, 0}, {2, 0.5f, 2});
         w.SetUseGravity(h.body, false);
       },
       [](PhysicsWorld& w, const Hero& h, ColliderHandle) {
         Vector3 p = w.GetPosition(h.body);
         w.SetPosition(h.body, {p.x, p.y + 0.15f, 0});
       },
       {0, -1, 0},
       [](Vector3 v) { return v.y > 0.4f && std::fabs(v.x) < 0.05f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    Hero hero = AddHero(w, {0, 0, 0});
    ColliderHandle obstacle;
    c.setUp(w, hero, obstacle);
    const ContactEvent* found = nullptr;
    for (int i = 0; i < 60 && !found; ++i) {
      if (c.beforeStep) c.beforeStep(w, hero, obstacle);
      w.Step(kStep);
      for (const ContactEvent& e : w.ContactEvents())
        if (e.kind == ContactEventKind::Begin && e.b == obstacle) found = &e;
    }
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->pointCount, 1);
    EXPECT_EQ(found->normal, c.normal);
    Vector3 v = LocalIn(w, hero.collider, found->points[0]);
    EXPECT_TRUE(c.where(v)) << "local point " << v.x << ", " << v.y << ", " << v.z;
  }
}

// A body found inside a box (placed there, nothing moved) leaves by the face
// it is least deep behind.
TEST(PhysicsContact, BodyPlacedInsideABoxLeavesByTheLeastPenetratedFace) {
  struct Case {
    Vector3 center;  // of the body's unit box, against a box of half size 1 at the origin
    Vector3 normal;
  };
  const Case cases[] = {
      {{1.3f, 0, 0}, {1, 0, 0}},         {{-1.2f, 0.3f, 0}, {-1, 0, 0}},    {{0, -1.2f, 0.3f}, {0, -1, 0}},
      {{0.2f, 1.35f, -0.1f}, {0, 1, 0}}, {{0.2f, 0.1f, -1.4f}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    PhysicsWorld w;
    ColliderHandle box = AddBox(w, {0, 0, 0}, {1, 1, 1});
    BodyDef bd;
    bd.position = c.center;
    bd.useGravity = false;
    BodyHandle body = w.CreateBody(bd);
    ColliderDef cd;
    cd.body = body;
    ColliderHandle col = w.CreateCollider(cd);
    w.Step(kStep);
    auto begins = Contacts(w, ContactEventKind::Begin);
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_EQ(begins[0].normal, c.normal) << c.center.x << ", " << c.center.y << ", " << c.center.z;
    // Pushed out to touch that face, and moved along no other axis.
    int axis = c.normal.x != 0 ? 0 : (c.normal.y != 0 ? 1 : 2);
    Vector3 p = w.GetPosition(body);
    EXPECT_NEAR(p[axis], c.normal[axis] * 1.5f, 1e-5f);
    for (int i = 0; i < 3; ++i) {
      if (i != axis) {
        EXPECT_EQ(p[i], c.center[i]);
      }
    }
    (void)box;
    (void)col;
  }
}

// The track at top speed and the lowest frame rate moves a box 4 units a
// step; a 0.2-thick barrier must still stop at the hero and push it from the
// front, whether it ends the step inside the hero, beyond its centre or
// clean through it.
TEST(PhysicsContact, ThinFastBarrierCannotPassThroughTheBody) {
  struct Case {
    float startZ;
    float move;
    float dt;
  };
  const Case cases[] = {
      {2.0f, -4.0f, kSlowStep},  // clean through between two steps
      {2.9f, -4.0f, kSlowStep},  // from far ahead to just behind the hero
      {1.0f, -1.0f, kSlowStep},  // ends the step at the hero's centre
      {1.0f, -1.3f, kStep},      // ends beyond the centre
      {0.65f, -0.4f, kStep},     // ends just inside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.startZ << " move " << c.move);
    PhysicsWorld w;
    AddGround(w);
    Hero hero = AddHero(w, {0, 0, 0});
    Steps(w, 3);
    ColliderHandle barrier = AddBox(w, {0, 1.5f, c.startZ}, {1.5f, 1.5f, 0.1f}, 0, false, 7);
    w.Step(c.dt);
    ASSERT_TRUE(Contacts(w, ContactEventKind::Begin).empty());

    MoveZ(w, barrier, c.move);
    w.Step(c.dt);
    auto begins = Contacts(w, ContactEventKind::Begin);
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_EQ(begins[0].b, barrier);
    EXPECT_EQ(begins[0].normal, Vector3(0, 0, -1));
    Vector3 v = LocalIn(w, hero.collider, begins[0].points[0]);
    EXPECT_NEAR(v.z, 0.5f, 1e-4f);
    EXPECT_LE(std::fabs(v.x), 0.05f);
    EXPECT_GT(v.y, -0.4f);
    // The body went on ahead of the barrier's near face, still standing.
    EXPECT_NEAR(w.GetBounds(hero.collider).Max().z, w.GetBounds(barrier).Min().z, 1e-4f);
    EXPECT_NEAR(w.GetPosition(hero.body).y, 0, 1e-3f);
    EXPECT_EQ(w.GetVelocity(hero.body).z, 0);
  }
}

TEST(PhysicsContact, FastFallingBodyLandsOnAThinPlatform) {
  PhysicsWorld w;
  ColliderHandle platform = AddBox(w, {0, -0.1f, 0}, {2, 0.1f, 2});
  Hero hero = AddHero(w, {0, 3, 0});
  w.SetVelocity(hero.body, {0, -120, 0});
  w.Step(kSlowStep);
  auto begins = Contacts(w, ContactEventKind::Begin);
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_EQ(begins[0].b, platform);
  EXPECT_EQ(begins[0].normal, Vector3(0, 1, 0));
  EXPECT_NEAR(w.GetPosition(hero.body).y, 0, 1e-4f);
  EXPECT_EQ(w.GetVelocity(hero.body).y, 0);
}

TEST(PhysicsContact, MovingBodiesShareThePushByMass) {
  PhysicsWorld w;
  BodyDef bd;
  bd.useGravity = false;
  bd.position = {-1, 0, 0};
  bd.velocity = {10, 0, 0};
  BodyHandle light = w.CreateBody(bd);
  bd.position = {1, 0, 0};
  bd.velocity = {-10, 0, 0};
  bd.mass = 3;
  BodyHandle heavy = w.CreateBody(bd);
  ColliderDef cd;
  cd.body = light;
  ColliderHandle a = w.CreateCollider(cd);
  cd.body = heavy;
  ColliderHandle b = w.CreateCollider(cd);
  Steps(w, 10);
  // Closing at 20 units/s: inelastic, momentum kept: (1 * 10 + 3 * -10) / 4.
  EXPECT_FLOAT_EQ(w.GetVelocity(light).x, -5);
  EXPECT_FLOAT_EQ(w.GetVelocity(heavy).x, -5);
  EXPECT_NEAR(w.GetBounds(a).Max().x, w.GetBounds(b).Min().x, 1e-4f);
}

TEST(PhysicsContact, DisablingOrDestroyingAColliderInContactEndsItOnTheNextStep) {
  PhysicsWorld w;
  ColliderHandle ground = AddGround(w);
  Hero hero = AddHero(w, {0, 0, 0});
  w.Step(kStep);
  ASSERT_EQ(Contacts(w, ContactEventKind::Begin).size(), 1u);

  // Off and on again between two steps: the contact simply goes on.
  w.SetColliderEnabled(ground, false);
  w.SetColliderEnabled(ground, true);
  w.Step(kStep);
  EXPECT_TRUE(w.ContactEvents().empty());

  w.SetColliderEnabled(ground, false);
  EXPECT_TRUE(w.ContactEvents().empty()) << "the last step's events stay as they were";
  w.Step(kStep);
  auto ends = Contacts(w, ContactEventKind::End);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].b, ground);
  EXPECT_EQ(ends[0].userDataB, 100u);
  EXPECT_LT(w.GetPosition(hero.body).y, 0) << "nothing to stand on";

  w.SetPosition(hero.body, {0, 0, 0});
  w.SetColliderEnabled(ground, true);
  w.Step(kStep);
  ASSERT_EQ(Contacts(w, ContactEventKind::Begin).size(), 1u);

  ASSERT_TRUE(w.DestroyCollider(ground));
  ColliderHandle reuse = AddBox(w, {50, 0, 0}, {1, 1, 1}, 0, false, 555);
  EXPECT_EQ(reuse.index, ground.index);
  w.Step(kStep);
  ends = Contacts(w, ContactEventKind::End);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].b, ground) << "the handle it began with, now stale";
  EXPECT_FALSE(w.IsValid(ends[0].b));
  EXPECT_EQ(ends[0].userDataB, 100u);
}

}  // namespace
}  // namespace velmora
