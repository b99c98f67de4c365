/*
 * Moves bodies made of axis-aligned boxes, pushes them out of one another and reports which pairs
 * of boxes began or stopped touching. Bodies and colliders live in slot arrays with free lists,
 * and callers reach them through handles whose generation must match. Attached colliders follow
 * their body and are found through attached_; free ones are found by z range through the broad
 * phase, which is synced before it is queried. Step applies kinematic targets, lets moving boxes
 * push bodies, integrates and resolves, then compares this step's sorted pairs with the last
 * step's to make events.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsConstants.h"

namespace velmora {
namespace {

// Setters turn away infinities and NaN with this, because one such value would spread through the
// sums and comparisons of a step.
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Zero is allowed, so a box may be flat or a single point.
bool ValidHalfExtents(Vector3 h) { return Finite(h) && h.x >= 0 && h.y >= 0 && h.z >= 0; }

// Boxes overlap only if they do so on all three axes; a negative `beyond` lets a gap of that size
// count as well.
bool Overlapping(Vector3 overlap, float beyond) {
  return overlap.x > beyond && overlap.y > beyond && overlap.z > beyond;
}

Vector3 AlongAxis(int axis, float length) {
  Vector3 v;
  v[axis] = length;
  return v;
}

// Skips 0 when the counter wraps, since generation 0 marks an empty handle: 0xffffffff is followed
// by 1.
uint32_t NextGeneration(uint32_t generation) { return generation + 1 == 0 ? 1 : generation + 1; }

// A pushed body keeps its velocity along the face but loses what carried it in.
void StopInto(Vector3& velocity, int axis, int side) {
  // `side` is the direction of the push, so a negative product means moving against it. With side
  // 1, a velocity of -3 becomes 0 and one of 3 is kept.
  if (velocity[axis] * float(side) < 0) velocity[axis] = 0;
}

}  // namespace

PhysicsWorld::PhysicsWorld() { Reserve(256, 64, 8); }

// Only sets capacity, so that steps within these sizes need not grow the arrays; going over them
// still works. Negative counts are taken as 0.
void PhysicsWorld::Reserve(int maxColliders, int maxPairs, int maxBodies) {
  size_t colliders = size_t(std::max(maxColliders, 0));
  size_t pairs = size_t(std::max(maxPairs, 0));
  size_t bodies = size_t(std::max(maxBodies, 0));
  colliders_.reserve(colliders);
  bodies_.reserve(bodies);
  broadPhase_.Reserve(colliders);
  moved_.reserve(colliders);
  candidates_.reserve(colliders);
  attached_.reserve(std::max<size_t>(bodies * 4, 16));
  pairs_.reserve(pairs);
  nextPairs_.reserve(pairs);
  hits_.reserve(pairs);
  // A step can end every old pair and begin as many new ones.
  contactEvents_.reserve(pairs * 2);
  triggerEvents_.reserve(pairs * 2);
}

bool PhysicsWorld::SetGravity(Vector3 gravity) {
  if (!Finite(gravity)) return false;
  gravity_ = gravity;
  return true;
}

// --- Handles -------------------------------------------------------------

Body* PhysicsWorld::GetBody(BodyHandle h) {
  return const_cast<Body*>(static_cast<const PhysicsWorld*>(this)->GetBody(h));
}

// A handle resolves only while its slot is alive and of the same generation, so one kept after
// DestroyBody yields null even when the slot is in use again. The pointer goes into bodies_ and
// does not survive a CreateBody that grows the array.
const Body* PhysicsWorld::GetBody(BodyHandle h) const {
  if (h.generation == 0 || h.index >= bodies_.size()) return nullptr;
  const Body& b = bodies_[h.index];
  return b.alive && b.generation == h.generation ? &b : nullptr;
}

ColliderData* PhysicsWorld::GetCollider(ColliderHandle h) {
  return const_cast<ColliderData*>(static_cast<const PhysicsWorld*>(this)->GetCollider(h));
}

const ColliderData* PhysicsWorld::GetCollider(ColliderHandle h) const {
  if (h.generation == 0 || h.index >= colliders_.size()) return nullptr;
  const ColliderData& c = colliders_[h.index];
  return c.alive && c.generation == h.generation ? &c : nullptr;
}

// --- Bodies --------------------------------------------------------------

BodyHandle PhysicsWorld::CreateBody(const BodyDef& def) {
  if (!Finite(def.position) || !Finite(def.velocity) || !std::isfinite(def.mass) || !(def.mass > 0)) {
    return {};
  }
  uint32_t index;
  // Freed slots are reused first, the most recently freed one before the others.
  if (freeBody_ >= 0) {
    index = uint32_t(freeBody_);
    freeBody_ = bodies_[index].nextFree;
  } else {
    index = uint32_t(bodies_.size());
    bodies_.emplace_back();
  }
  Body& b = bodies_[index];
  // The generation has to outlive the reset below: DestroyBody advanced it, and that is what keeps
  // older handles to this slot stale.
  uint32_t generation = b.generation;
  b = Body{};
  b.generation = generation;
  b.position = b.previousPosition = b.resolvedPosition = def.position;
  b.velocity = def.velocity;
  b.mass = def.mass;
  b.isKinematic = def.isKinematic;
  b.useGravity = def.useGravity;
  b.interpolate = def.interpolate;
  b.sleeping = def.startAsleep;
  b.userData = def.userData;
  b.alive = true;
  ++bodyCount_;
  return {index, generation};
}

// The body's colliders are not destroyed with it. They become free colliders and stay where they
// were in the world.
bool PhysicsWorld::DestroyBody(BodyHandle h) {
  Body* b = GetBody(h);
  if (!b) return false;
  // UnlinkCollider moves the head of the list on, so taking the first one each time empties it.
  while (b->firstCollider >= 0) {
    uint32_t c = uint32_t(b->firstCollider);
    UnlinkCollider(c);
    // While attached, the collider's start came from the body; as a free one it needs its own, set
    // here so that it does not count as having moved.
    colliders_[c].sweepStart = colliders_[c].center;
    if (colliders_[c].InBroadPhase()) broadPhase_.Add(c);
  }
  b->alive = false;
  b->generation = NextGeneration(b->generation);
  b->nextFree = freeBody_;
  freeBody_ = int32_t(h.index);
  --bodyCount_;
  return true;
}

Vector3 PhysicsWorld::GetPosition(BodyHandle h) const {
  const Body* b = GetBody(h);
  return b ? b->position : Vector3::zero();
}

bool PhysicsWorld::SetPosition(BodyHandle h, Vector3 position) {
  Body* b = GetBody(h);
  if (!b || !Finite(position)) return false;
  // Setting the previous position too makes this a jump: neither interpolation nor the sweeps of a
  // step cover the distance. A pending MovePosition is dropped.
  b->position = b->previousPosition = position;
  b->hasMoveTarget = false;
  PlaceColliders(*b);
  return true;
}

// Takes effect in the next Step. A kinematic body goes straight to the target, while another adds
// the way there to its motion and can be stopped by boxes. A second call before the step replaces
// the first target.
bool PhysicsWorld::MovePosition(BodyHandle h, Vector3 position) {
  Body* b = GetBody(h);
  if (!b || !Finite(position)) return false;
  b->moveTarget = position;
  b->hasMoveTarget = true;
  b->sleeping = false;
  return true;
}

Vector3 PhysicsWorld::InterpolatedPosition(BodyHandle h, float alpha) const {
  const Body* b = GetBody(h);
  if (!b) return Vector3::zero();
  if (!b->interpolate || !std::isfinite(alpha)) return b->position;
  // An alpha of 0 gives the position before the last step and 1 the current one.
  return Vector3::Lerp(b->previousPosition, b->position, alpha);
}

Vector3 PhysicsWorld::GetVelocity(BodyHandle h) const {
  const Body* b = GetBody(h);
  return b ? b->velocity : Vector3::zero();
}

bool PhysicsWorld::SetVelocity(BodyHandle h, Vector3 velocity) {
  Body* b = GetBody(h);
  if (!b || !Finite(velocity)) return false;
  b->velocity = velocity;
  // Setting a zero velocity does not wake a sleeping body.
  if (velocity != Vector3::zero()) b->sleeping = false;
  return true;
}

// Adds straight to the velocity; the body's mass plays no part.
bool PhysicsWorld::AddVelocityChange(BodyHandle h, Vector3 change) {
  Body* b = GetBody(h);
  if (!b || !Finite(change)) return false;
  b->velocity += change;
  if (change != Vector3::zero()) b->sleeping = false;
  return true;
}

bool PhysicsWorld::SetKinematic(BodyHandle h, bool isKinematic) {
  Body* b = GetBody(h);
  if (!b) return false;
  b->isKinematic = isKinematic;
  return true;
}

bool PhysicsWorld::IsKinematic(BodyHandle h) const {
  const Body* b = GetBody(h);
  return b && b->isKinematic;
}

bool PhysicsWorld::SetUseGravity(BodyHandle h, bool useGravity) {
  Body* b = GetBody(h);
  if (!b) return false;
  b->useGravity = useGravity;
  return true;
}

bool PhysicsWorld::GetUseGravity(BodyHandle h) const {
  const Body* b = GetBody(h);
  return b && b->useGravity;
}

bool PhysicsWorld::SetInterpolate(BodyHandle h, bool interpolate) {
  Body* b = GetBody(h);
  if (!b) return false;
  b->interpolate = interpolate;
  return true;
}

bool PhysicsWorld::GetInterpolate(BodyHandle h) const {
  const Body* b = GetBody(h);
  return b && b->interpolate;
}

bool PhysicsWorld::SetMass(BodyHandle h, float mass) {
  Body* b = GetBody(h);
  // Mass must be above zero because ResolvePair divides by the sum of two masses.
  if (!b || !std::isfinite(mass) || !(mass > 0)) return false;
  b->mass = mass;
  return true;
}

float PhysicsWorld::GetMass(BodyHandle h) const {
  const Body* b = GetBody(h);
  return b ? b->mass : 0.0f;
}

bool PhysicsWorld::Sleep(BodyHandle h) {
  Body* b = GetBody(h);
  if (!b) return false;
  b->sleeping = true;
  // Cleared so that the body starts from rest when it is woken, not with the speed it fell asleep
  // with.
  b->velocity = Vector3::zero();
  return true;
}

bool PhysicsWorld::WakeUp(BodyHandle h) {
  Body* b = GetBody(h);
  if (!b) return false;
  b->sleeping = false;
  return true;
}

bool PhysicsWorld::IsSleeping(BodyHandle h) const {
  const Body* b = GetBody(h);
  return b && b->sleeping;
}

bool PhysicsWorld::SetBodyUserData(BodyHandle h, uint64_t userData) {
  Body* b = GetBody(h);
  if (!b) return false;
  b->userData = userData;
  return true;
}

uint64_t PhysicsWorld::GetBodyUserData(BodyHandle h) const {
  const Body* b = GetBody(h);
  return b ? b->userData : 0;
}

// Collider centres are stored in world space, so each change of a body's position has to be
// followed by this, or tests would use the old place.
void PhysicsWorld::PlaceColliders(Body& body) {
  for (int32_t c = body.firstCollider; c >= 0; c = colliders_[size_t(c)].nextInBody) {
    colliders_[size_t(c)].center = body.position + colliders_[size_t(c)].offset;
  }
}

void PhysicsWorld::MoveBody(Body& body, Vector3 delta) {
  body.position += delta;
  PlaceColliders(body);
}

// --- Colliders -----------------------------------------------------------

void PhysicsWorld::LinkCollider(uint32_t collider, uint32_t body) {
  // The collider must not be on a body's list already, as its nextInBody is overwritten here.
  // Offset and centre are left to the caller.
  ColliderData& c = colliders_[collider];
  Body& b = bodies_[body];
  c.body = int32_t(body);
  c.nextInBody = b.firstCollider;
  b.firstCollider = int32_t(collider);
  attached_.push_back(collider);
  // A collider that joins a body is found through attached_ from now on, so the broad phase's
  // contents are out of date.
  broadPhase_.MarkDirty();
}

void PhysicsWorld::UnlinkCollider(uint32_t collider) {
  ColliderData& c = colliders_[collider];
  if (c.body < 0) return;
  // Walks the links themselves, not the colliders, so that removing the head and removing one
  // further on are the same write.
  int32_t* link = &bodies_[size_t(c.body)].firstCollider;
  while (*link != int32_t(collider)) link = &colliders_[size_t(*link)].nextInBody;
  *link = c.nextInBody;
  c.nextInBody = -1;
  c.body = -1;
  // The world centre is left alone, so the collider stays in place; a caller that attaches it
  // again must set the offset after this.
  c.offset = Vector3::zero();
  // The last entry fills the gap, so the order of attached_ changes and nothing may depend on it.
  auto it = std::find(attached_.begin(), attached_.end(), collider);
  if (it != attached_.end()) {
    *it = attached_.back();
    attached_.pop_back();
  }
}

ColliderHandle PhysicsWorld::CreateCollider(const ColliderDef& def) {
  // Everything is checked before a slot is taken, so a refused definition leaves the world
  // unchanged.
  if (!LayerMatrix::IsLayer(def.layer) || !Finite(def.center) || !ValidHalfExtents(def.halfExtents)) {
    return {};
  }
  // A stale body handle is an error; it does not quietly make a free collider.
  if (!def.body.IsNone() && !GetBody(def.body)) return {};
  uint32_t index;
  if (freeCollider_ >= 0) {
    index = uint32_t(freeCollider_);
    freeCollider_ = colliders_[index].nextFree;
  } else {
    index = uint32_t(colliders_.size());
    colliders_.emplace_back();
  }
  ColliderData& c = colliders_[index];
  uint32_t generation = c.generation;
  c = ColliderData{};
  c.generation = generation;
  c.halfExtents = def.halfExtents;
  c.layer = uint8_t(def.layer);
  c.isTrigger = def.isTrigger;
  c.enabled = def.enabled;
  c.userData = def.userData;
  c.alive = true;
  // The definition's centre is a world position for a free collider and an offset from the body
  // for an attached one.
  if (def.body.IsNone()) {
    c.center = def.center;
  } else {
    c.offset = def.center;
    c.center = bodies_[def.body.index].position + def.center;
    LinkCollider(index, def.body.index);
  }
  // Start equals centre, so a new collider has no motion to sweep in its first step.
  c.sweepStart = c.center;
  if (c.InBroadPhase()) broadPhase_.Add(index);
  ++colliderCount_;
  return {index, generation};
}

bool PhysicsWorld::DestroyCollider(ColliderHandle h) {
  ColliderData* c = GetCollider(h);
  if (!c) return false;
  UnlinkCollider(h.index);
  c->alive = false;
  // Pairs keep copies of handles and user data, so the next Step can still report the end of this
  // collider's contacts. A new collider in the slot gets another key through the new generation.
  c->generation = NextGeneration(c->generation);
  c->nextFree = freeCollider_;
  freeCollider_ = int32_t(h.index);
  --colliderCount_;
  broadPhase_.MarkDirty();
  return true;
}

// For an attached collider the world centre is turned into an offset and `move` is ignored, since
// its motion comes from the body. For a free one, Sweep lets it push bodies along its way in the
// next Step, and otherwise it just appears at the new place.
bool PhysicsWorld::SetColliderBox(ColliderHandle h, Vector3 worldCenter, Vector3 halfExtents, ColliderMove move) {
  ColliderData* c = GetCollider(h);
  if (!c || !Finite(worldCenter) || !ValidHalfExtents(halfExtents)) return false;
  c->halfExtents = halfExtents;
  c->center = worldCenter;
  if (c->IsAttached()) {
    c->offset = worldCenter - bodies_[size_t(c->body)].position;
    return true;
  }
  if (move == ColliderMove::Sweep && c->enabled) {
    // Listed once, and sweepStart is not touched, so several moves between two steps add up to one
    // sweep from where the last step left it.
    if (!c->moved) {
      c->moved = true;
      moved_.push_back(h.index);
    }
    // The furthest any box is swept along z, by which queries are widened. A box going from z 10
    // to z 4 raises it to at least 6. It is reset only by Step.
    maxSweepZ_ = std::max(maxSweepZ_, std::fabs(worldCenter.z - c->sweepStart.z));
  } else {
    c->sweepStart = worldCenter;
    if (c->enabled) broadPhase_.Relocate(h.index);
  }
  if (c->enabled) broadPhase_.MarkDirty();
  return true;
}

bool PhysicsWorld::SetColliderHalfExtents(ColliderHandle h, Vector3 halfExtents) {
  ColliderData* c = GetCollider(h);
  if (!c || !ValidHalfExtents(halfExtents)) return false;
  c->halfExtents = halfExtents;
  if (c->InBroadPhase()) broadPhase_.MarkDirty();
  return true;
}

bool PhysicsWorld::SetColliderOffset(ColliderHandle h, Vector3 offset) {
  ColliderData* c = GetCollider(h);
  // Fails for a free collider, which has no body to be offset from.
  if (!c || !c->IsAttached() || !Finite(offset)) return false;
  c->offset = offset;
  c->center = bodies_[size_t(c->body)].position + offset;
  return true;
}

Vector3 PhysicsWorld::GetColliderOffset(ColliderHandle h) const {
  const ColliderData* c = GetCollider(h);
  return c ? c->offset : Vector3::zero();
}

bool PhysicsWorld::AttachCollider(ColliderHandle h, BodyHandle body, Vector3 offset) {
  ColliderData* c = GetCollider(h);
  Body* b = GetBody(body);
  if (!c || !b || !Finite(offset)) return false;
  // Unlinking first lets a collider go directly from one body to another. It also zeroes the
  // offset, so the new one is set after linking.
  UnlinkCollider(h.index);
  LinkCollider(h.index, body.index);
  c->offset = offset;
  c->center = c->sweepStart = b->position + offset;
  return true;
}

bool PhysicsWorld::DetachCollider(ColliderHandle h) {
  ColliderData* c = GetCollider(h);
  if (!c) return false;
  // Being free already counts as success.
  if (!c->IsAttached()) return true;
  UnlinkCollider(h.index);
  c->sweepStart = c->center;
  if (c->InBroadPhase()) broadPhase_.Add(h.index);
  return true;
}

BodyHandle PhysicsWorld::GetColliderBody(ColliderHandle h) const {
  const ColliderData* c = GetCollider(h);
  if (!c || !c->IsAttached()) return {};
  // The slot's current generation is the right one: DestroyBody unlinks its colliders, so an
  // attached collider's body is alive.
  return {uint32_t(c->body), bodies_[size_t(c->body)].generation};
}

bool PhysicsWorld::SetColliderEnabled(ColliderHandle h, bool enabled) {
  ColliderData* c = GetCollider(h);
  if (!c) return false;
  // Enabling twice must not reset sweepStart or add the collider to the broad phase again.
  if (c->enabled == enabled) return true;
  c->enabled = enabled;
  if (enabled) {
    // Wherever it was moved while off, it appears there now.
    c->sweepStart = c->center;
    if (c->InBroadPhase()) broadPhase_.Add(h.index);
  } else {
    broadPhase_.MarkDirty();
  }
  return true;
}

bool PhysicsWorld::IsColliderEnabled(ColliderHandle h) const {
  const ColliderData* c = GetCollider(h);
  return c && c->enabled;
}

bool PhysicsWorld::SetColliderLayer(ColliderHandle h, int layer) {
  ColliderData* c = GetCollider(h);
  if (!c || !LayerMatrix::IsLayer(layer)) return false;
  // Layers are read when pairs are tested, so no lookup structure has to be updated.
  c->layer = uint8_t(layer);
  return true;
}

int PhysicsWorld::GetColliderLayer(ColliderHandle h) const {
  const ColliderData* c = GetCollider(h);
  return c ? int(c->layer) : -1;
}

bool PhysicsWorld::SetColliderTrigger(ColliderHandle h, bool isTrigger) {
  ColliderData* c = GetCollider(h);
  if (!c) return false;
  c->isTrigger = isTrigger;
  return true;
}

bool PhysicsWorld::IsColliderTrigger(ColliderHandle h) const {
  const ColliderData* c = GetCollider(h);
  return c && c->isTrigger;
}

bool PhysicsWorld::SetColliderUserData(ColliderHandle h, uint64_t userData) {
  ColliderData* c = GetCollider(h);
  if (!c) return false;
  c->userData = userData;
  return true;
}

uint64_t PhysicsWorld::GetColliderUserData(ColliderHandle h) const {
  const ColliderData* c = GetCollider(h);
  return c ? c->userData : 0;
}

// Where the box was when the step began; BoxOf gives where it is now. The current offset and size
// are used for both, so changing those does not count as motion.
Box PhysicsWorld::StartBoxOf(const ColliderData& c) const {
  if (c.IsAttached()) return {bodies_[size_t(c.body)].previousPosition + c.offset, c.halfExtents};
  return {c.sweepStart, c.halfExtents};
}

// Const because queries between steps call it too, to see colliders moved since the last Step.
void PhysicsWorld::SyncBroadPhase() const { broadPhase_.Sync(colliders_); }

// --- Step ----------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
  // A refused dt returns before anything is cleared, so events and pending moves stay as they
  // were.
  if (!std::isfinite(dt) || !(dt > 0)) return;
  contactEvents_.clear();
  triggerEvents_.clear();
  hits_.clear();
  SyncBroadPhase();

  for (Body& b : bodies_) {
    if (!b.alive) continue;
    // Recorded before the target is applied, so that the difference between the two positions is
    // the kinematic body's motion in this step.
    b.previousPosition = b.position;
    if (b.isKinematic && b.hasMoveTarget) {
      b.position = b.moveTarget;
      b.hasMoveTarget = false;
      PlaceColliders(b);
    }
  }

  // The order matters: bodies are pushed by moving boxes before they move themselves, pairs are
  // taken from the final positions, and events need both the pairs and the hits recorded by the
  // pushes.
  PushByMovingBoxes();
  IntegrateAndResolve(dt);
  FindPairs();
  EmitEvents();

  // Done after all bodies are resolved, because one handled later can still push one handled
  // earlier. ResolvePair uses it in the next step as the place the body came from.
  for (Body& b : bodies_) {
    if (b.alive) b.resolvedPosition = b.position;
  }
  // The starts were needed by the pushes and by the trigger sweeps in TestPair, so they catch up
  // only now.
  for (uint32_t i : moved_) {
    colliders_[i].sweepStart = colliders_[i].center;
    colliders_[i].moved = false;
  }
  moved_.clear();
  maxSweepZ_ = 0;
}

// Sleeping bodies are included, so a moving box can wake them. Movers are free boxes swept since
// the last step and boxes carried by kinematic bodies.
void PhysicsWorld::PushByMovingBoxes() {
  for (uint32_t bi = 0; bi < bodies_.size(); ++bi) {
    Body& b = bodies_[bi];
    if (!b.alive || b.isKinematic) continue;
    for (int32_t ci = b.firstCollider; ci >= 0; ci = colliders_[size_t(ci)].nextInBody) {
      const ColliderData& c = colliders_[size_t(ci)];
      if (!c.enabled || c.isTrigger) continue;
      if (!moved_.empty()) {
        Box a = BoxOf(c);
        // Movers are looked up where they ended, which may be far from the body they passed. One
        // that went from z 10 to z 2 crossed a body at z 5 and is found only because the range is
        // widened by its 8 units.
        broadPhase_.Query(a.Min().z - maxSweepZ_ - kContactMargin, a.Max().z + maxSweepZ_ + kContactMargin,
                          [&](uint32_t m) {
                            const ColliderData& mover = colliders_[m];
                            // A box moved away and back, or swept and then placed, has equal start
                            // and centre and pushes nothing.
                            if (mover.moved && !mover.isTrigger && mover.sweepStart != mover.center)
                              PushByMovingBox(b, uint32_t(ci), m);
                          });
      }
      for (uint32_t m : attached_) {
        const ColliderData& mover = colliders_[m];
        if (!mover.enabled || mover.isTrigger || mover.body == int32_t(bi)) continue;
        const Body& carrier = bodies_[size_t(mover.body)];
        if (carrier.isKinematic && carrier.previousPosition != carrier.position) PushByMovingBox(b, uint32_t(ci), m);
      }
    }
  }
}

void PhysicsWorld::PushByMovingBox(Body& body, uint32_t collider, uint32_t mover) {
  const ColliderData& c = colliders_[collider];
  const ColliderData& m = colliders_[mover];
  if (!layers_.Meet(c.layer, m.layer)) return;
  Box start = StartBoxOf(m);
  Box end = BoxOf(m);
  Vector3 motion = end.center - start.center;
  Box a = BoxOf(c);
  Sweep sweep = SweepBoxes(start, motion, a, kLinearSlop);
  // Already inside at the start: not this box's doing; the solver below sorts it out.
  if (!sweep.hit || sweep.enter < 0) return;

  int axis = -1, side = 1;
  float depth = INFINITY;
  if (Overlapping(AxisOverlap(a, end), kPenetrationEpsilon)) {
    // Least penetration, except that along the axes the box moved on the
    // body stays on the side it was on: a box that went more than halfway
    // in still pushes the body ahead of it, not through it.
    for (int i = 0; i < 3; ++i) {
      int s;
      // Along an axis without motion there is no side it came from, so the nearer way out is
      // taken.
      if (motion[i] == 0) {
        s = ShallowSide(a, end, i);
      } else {
        // The side is judged from where the box started. With half extents of 0.5, a box going
        // from z 0 to z 2.5 has passed the centre of a body at z 2, yet d is 2 and the side is 1:
        // on this axis the way out is 1.5 ahead, not 0.5 back.
        float d = a.center[i] - start.center[i];
        s = d != 0 ? (d > 0 ? 1 : -1) : (motion[i] > 0 ? 1 : -1);
      }
      float di = PushDepth(a, end, i, s);
      if (di < depth) {
        depth = di;
        axis = i;
        side = s;
      }
    }
  } else if (sweep.exitAxis == sweep.enterAxis && sweep.exit < 1) {
    // It went right through between the two steps: it meets the body at
    // the first touch, and the body goes on ahead of its near face.
    axis = sweep.enterAxis;
    side = motion[axis] > 0 ? 1 : -1;
    depth = PushDepth(a, end, axis, side);
  } else {
    return;  // grazed a corner on the way and left again
  }
  if (depth > 0) {
    Vector3 delta = AlongAxis(axis, float(side) * depth);
    MoveBody(body, delta);
    // Pushed there by the world, not by its own move.
    body.resolvedPosition += delta;
  }
  // The body is carried along but does not take on the box's speed; it only loses velocity against
  // the push.
  StopInto(body.velocity, axis, side);
  // Woken here, it is integrated and resolved later in this same step.
  body.sleeping = false;
  RecordHit(collider, mover, axis, side);
}

// Fills candidates_ with the solid boxes the body could touch on its way. The array is shared, so
// its contents hold only until the next body is gathered.
void PhysicsWorld::GatherSolidCandidates(uint32_t bodyIndex, Vector3 motion) {
  candidates_.clear();
  const Body& body = bodies_[bodyIndex];
  Vector3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
  for (int32_t ci = body.firstCollider; ci >= 0; ci = colliders_[size_t(ci)].nextInBody) {
    const ColliderData& c = colliders_[size_t(ci)];
    if (!c.enabled || c.isTrigger) continue;
    Box a = BoxOf(c);
    // Covers the body's solid colliders at both ends of the motion. One from z 4.5 to 5.5 moving
    // by 2 gives 4.5 to 7.5, and the margin is added below.
    lo = Vector3::Min(lo, Vector3::Min(a.Min(), a.Min() + motion));
    hi = Vector3::Max(hi, Vector3::Max(a.Max(), a.Max() + motion));
  }
  // Without a solid, enabled collider the bounds are still inside out, and there is nothing to
  // collide.
  if (lo.x > hi.x) return;
  Vector3 margin{kContactMargin, kContactMargin, kContactMargin};
  Box reach{(lo + hi) * 0.5f, (hi - lo) * 0.5f + margin};
  auto consider = [&](uint32_t o) {
    const ColliderData& c = colliders_[o];
    // The broad phase is asked by z alone, so all three axes are checked here. Layers wait until
    // the pair is resolved, since the body's colliders may differ in theirs.
    if (c.isTrigger || !Overlapping(AxisOverlap(reach, BoxOf(c)), 0)) return;
    candidates_.push_back(o);
  };
  broadPhase_.Query(reach.Min().z, reach.Max().z, consider);
  for (uint32_t o : attached_) {
    const ColliderData& c = colliders_[o];
    // attached_ also lists disabled colliders and the body's own, which must not block it.
    if (c.enabled && c.body != int32_t(bodyIndex)) consider(o);
  }
}

void PhysicsWorld::IntegrateAndResolve(float dt) {
  for (uint32_t bi = 0; bi < bodies_.size(); ++bi) {
    Body& b = bodies_[bi];
    if (!b.alive || b.isKinematic || b.sleeping) continue;
    // Velocity changes before position. From rest, with gravity -10 and dt 0.02, the velocity
    // becomes -0.2 and the first step moves the body by -0.004.
    if (b.useGravity) b.velocity += gravity_ * dt;
    Vector3 motion = b.velocity * dt;
    if (b.hasMoveTarget) {
      // The way to the target is added for this step only and does not become velocity.
      motion += b.moveTarget - b.position;
      b.hasMoveTarget = false;
    }
    if (b.firstCollider < 0) {
      MoveBody(b, motion);
      continue;
    }
    GatherSolidCandidates(bi, motion);

    // A fast body could step over a thin box; stop it where it would enter
    // the first box it would otherwise leave again through the far face.
    float t = 1;
    if (motion != Vector3::zero()) {
      for (int32_t ci = b.firstCollider; ci >= 0; ci = colliders_[size_t(ci)].nextInBody) {
        const ColliderData& c = colliders_[size_t(ci)];
        if (!c.enabled || c.isTrigger) continue;
        for (uint32_t o : candidates_) {
          if (!layers_.Meet(c.layer, colliders_[o].layer)) continue;
          Sweep s = SweepBoxes(BoxOf(c), motion, BoxOf(colliders_[o]), kLinearSlop);
          // Only boxes passed straight through count; one the body ends up inside, or clips at a
          // corner, is left to the passes below. The earliest entry wins.
          if (s.hit && s.enter >= 0 && s.exit < 1 && s.exitAxis == s.enterAxis) t = std::min(t, s.enter);
        }
      }
    }
    // The whole motion is shortened, so the rest of it is lost on the other axes too.
    MoveBody(b, motion * t);

    // Measured once, before the passes, so that their own pushes are not taken for axes the body
    // moved along. Pushes by moving boxes are left out, as they shifted resolvedPosition as well.
    Vector3 moved = b.position - b.resolvedPosition;
    // A push out of one box can lead into another, so the candidates are gone through again until
    // a pass pushes nothing or the limit is reached.
    for (int pass = 0; pass < kResolvePasses; ++pass) {
      bool pushed = false;
      for (int32_t ci = b.firstCollider; ci >= 0; ci = colliders_[size_t(ci)].nextInBody) {
        const ColliderData& c = colliders_[size_t(ci)];
        if (!c.enabled || c.isTrigger) continue;
        // The compound assignment does not short-circuit, so each candidate is resolved even after
        // one has pushed.
        for (uint32_t o : candidates_) pushed |= ResolvePair(b, uint32_t(ci), o, moved);
      }
      if (!pushed) break;
    }
  }
}

bool PhysicsWorld::ResolvePair(Body& body, uint32_t collider, uint32_t other, Vector3 moved) {
  const ColliderData& c = colliders_[collider];
  const ColliderData& o = colliders_[other];
  if (!layers_.Meet(c.layer, o.layer)) return false;
  Box a = BoxOf(c);
  Box b = BoxOf(o);
  // Also what ends the passes: once pushed clear, a pair returns false.
  if (!Overlapping(AxisOverlap(a, b), kPenetrationEpsilon)) return false;

  // Least penetration among the faces the body can have come in through:
  // an axis it moved along and was clear of the box on (or only touching it)
  // where the last step left it. A body standing on a row of boxes laid end
  // to end sinks into the next one only downwards, so it is lifted onto it
  // and not pushed back against its near end, however little of it is
  // underfoot yet.
  Box ref{body.resolvedPosition + c.offset, c.halfExtents};
  Vector3 refOverlap = AxisOverlap(ref, b);
  int axis = -1, side = 1;
  float depth = INFINITY;
  for (int i = 0; i < 3; ++i) {
    // A body that overlapped the box by 0.8 along z and was 0.1 above it where the last step left
    // it can only have come in along y, so z is passed over even if it is now the shallower way
    // out.
    if (moved[i] == 0 || refOverlap[i] > kLinearSlop) continue;
    int s = ref.center[i] >= b.center[i] ? 1 : -1;
    float di = PushDepth(a, b, i, s);
    if (di < depth) {
      depth = di;
      axis = i;
      side = s;
    }
  }
  if (axis < 0) {
    // Already in it where the last step left it (placed or teleported
    // there): plain least penetration.
    Face f = LeastPenetrationFace(a, b);
    axis = f.axis;
    side = f.side;
    depth = f.depth;
  }

  if (IsMovingBody(o.body)) {
    // Two moving bodies share the push by mass and, if they were closing,
    // leave with one common speed along the axis.
    Body& ob = bodies_[size_t(o.body)];
    // The lighter body gives way more. With masses 1 and 3, the first moves by 0.75 of the depth
    // and the second by 0.25.
    float share = ob.mass / (body.mass + ob.mass);
    MoveBody(body, AlongAxis(axis, float(side) * depth * share));
    MoveBody(ob, AlongAxis(axis, -float(side) * depth * (1 - share)));
    // `side` points from the other body to this one, so a negative product means they are closing;
    // bodies already parting keep their speeds.
    if ((body.velocity[axis] - ob.velocity[axis]) * float(side) < 0) {
      // Keeps the momentum along the axis: masses 1 and 3 at speeds 4 and 0 both leave at 1.
      float v = (body.mass * body.velocity[axis] + ob.mass * ob.velocity[axis]) / (body.mass + ob.mass);
      body.velocity[axis] = ob.velocity[axis] = v;
    }
    ob.sleeping = false;
  } else {
    MoveBody(body, AlongAxis(axis, float(side) * depth));
    StopInto(body.velocity, axis, side);
  }
  RecordHit(collider, other, axis, side);
  return true;
}

// Remembers the push direction for EmitEvents, which could not tell it from boxes that have been
// moved apart since. A pair has one entry per order of its two colliders, and a later push
// overwrites an earlier one.
void PhysicsWorld::RecordHit(uint32_t moving, uint32_t other, int axis, int side) {
  for (Hit& h : hits_) {
    if (h.moving == moving && h.other == other) {
      h.axis = axis;
      h.side = side;
      return;
    }
  }
  hits_.push_back({moving, other, axis, side});
}

void PhysicsWorld::FindPairs() {
  nextPairs_.clear();
  // Starting from attached colliders means that two free ones are never paired.
  for (uint32_t ai : attached_) {
    const ColliderData& a = colliders_[ai];
    if (!a.enabled) continue;
    Box end = BoxOf(a), start = StartBoxOf(a);
    float lo = std::min(start.Min().z, end.Min().z) - kContactMargin - maxSweepZ_;
    float hi = std::max(start.Max().z, end.Max().z) + kContactMargin + maxSweepZ_;
    broadPhase_.Query(lo, hi, [&](uint32_t o) { TestPair(ai, o); });
    for (uint32_t oi : attached_) {
      // Both are in attached_, so without this each pair would be added twice.
      if (oi > ai) TestPair(ai, oi);
    }
  }
  // The merge in EmitEvents needs both lists in the same order.
  std::sort(nextPairs_.begin(), nextPairs_.end());
}

void PhysicsWorld::TestPair(uint32_t ai, uint32_t oi) {
  const ColliderData& a = colliders_[ai];
  const ColliderData& o = colliders_[oi];
  // Colliders of one body never pair with each other. As `a` is attached, a free `o` cannot be
  // mistaken for one of them.
  if (!o.enabled || a.body == o.body || !layers_.Meet(a.layer, o.layer)) return;
  Pair p;
  p.isTrigger = a.isTrigger || o.isTrigger;
  uint32_t first, second;
  if (p.isTrigger) {
    // Swept over the step from where both began it to where both ended it,
    // so that a coin moved through the hero between two steps is still entered.
    Box aStart = StartBoxOf(a), oStart = StartBoxOf(o);
    // Motion as seen from `o`, which is then held at its start. If the hero goes from z 0 to 1 and
    // a coin from 4 to -4, the relative motion is 9 and reaches past the coin's start at 4.
    Vector3 relative = (a.center - aStart.center) - (o.center - oStart.center);
    if (!SweepBoxes(aStart, relative, oStart, 0).hit) return;
    // The trigger comes first; of two triggers it is the attached one, or the lower index if both
    // are attached.
    bool aFirst = a.isTrigger && (!o.isTrigger || !o.IsAttached() || ai < oi);
    first = aFirst ? ai : oi;
    second = aFirst ? oi : ai;
  } else {
    bool aMoving = IsMovingBody(a.body), oMoving = IsMovingBody(o.body);
    // Solid contacts need at least one body that is not kinematic.
    if (!aMoving && !oMoving) return;
    Vector3 overlap = AxisOverlap(BoxOf(a), BoxOf(o));
    // Small gaps still count: one of 0.01 is an overlap of -0.01, which is above -0.01001, while
    // one of 0.02 is not.
    if (!Overlapping(overlap, -kContactMargin - kPenetrationEpsilon)) return;
    bool aFirst = aMoving && (!oMoving || ai < oi);
    first = aFirst ? ai : oi;
    second = aFirst ? oi : ai;
  }
  // Keys are ordered by index, not by role, so they stay the same if first and second change
  // places between steps.
  p.lowKey = HandleOf(std::min(ai, oi)).Key();
  p.highKey = HandleOf(std::max(ai, oi)).Key();
  p.first = HandleOf(first);
  p.second = HandleOf(second);
  p.firstUserData = colliders_[first].userData;
  p.secondUserData = colliders_[second].userData;
  nextPairs_.push_back(p);
}

void PhysicsWorld::EmitEvents() {
  auto emit = [&](const Pair& p, bool begins) {
    if (p.isTrigger) {
      triggerEvents_.push_back({begins ? TriggerEventKind::Enter : TriggerEventKind::Exit, p.first, p.second,
                                p.firstUserData, p.secondUserData});
      return;
    }
    ContactEvent e;
    e.kind = begins ? ContactEventKind::Begin : ContactEventKind::End;
    e.a = p.first;
    e.b = p.second;
    e.userDataA = p.firstUserData;
    e.userDataB = p.secondUserData;
    if (begins) {
      // Only a beginning pair may look at its colliders, having just been found among live ones.
      // For an ending pair the slot may be dead or hold another collider.
      Box a = BoxOf(colliders_[p.first.index]);
      Box b = BoxOf(colliders_[p.second.index]);
      // The fallback for boxes that touch without a push; a recorded hit replaces it.
      Face face = LeastPenetrationFace(a, b);
      for (const Hit& h : hits_) {
        if (h.moving == p.first.index && h.other == p.second.index) {
          face.axis = h.axis;
          face.side = h.side;
        } else if (h.moving == p.second.index && h.other == p.first.index) {
          face.axis = h.axis;
          // The hit's side was meant for the collider that is second here, so it is turned round
          // to point towards the first.
          face.side = -h.side;
        }
      }
      e.normal = AlongAxis(face.axis, float(face.side));
      e.points[0] = ContactPointOnFace(a, b, face.axis, face.side);
      e.pointCount = 1;
    }
    contactEvents_.push_back(e);
  };

  // Both lists are sorted, so one walk along each finds the differences. With A and B before and B
  // and C now, C begins and A ends; beginnings are emitted ahead of endings.
  size_t i = 0;
  for (const Pair& n : nextPairs_) {
    while (i < pairs_.size() && pairs_[i] < n) ++i;
    if (i < pairs_.size() && pairs_[i].SameAs(n)) continue;
    emit(n, true);
  }
  size_t j = 0;
  for (const Pair& p : pairs_) {
    while (j < nextPairs_.size() && nextPairs_[j] < p) ++j;
    if (j < nextPairs_.size() && nextPairs_[j].SameAs(p)) continue;
    emit(p, false);
  }
  // This step's pairs become the ones to compare with next time, and the old array is kept for
  // reuse by FindPairs.
  pairs_.swap(nextPairs_);
}

// --- Queries -------------------------------------------------------------

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask, RaycastHit& out,
                           QueryTriggers triggers) const {
  // An infinite maxDistance is accepted; only NaN and negative values are refused. `out` is
  // written on a hit alone.
  if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance) || maxDistance < 0) return false;
  float length = direction.Magnitude();
  if (!std::isfinite(length) || !(length > 0)) return false;
  // Normalised, so distances come out in world units whatever the length of `direction`.
  Vector3 d = direction / length;
  SyncBroadPhase();

  float best = maxDistance;
  bool found = false;
  uint32_t hit = 0;
  Vector3 hitNormal;
  auto consider = [&](uint32_t ci) {
    const ColliderData& c = colliders_[ci];
    if (!c.enabled || !((layerMask >> c.layer) & 1u)) return;
    if (c.isTrigger && triggers == QueryTriggers::Ignore) return;
    float t;
    Vector3 n;
    // The search limit is the best distance so far, so each hit shortens the ray for the colliders
    // still to come.
    if (!RayBox(origin, d, best, BoxOf(c), t, n)) return;
    if (found && t == best && ci > hit) return;  // equal distance: the lower index, every time
    found = true;
    best = t;
    hit = ci;
    hitNormal = n;
  };
  // With d.z at 0 and an infinite distance the product would be NaN, so a ray level in z keeps its
  // origin's z.
  float zEnd = d.z == 0 ? origin.z : origin.z + d.z * maxDistance;
  // A ray may run towards lower z, so the ends are put in order.
  broadPhase_.Query(std::min(origin.z, zEnd), std::max(origin.z, zEnd), consider);
  for (uint32_t ci : attached_) consider(ci);
  if (!found) return false;
  out.point = origin + d * best;
  out.normal = hitNormal;
  out.distance = best;
  out.collider = HandleOf(hit);
  out.userData = colliders_[hit].userData;
  return true;
}

// Writes at most as many handles as `out` holds and returns how many were written. Once it is
// full, further colliders are dropped without notice, and the handles are not sorted by distance.
int PhysicsWorld::OverlapSphere(Vector3 center, float radius, uint32_t layerMask, std::span<ColliderHandle> out,
                                QueryTriggers triggers) const {
  if (!Finite(center) || !std::isfinite(radius) || radius < 0) return 0;
  SyncBroadPhase();
  size_t count = 0;
  float r2 = radius * radius;
  auto consider = [&](uint32_t ci) {
    if (count >= out.size()) return;
    const ColliderData& c = colliders_[ci];
    if (!c.enabled || !((layerMask >> c.layer) & 1u)) return;
    if (c.isTrigger && triggers == QueryTriggers::Ignore) return;
    // Compares squares to avoid a root. A box that just touches the sphere counts, and a radius of
    // 0 tests a single point.
    if (DistanceSquared(BoxOf(c), center) <= r2) out[count++] = HandleOf(ci);
  };
  broadPhase_.Query(center.z - radius, center.z + radius, consider);
  for (uint32_t ci : attached_) consider(ci);
  return int(count);
}

bool PhysicsWorld::BoundsContains(ColliderHandle h, Vector3 point) const {
  const ColliderData* c = GetCollider(h);
  // A disabled collider contains nothing, just as a stale handle does.
  if (!c || !c->enabled) return false;
  return Bounds{c->center, c->halfExtents}.Contains(point);
}

Bounds PhysicsWorld::GetBounds(ColliderHandle h) const {
  const ColliderData* c = GetCollider(h);
  if (!c || !c->enabled) return {};
  return {c->center, c->halfExtents};
}

}  // namespace velmora
