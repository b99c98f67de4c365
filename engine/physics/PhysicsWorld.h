// The box physics server. It knows bodies, colliders and layers by handle and
// nothing of scene objects: the core's Rigidbody and BoxCollider components
// keep a handle each and store their object's handle in the user data, which
// comes back in every event and query result.
//
// A step (Step):
//   1. Kinematic bodies take the place MovePosition gave them.
//   2. Boxes that moved since the last step (free colliders moved by
//      SetColliderBox, kinematic bodies moved by MovePosition) are swept
//      against the moving bodies and push them out of the way. Because the
//      whole move is swept, a thin barrier that would pass through a body
//      between two steps stops at it and pushes it from the front.
//   3. Moving bodies fall under gravity, move by their velocity (guarded
//      against passing through thin boxes) and are pushed out of the solid
//      boxes they went into, losing the velocity into each surface.
//   4. Touching pairs are found and compared with the last step's: the
//      differences become the step's ContactEvents and TriggerEvents.
//
// Every pair needs at least one collider on a body. Solid pairs need one of
// those bodies to be non-kinematic; trigger pairs (either side a trigger) take
// kinematic bodies too. Layers that do not meet never pair.
//
// Memory: Reserve sizes every array; after that a step does not allocate.
// Nothing here throws: bad input returns false or a none handle and changes nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Body.h"
#include "engine/physics/BodyHandle.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/Box.h"
#include "engine/physics/BroadPhase.h"
#include "engine/physics/ColliderData.h"
#include "engine/physics/ColliderHandle.h"
#include "engine/physics/ContactEvent.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/TriggerEvent.h"

namespace velmora {

// How SetColliderBox moves a free collider.
enum class ColliderMove : uint8_t {
  Sweep,     // the move since the last step is swept: nothing is passed through
  Teleport,  // it appears at the new place (a piece laid at the far end of the track)
};

class PhysicsWorld {
 public:
  PhysicsWorld();

  // Sizes the arrays for this many colliders, touching pairs and bodies, so
  // that steps and queries never allocate.
  void Reserve(int maxColliders, int maxPairs, int maxBodies = 16);

  // --- World -----------------------------------------------------------
  bool SetGravity(Vector3 gravity);
  Vector3 GetGravity() const { return gravity_; }

  bool SetLayerCollision(int a, int b, bool collide) { return layers_.SetCollision(a, b, collide); }
  bool GetLayerCollision(int a, int b) const { return layers_.GetCollision(a, b); }
  bool SetLayerName(int layer, std::string_view name) { return layers_.SetName(layer, name); }
  int NameToLayer(std::string_view name) const { return layers_.NameToLayer(name); }
  std::string_view LayerToName(int layer) const { return layers_.Name(layer); }

  // --- Bodies ----------------------------------------------------------
  // None when the definition is unusable (non-finite values, mass not above 0).
  BodyHandle CreateBody(const BodyDef& def);
  // Its colliders stay where they are as free colliders; their pairs end on the next step.
  bool DestroyBody(BodyHandle body);
  bool IsValid(BodyHandle body) const { return GetBody(body) != nullptr; }

  Vector3 GetPosition(BodyHandle body) const;
  // Teleport: no sweep, no interpolation from the old place.
  bool SetPosition(BodyHandle body, Vector3 position);
  // The next step moves the body there: swept against trigger volumes, and
  // for a kinematic body it pushes moving bodies in the way.
  bool MovePosition(BodyHandle body, Vector3 position);
  // Between the last two steps for an interpolated body (alpha 0: the step
  // before, 1: the last one); the position itself otherwise.
  Vector3 InterpolatedPosition(BodyHandle body, float alpha) const;

  Vector3 GetVelocity(BodyHandle body) const;
  // A non-zero velocity wakes the body.
  bool SetVelocity(BodyHandle body, Vector3 velocity);
  // Adds to the velocity at once, whatever the mass, and wakes the body.
  bool AddVelocityChange(BodyHandle body, Vector3 change);

