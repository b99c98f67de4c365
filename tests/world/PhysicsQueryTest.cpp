// Rays, sphere overlaps, bounds and the layer matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/physics/Box.h"
#include "tests/world/PhysicsTestSupport.h"

namespace velmora {
namespace {

using namespace physics_test;

constexpr uint32_t kAll = 0xffffffffu;

TEST(PhysicsQuery, RayFindsTheNearestBoxAhead) {
  PhysicsWorld w;
  ColliderHandle ground = AddGround(w);                                  // top at y = 0
  ColliderHandle block = AddBox(w, {0, 1, 10}, {1, 1, 1}, 0, false, 5);  // y 0..2, z 9..11
  AddBox(w, {0, 1, 20}, {1, 1, 1});
  ColliderHandle coin = AddBox(w, {0, 1, 5}, {0.25f, 0.25f, 0.25f}, 0, true);

  RaycastHit hit;
  ASSERT_TRUE(w.Raycast({0, 1, 0}, {0, 0, 2}, 100, kAll, hit));  // direction need not be unit
  EXPECT_EQ(hit.collider, block);
  EXPECT_EQ(hit.userData, 5u);
  EXPECT_FLOAT_EQ(hit.distance, 9);
  EXPECT_EQ(hit.point, Vector3(0, 1, 9));
  EXPECT_EQ(hit.normal, Vector3(0, 0, -1));

  EXPECT_FALSE(w.Raycast({0, 1, 0}, {0, 0, 1}, 8.9f, kAll, hit)) << "beyond maxDistance";
  ASSERT_TRUE(w.Raycast({0, 1, 0}, {0, 0, 1}, 100, kAll, hit, QueryTriggers::Collide));
  EXPECT_EQ(hit.collider, coin) << "triggers only when asked for";
  ASSERT_TRUE(w.Raycast({3, 5, 3}, {0, -1, 0}, INFINITY, kAll, hit));
  EXPECT_EQ(hit.collider, ground);
  EXPECT_FLOAT_EQ(hit.distance, 5);
  EXPECT_EQ(hit.normal, Vector3(0, 1, 0));

  EXPECT_FALSE(w.Raycast({0, 1, 0}, {0, 0, 0}, 100, kAll, hit));
  EXPECT_FALSE(w.Raycast({0, 1, 0}, {0, 0, 1}, NAN, kAll, hit));
}

// A ray does not see a box it starts inside; it sees what lies ahead. The
// hero's down ray starts inside its own box, and the ground search steps
// down from 0.1 below each surface it hits to reach the next one.
TEST(PhysicsQuery, RayStartingInsideABoxLooksPastIt) {
  PhysicsWorld w;
  ColliderHandle ground = AddGround(w);
  ColliderHandle roof = AddBox(w, {0, 4, 0}, {2, 0.5f, 2});  // y 3.5..4.5
  Hero hero = AddHero(w, {0, 0, 0});

  struct Case {
    Vector3 origin;
    Vector3 direction;
    bool hits;
    ColliderHandle expected;
    float distance;
  };
  const Case cases[] = {
      {{0, 1, 0}, {0, -1, 0}, true, ground, 1},         // inside the hero: the ground
      {{0, 1, 0}, {0, 1, 0}, true, roof, 2.5f},         // inside the hero: the roof
      {{0, 4, 0}, {0, -1, 0}, true, hero.collider, 2},  // inside the roof: the hero's head
      {{0, 4.4f, 0}, {0, 1, 0}, false, {}, 0},          // inside the roof, nothing above
      {{0, 4.5f, 0}, {0, -1, 0}, true, roof, 0},        // on its top face, looking in
      {{0, 4.5f, 0}, {0, 1, 0}, false, {}, 0},          // on its top face, looking out
      {{3, -0.1f, 0}, {0, -1, 0}, false, {}, 0},        // 0.1 into the ground, nothing below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "origin y " << c.origin.y << " dir y " << c.direction.y);
    RaycastHit hit;
    ASSERT_EQ(w.Raycast(c.origin, c.direction, 100, kAll, hit), c.hits);
    if (!c.hits) continue;
    EXPECT_EQ(hit.collider, c.expected);
    EXPECT_FLOAT_EQ(hit.distance, c.distance);
  }
}

TEST(PhysicsQuery, OverlapSphereFindsEveryBoxWithinTheRadius) {
  PhysicsWorld w;
  ColliderHandle near = AddBox(w, {0, 0, 3}, {1, 1, 1});  // nearest point 2 away
  ColliderHandle edge = AddBox(w, {0, 6, 0}, {1, 1, 1});  // nearest point exactly 5 away
  AddBox(w, {4, 4, 4}, {0.5f, 0.5f, 0.5f});               // nearest point about 6.1 away
  ColliderHandle coin = AddBox(w, {0, 0, -4}, {0.25f, 0.25f, 0.25f}, 0, true);
  ColliderHandle off = AddBox(w, {0, 0, 0}, {1, 1, 1});
  w.SetColliderEnabled(off, false);
  Hero hero = AddHero(w, {0, -3, 0});  // its box reaches y = -1

  std::vector<ColliderHandle> buf(16);
  int n = w.OverlapSphere({0, 0, 0}, 5, kAll, buf);
  std::vector<ColliderHandle> found(buf.begin(), buf.begin() + n);
  auto has = [&](ColliderHandle h) { return std::find(found.begin(), found.end(), h) != found.end(); };
  EXPECT_EQ(n, 4);
  EXPECT_TRUE(has(near));
  EXPECT_TRUE(has(edge));
  EXPECT_TRUE(has(coin)) << "triggers are found: the magnet looks for coins";
  EXPECT_TRUE(has(hero.collider));

  EXPECT_EQ(w.OverlapSphere({0, 0, 0}, 5, kAll, buf, QueryTriggers::Ignore), 3);
  std::vector<ColliderHandle> small(2);
  EXPECT_EQ(w.OverlapSphere({0, 0, 0}, 5, kAll, small), 2) << "never writes past the buffer";

  EXPECT_FALSE(w.BoundsContains(off, {0, 0, 0})) << "a disabled box contains nothing";
  EXPECT_EQ(w.GetBounds(off), Bounds{});
  EXPECT_TRUE(w.BoundsContains(near, {1, 1, 4})) << "faces included";
  EXPECT_FALSE(w.BoundsContains(near, {1, 1, 4.01f}));
}

TEST(PhysicsQuery, LayerMatrixFiltersContactsAndMasksFilterQueries) {
  PhysicsWorld w;
  const int hero = 8, terrain = 9, barrier = 10;
  w.SetLayerName(hero, "VAV-Hero");
  w.SetLayerName(terrain, "VAV-Terrain");
  w.SetLayerName(barrier, "VAV-Barrier");
  EXPECT_EQ(w.NameToLayer("VAV-Terrain"), terrain);
  EXPECT_EQ(w.NameToLayer("Default"), 0);
  EXPECT_EQ(w.NameToLayer("nothing"), -1);
  EXPECT_EQ(w.LayerToName(hero), "VAV-Hero");
  EXPECT_TRUE(w.GetLayerCollision(hero, terrain)) << "all layers meet by default";

  ColliderHandle ground = AddGround(w, 0, 50, terrain);
  ColliderHandle floorBelow = AddBox(w, {0, -10.5f, 0}, {5, 0.5f, 50}, barrier);
  ColliderHandle coin = AddBox(w, {0, 1, 0}, {0.25f, 0.25f, 0.25f}, terrain, true);
  ASSERT_TRUE(w.SetLayerCollision(terrain, hero, false));
  EXPECT_FALSE(w.GetLayerCollision(hero, terrain));
  EXPECT_FALSE(w.SetLayerCollision(hero, 32, false));

  Hero h = AddHero(w, {0, 0.5f, 0}, false, true, hero);
  Steps(w, 100);
  // Through the ground and its coin without a word, onto the floor below.
  EXPECT_NEAR(w.GetPosition(h.body).y, -10, 1e-4f);
  EXPECT_EQ(w.TriggerEvents().size(), 0u);

  RaycastHit hit;
  const uint32_t onlyBarrier = 1u << barrier;
  ASSERT_TRUE(w.Raycast({0, 5, 3}, {0, -1, 0}, 100, kAll, hit));
  EXPECT_EQ(hit.collider, ground);
  ASSERT_TRUE(w.Raycast({0, 5, 3}, {0, -1, 0}, 100, onlyBarrier, hit));
  EXPECT_EQ(hit.collider, floorBelow);
  std::vector<ColliderHandle> buf(8);
  EXPECT_EQ(w.OverlapSphere({0, 1, 0}, 1, 1u << terrain, buf), 2);  // ground and coin
  EXPECT_TRUE(buf[0] == coin || buf[1] == coin);
  EXPECT_EQ(w.OverlapSphere({0, 1, 0}, 1, onlyBarrier, buf), 0);
}

// The broad phase against a plain search over every box, while boxes move,
// jump to the far end, grow past the long-box length, switch off and on,
// and come and go.
TEST(PhysicsQuery, BroadPhaseAgreesWithSearchingEveryBox) {
  PhysicsWorld w;
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> z(-50, 250), xy(-6, 6), size(0.1f, 3), uni(0, 1);
  std::vector<ColliderHandle> boxes;
  auto randomHalf = [&] {
    // One in ten is long (ground, walls).
    return Vector3{size(rng), size(rng), uni(rng) < 0.1f ? 8 + 20 * uni(rng) : size(rng)};
  };
  for (int i = 0; i < 400; ++i)
    boxes.push_back(AddBox(w, {xy(rng), xy(rng), z(rng)}, randomHalf(), 0, uni(rng) < 0.3f));
  Hero hero = AddHero(w, {0, 0, 0}, true);

  for (int round = 0; round < 60; ++round) {
    for (ColliderHandle& b : boxes) {
      float r = uni(rng);
      if (!w.IsColliderEnabled(b)) {
        if (r < 0.2f) w.SetColliderEnabled(b, true);
        continue;
      }
      Bounds bd = w.GetBounds(b);
      if (r < 0.6f) {
        w.SetColliderBox(b, bd.center + Vector3{0, 0, -3}, bd.extents);
      } else if (r < 0.7f) {
        w.SetColliderBox(b, {bd.center.x, bd.center.y, z(rng)}, bd.extents, ColliderMove::Teleport);
      } else if (r < 0.75f) {
        w.SetColliderBox(b, bd.center, randomHalf());
      } else if (r < 0.8f) {
        w.SetColliderEnabled(b, false);
      } else if (r < 0.82f) {
        w.DestroyCollider(b);
        b = AddBox(w, {xy(rng), xy(rng), z(rng)}, randomHalf());
      }
    }
    if (round % 2 == 0) w.Step(kStep);  // queries both right after moves and after a step

    for (int q = 0; q < 10; ++q) {
      Vector3 c{xy(rng), xy(rng), z(rng)};
      float radius = 0.5f + 6 * uni(rng);
      std::vector<ColliderHandle> buf(512);
      int n = w.OverlapSphere(c, radius, kAll, buf);
      std::vector<uint64_t> got, want;
      for (int i = 0; i < n; ++i) got.push_back(buf[size_t(i)].Key());
      for (ColliderHandle b : boxes) {
        if (!w.IsColliderEnabled(b)) continue;
        Bounds bd = w.GetBounds(b);
        if (DistanceSquared({bd.center, bd.extents}, c) <= radius * radius) want.push_back(b.Key());
      }
      Bounds hb = w.GetBounds(hero.collider);
      if (DistanceSquared({hb.center, hb.extents}, c) <= radius * radius) want.push_back(hero.collider.Key());
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      ASSERT_EQ(got, want) << "round " << round;

      Vector3 dir{xy(rng), xy(rng), xy(rng)};
      RaycastHit hit;
      bool any = w.Raycast(c, dir, 300, kAll, hit, QueryTriggers::Collide);
      float best = INFINITY;
      Vector3 unit = dir.Normalized();
      for (ColliderHandle b : boxes) {
        if (!w.IsColliderEnabled(b)) continue;
        Bounds bd = w.GetBounds(b);
        float t;
        Vector3 n2;
        if (RayBox(c, unit, 300, {bd.center, bd.extents}, t, n2)) best = std::min(best, t);
      }
      float t;
      Vector3 n2;
      if (RayBox(c, unit, 300, {hb.center, hb.extents}, t, n2)) best = std::min(best, t);
      ASSERT_EQ(any, best != INFINITY) << "round " << round;
      if (any) {
        ASSERT_FLOAT_EQ(hit.distance, best);
      }
    }
  }
}

}  // namespace
}  // namespace velmora
