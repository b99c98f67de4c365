// Small scene builders for the physics tests: a ground, a hero-sized body and
// boxes, plus ways to read the events the way the game reads them.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace velmora::physics_test {

inline constexpr float kStep = 0.02f;          // the game's fixed step
inline constexpr float kSlowStep = 1.0f / 30;  // lowest frame rate, one step per frame
inline constexpr Vector3 kHeroHalf{0.5f, 1.0f, 0.5f};
inline constexpr Vector3 kHeroOffset{0, 1, 0};  // body position at the feet

inline ColliderHandle AddBox(PhysicsWorld& w, Vector3 center, Vector3 half, int layer = 0, bool trigger = false,
                             uint64_t userData = 0) {
  ColliderDef d;
  d.center = center;
  d.halfExtents = half;
  d.layer = layer;
  d.isTrigger = trigger;
  d.userData = userData;
  ColliderHandle h = w.CreateCollider(d);
  EXPECT_FALSE(h.IsNone());
  return h;
}

// A ground slab whose top face is at y = 0.
inline ColliderHandle AddGround(PhysicsWorld& w, float centerZ = 0, float halfZ = 50, int layer = 0,
                                uint64_t userData = 100) {
  return AddBox(w, {0, -0.5f, centerZ}, {5, 0.5f, halfZ}, layer, false, userData);
}

struct Hero {
  BodyHandle body;
  ColliderHandle collider;
};

inline Hero AddHero(PhysicsWorld& w, Vector3 feet, bool kinematic = false, bool gravity = true, int layer = 0) {
  BodyDef bd;
  bd.position = feet;
  bd.isKinematic = kinematic;
  bd.useGravity = gravity;
  bd.userData = 1;
  Hero h;
  h.body = w.CreateBody(bd);
  ColliderDef cd;
  cd.body = h.body;
  cd.center = kHeroOffset;
  cd.halfExtents = kHeroHalf;
  cd.layer = layer;
  cd.userData = 1;
  h.collider = w.CreateCollider(cd);
  EXPECT_FALSE(h.collider.IsNone());
  return h;
}

// A world point in the collider's own space, as the hero reads contact
// points: a box of size 1 centred on the origin, so a point on its bottom
// face has y = -0.5.
inline Vector3 LocalIn(const PhysicsWorld& w, ColliderHandle c, Vector3 p) {
  Bounds b = w.GetBounds(c);
  Vector3 size = b.Size();
  return {(p.x - b.center.x) / size.x, (p.y - b.center.y) / size.y, (p.z - b.center.z) / size.z};
}

inline std::vector<ContactEvent> Contacts(const PhysicsWorld& w, ContactEventKind kind) {
  std::vector<ContactEvent> out;
  for (const ContactEvent& e : w.ContactEvents())
    if (e.kind == kind) out.push_back(e);
  return out;
}

inline int CountTriggers(const PhysicsWorld& w, TriggerEventKind kind) {
  int n = 0;
  for (const TriggerEvent& e : w.TriggerEvents()) n += e.kind == kind;
  return n;
}

inline void Steps(PhysicsWorld& w, int n, float dt = kStep) {
  for (int i = 0; i < n; ++i) w.Step(dt);
}

// Moves a free box along z by dz, swept, as the track does every frame.
inline void MoveZ(PhysicsWorld& w, ColliderHandle c, float dz) {
  Bounds b = w.GetBounds(c);
  w.SetColliderBox(c, b.center + Vector3{0, 0, dz}, b.extents);
}

}  // namespace velmora::physics_test