  bool SetKinematic(BodyHandle body, bool isKinematic);
  bool IsKinematic(BodyHandle body) const;
  bool SetUseGravity(BodyHandle body, bool useGravity);
  bool GetUseGravity(BodyHandle body) const;
  bool SetInterpolate(BodyHandle body, bool interpolate);
  bool GetInterpolate(BodyHandle body) const;
  bool SetMass(BodyHandle body, float mass);
  float GetMass(BodyHandle body) const;

  // A sleeping body keeps its contacts but neither falls nor moves until a
  // velocity change, a moving box pushing it or WakeUp. Sleep clears the velocity.
  bool Sleep(BodyHandle body);
  bool WakeUp(BodyHandle body);
  bool IsSleeping(BodyHandle body) const;

  bool SetBodyUserData(BodyHandle body, uint64_t userData);
  uint64_t GetBodyUserData(BodyHandle body) const;

  // --- Colliders -------------------------------------------------------
  // None when the definition is unusable (stale body, layer outside 0..31,
  // negative or non-finite sizes).
  ColliderHandle CreateCollider(const ColliderDef& def);
  // Its pairs end on the next step, with the user data they began with.
  bool DestroyCollider(ColliderHandle collider);
  bool IsValid(ColliderHandle collider) const { return GetCollider(collider) != nullptr; }

  // Places a free collider. A Sweep move is swept from where the last step
  // left it to here (several calls between two steps sweep their sum). On an
  // attached collider it sets the offset from the body instead, unswept.
  bool SetColliderBox(ColliderHandle collider, Vector3 worldCenter, Vector3 halfExtents,
                      ColliderMove move = ColliderMove::Sweep);
  bool SetColliderHalfExtents(ColliderHandle collider, Vector3 halfExtents);
  // Attached colliders only.
  bool SetColliderOffset(ColliderHandle collider, Vector3 offset);
  Vector3 GetColliderOffset(ColliderHandle collider) const;
  // Attaches (or moves) a collider to a body, `offset` from its position.
  bool AttachCollider(ColliderHandle collider, BodyHandle body, Vector3 offset);
  // It stays where it is, as a free collider.
  bool DetachCollider(ColliderHandle collider);
  BodyHandle GetColliderBody(ColliderHandle collider) const;

  // A disabled collider is seen by nothing; its pairs end on the next step.
  // Enabling it places it without a sweep from where it was.
  bool SetColliderEnabled(ColliderHandle collider, bool enabled);
  bool IsColliderEnabled(ColliderHandle collider) const;
  bool SetColliderLayer(ColliderHandle collider, int layer);
  int GetColliderLayer(ColliderHandle collider) const;  // -1 for a stale handle
  bool SetColliderTrigger(ColliderHandle collider, bool isTrigger);
  bool IsColliderTrigger(ColliderHandle collider) const;
  bool SetColliderUserData(ColliderHandle collider, uint64_t userData);
  uint64_t GetColliderUserData(ColliderHandle collider) const;

  // --- Simulation ------------------------------------------------------
  // One fixed step. A dt that is not a positive finite number does nothing
  // (and keeps the last step's events).
  void Step(float dt);

  // Events of the last step, valid until the next. In each list: pairs that
  // began come before pairs that ended (a body walking from one box onto the
  // next meets the new one before it leaves the old), each group ordered by
  // collider index. Pairs ended by disabling or destroying a collider, by a
  // layer change or the like, end on the next step.
  std::span<const ContactEvent> ContactEvents() const { return contactEvents_; }
  std::span<const TriggerEvent> TriggerEvents() const { return triggerEvents_; }

  // --- Queries (no allocation) -----------------------------------------
  // Nearest enabled collider on a layer of the mask that the ray enters
  // within maxDistance. Boxes the ray starts inside are not seen. Triggers
  // only when asked for.
  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask, RaycastHit& out,
               QueryTriggers triggers = QueryTriggers::Ignore) const;
  // Every enabled collider on a layer of the mask whose box comes within the
  // radius of the centre (nearest point at most `radius` away), ordered by z.
  // Writes at most out.size() of them and returns how many it wrote.
  int OverlapSphere(Vector3 center, float radius, uint32_t layerMask, std::span<ColliderHandle> out,
                    QueryTriggers triggers = QueryTriggers::Collide) const;
  // Faces included. A disabled collider, like a stale one, contains nothing
  // and has empty bounds at the origin.
  bool BoundsContains(ColliderHandle collider, Vector3 point) const;
  Bounds GetBounds(ColliderHandle collider) const;

