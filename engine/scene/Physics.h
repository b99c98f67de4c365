// The scene side of the physics world: keeps the world's boxes in step
// with the objects' transforms, runs the step in the engine's fixed step and
// sends the contact and trigger callbacks; and the queries components use.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace velmora {

class Collider;
class GameObject;
class PhysicsWorld;
class Rigidbody;

struct ContactPoint {
  Vector3 point;
  Vector3 normal;
};

// What a component learns of a solid contact.
struct Collision {
  GameObject* gameObject = nullptr;  // the other object
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other's body, if any
  std::span<const ContactPoint> contacts;
  int contactCount() const { return int(contacts.size()); }
};

struct RaycastHitInfo {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  GameObject* gameObject() const;
};

class Physics {
 public:
  // Makes the world and hooks the step into the engine's fixed step.
  static void Init();
  static PhysicsWorld& World();

  static constexpr uint32_t kAllLayers = 0xffffffffu;
  // Nearest solid collider along the ray (triggers are not hit).
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHitInfo& hit, float maxDistance = 1e6f,
                      uint32_t layerMask = kAllLayers);
  // Every enabled collider (triggers included) within radius of the centre.
  // Returns the number found; the list is reused between calls.
  static const std::vector<Collider*>& OverlapSphere(Vector3 center, float radius, uint32_t layerMask = kAllLayers);

  // The step the engine calls: sync, simulate, write back, call back.
  static void FixedStep(float dt);

  // Registration of components with the world (by BoxCollider and Rigidbody).
  static void Register(Collider* c);
  static void Unregister(Collider* c);
  static void Register(Rigidbody* b);
  static void Unregister(Rigidbody* b);
  // The body a collider moves with (its own object's or the nearest
  // parent's), kept until bodies come or go or the tree around colliders
  // and bodies changes shape.
  static Rigidbody* BodyOf(const Collider* c);
};

}  // namespace velmora