  int BodyCount() const { return bodyCount_; }
  int ColliderCount() const { return colliderCount_; }

 private:
  // A touching pair, as the pair lists hold it. Ordered by the two handles
  // (lower index first) and the kind, so that last step's list and this
  // step's can be merged.
  struct Pair {
    uint64_t lowKey;
    uint64_t highKey;
    bool isTrigger;
    // Contacts: a and b of the event. Triggers: the trigger and the other.
    ColliderHandle first, second;
    uint64_t firstUserData, secondUserData;

    bool operator<(const Pair& o) const {
      if (lowKey != o.lowKey) return lowKey < o.lowKey;
      if (highKey != o.highKey) return highKey < o.highKey;
      return isTrigger < o.isTrigger;
    }
    bool SameAs(const Pair& o) const { return lowKey == o.lowKey && highKey == o.highKey && isTrigger == o.isTrigger; }
  };

  // The face the solver pushed a pair apart on this step, so that the Begin
  // event reports that face even where the final boxes touch on two.
  struct Hit {
    uint32_t moving;  // collider of the body that was pushed
    uint32_t other;
    int axis;
    int side;  // of `other` that `moving` was pushed to
  };

  Body* GetBody(BodyHandle h);
  const Body* GetBody(BodyHandle h) const;
  ColliderData* GetCollider(ColliderHandle h);
  const ColliderData* GetCollider(ColliderHandle h) const;
  ColliderHandle HandleOf(uint32_t collider) const { return {collider, colliders_[collider].generation}; }

  Box BoxOf(const ColliderData& c) const { return {c.center, c.halfExtents}; }
  // Where a collider was when the step began: the start of its sweep.
  Box StartBoxOf(const ColliderData& c) const;
  bool IsMovingBody(int32_t body) const { return body >= 0 && !bodies_[size_t(body)].isKinematic; }
  void PlaceColliders(Body& body);
  void MoveBody(Body& body, Vector3 delta);
  void LinkCollider(uint32_t collider, uint32_t body);
  void UnlinkCollider(uint32_t collider);
  void SyncBroadPhase() const;

  // Step stages.
  void PushByMovingBoxes();
  void PushByMovingBox(Body& body, uint32_t collider, uint32_t mover);
  void IntegrateAndResolve(float dt);
  void GatherSolidCandidates(uint32_t body, Vector3 motion);
  bool ResolvePair(Body& body, uint32_t collider, uint32_t other, Vector3 moved);
  void FindPairs();
  void TestPair(uint32_t attached, uint32_t other);
  void EmitEvents();
  void RecordHit(uint32_t moving, uint32_t other, int axis, int side);

  std::vector<Body> bodies_;
  std::vector<ColliderData> colliders_;
  int32_t freeBody_ = -1;
  int32_t freeCollider_ = -1;
  int bodyCount_ = 0;
  int colliderCount_ = 0;

  std::vector<uint32_t> attached_;  // every live collider that sits on a body
  std::vector<uint32_t> moved_;     // free colliders moved (swept) since the last step
  float maxSweepZ_ = 0;             // largest z move among them, widens broad-phase queries

  // Queries are const but may find the broad phase out of date after boxes
  // moved; bringing it up to date changes nothing anyone can observe.
  mutable BroadPhase broadPhase_;

  LayerMatrix layers_;
  Vector3 gravity_{0, -9.81f, 0};

  std::vector<Pair> pairs_;      // touching at the end of the last step
  std::vector<Pair> nextPairs_;  // being found in this step
  std::vector<Hit> hits_;
  std::vector<uint32_t> candidates_;
  std::vector<ContactEvent> contactEvents_;
  std::vector<TriggerEvent> triggerEvents_;
};

}  // namespace velmora
