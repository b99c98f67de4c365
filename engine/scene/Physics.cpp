/*
 * Links scene components to one shared physics world. FixedStep pushes moved bodies and then
 * colliders into the world, steps it, writes dynamic bodies back to their transforms and sends
 * callbacks from copied events. Change stamps tell a move by game code from the step's own writes,
 * and the world's user data carries instance ids that lead back to colliders. Init must run before
 * the engine can call the step.
 */
#include "engine/scene/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/BoxCollider.h"
#include "engine/scene/Rigidbody.h"

namespace velmora {

namespace {

// A free collider that moves farther than this in one step was put
// somewhere new (a piece laid again at the far end), not driven there.
constexpr float kTeleportDistance = 20.0f;

// The one world, the registered components and the buffers that steps and queries reuse. The lists
// hold plain pointers, so a component must unregister before it goes away.
struct State {
  PhysicsWorld world;
  std::vector<Collider*> colliders;
  std::vector<Rigidbody*> bodies;
  std::vector<ContactEvent> contacts;
  std::vector<TriggerEvent> triggers;
  std::vector<Collider*> overlap;
  std::vector<ColliderHandle> overlapHandles;
  std::vector<ContactPoint> points;
  // Starts at 1 while a collider's bodyVersion_ starts at 0, so the first BodyOf on a collider
  // does a search.
  uint32_t bodyVersion = 1;
};

State& S() {
  static State s;
  return s;
}

// BoxCollider stores its instance id as user data. The cast gives null for a null object or one of
// another type, so callers must check the result.
template <class T>
T* FromUserData(uint64_t id) {
  return dynamic_cast<T*>(ObjectRegistry::ResolveInstanceId(id));
}

// The search starts at the collider's own object and walks up. A disabled body is passed over, so
// a collider can belong to an active body higher up.
Rigidbody* FindBody(const Collider* c) {
  for (const GameObject* g = c->gameObject(); g; g = g->parentObject())
    if (Rigidbody* b = g->GetComponent<Rigidbody>(); b && b->isActiveAndEnabled()) return b;
  return nullptr;
}

// Picks the components whose coming, going or moving in the tree can change what BodyOf answers.
bool ColliderOrBody(const Component* c) {
  Component* m = const_cast<Component*>(c);
  return ComponentCast<Collider>(m) || ComponentCast<Rigidbody>(m);
}

// The objects that hear about a collider's contacts: its own, and its
// body's when the body sits on a parent.
int ReceiversOf(Collider* c, GameObject* out[2]) {
  int n = 0;
  // The collider's own object comes first and there is at least one receiver. A body on that same
  // object adds no second entry, which would send the callbacks twice.
  out[n++] = c->gameObject();
  if (Rigidbody* b = c->attachedRigidbody(); b && b->gameObject() != c->gameObject()) out[n++] = b->gameObject();
  return n;
}

// Tells self's side about other; the caller makes a second call for the opposite side. The
// contacts are a view of the caller's buffer, so a component that wants them later must copy them.
void SendCollision(Collider* self, Collider* other, bool enter, std::span<const ContactPoint> points) {
  Collision col;
  col.gameObject = other->gameObject();
  col.collider = other;
  col.rigidbody = other->attachedRigidbody();
  col.contacts = points;
  GameObject* receivers[2];
  int n = ReceiversOf(self, receivers);
  // Collision holds plain pointers to the other side, so the loop stops once a callback has
  // destroyed that collider.
  Ref<Collider> otherRef(other);
  for (int k = 0; k < n; ++k) {
    Ref<GameObject> gr(receivers[k]);
    // By index, re-checking: a callback may switch off or destroy things.
    for (size_t i = 0; gr && otherRef && i < gr->components().size(); ++i) {
      Component* comp = gr->components()[i];
      if (enter) comp->OnCollisionEnter(col);
      else comp->OnCollisionExit(col);
    }
  }
}

void SendTrigger(Collider* self, Collider* other, bool enter) {
  GameObject* receivers[2];
  int n = ReceiversOf(self, receivers);
  Ref<Collider> otherRef(other);
  for (int k = 0; k < n; ++k) {
    Ref<GameObject> gr(receivers[k]);
    for (size_t i = 0; gr && otherRef && i < gr->components().size(); ++i) {
      Component* comp = gr->components()[i];
      if (enter) comp->OnTriggerEnter(other);
      else comp->OnTriggerExit(other);
    }
  }
}

// Checked as each event is reached, since an earlier callback in the same batch may have switched
// the collider off. Its remaining events are then dropped, exits included.
bool Live(Collider* c) { return c && c->isActiveAndEnabled(); }

}  // namespace

void Physics::Init() {
  State& s = S();
  s.world = PhysicsWorld();
  s.world.Reserve(8192, 4096, 64);
  s.colliders.clear();
  s.bodies.clear();
  s.contacts.reserve(256);
  s.triggers.reserve(256);
  s.overlap.reserve(256);
  // Resized, not just reserved, because the query fills existing elements and OverlapSphere reads
  // them by index.
  s.overlapHandles.resize(1024);
  Engine::SetFixedStepHook([](float dt) { FixedStep(dt); });
}

PhysicsWorld& Physics::World() { return S().world; }

void Physics::Register(Collider* c) { S().colliders.push_back(c); }

void Physics::Unregister(Collider* c) {
  auto& v = S().colliders;
  auto it = std::find(v.begin(), v.end(), c);
  if (it != v.end()) v.erase(it);
}

void Physics::Register(Rigidbody* b) {
  S().bodies.push_back(b);
  ++S().bodyVersion;
  // Colliders below this body now move with it.
  for (Collider* c : S().colliders) c->synced_ = false;
}

void Physics::Unregister(Rigidbody* b) {
  auto& v = S().bodies;
  auto it = std::find(v.begin(), v.end(), b);
  if (it != v.end()) v.erase(it);
  // Outdates the cached bodies. With synced_ cleared as well, the next step visits the colliders
  // again and attaches them to another body or detaches them.
  ++S().bodyVersion;
  for (Collider* c : S().colliders) c->synced_ = false;
}

Rigidbody* Physics::BodyOf(const Collider* c) {
  static const int watch = Engine::WatchShape(&ColliderOrBody);
  State& s = S();
  uint64_t shape = Engine::ShapeVersion(watch);
  // Both versions must match: bodyVersion covers bodies registering or unregistering, shape covers
  // changes in the tree. A null answer is cached too.
  if (c->bodyVersion_ != s.bodyVersion || c->bodyShape_ != shape) {
    c->body_ = FindBody(c);
    c->bodyVersion_ = s.bodyVersion;
    c->bodyShape_ = shape;
  }
  return c->body_;
}

void Physics::FixedStep(float dt) {
  State& s = S();
  PhysicsWorld& w = s.world;

  // Bodies that game code moved since the last step go where they were put.
  for (Rigidbody* b : s.bodies) {
    Transform* t = b->transform();
    // The write-back below records the stamp it causes, so a different stamp here means something
    // else changed the transform.
    if (t->changeStamp() != b->writtenStamp_) {
      w.SetPosition(b->handle_, t->position());
      b->writtenStamp_ = t->changeStamp();
    }
  }

  // Boxes follow their transforms.
  for (Collider* c : s.colliders) {
    auto* box = static_cast<BoxCollider*>(c);
    Transform* t = c->transform();
    // A still collider costs one comparison. synced_ forces the work when its body may have
    // changed though its transform did not.
    if (c->synced_ && t->changeStamp() == c->syncedStamp_) continue;
    Vector3 center, half;
    box->WorldBox(center, half);
    Rigidbody* body = BodyOf(c);
    BodyHandle bh = body ? body->handle_ : BodyHandle{};
    if (w.GetColliderBody(c->handle_) != bh) {
      if (bh) w.AttachCollider(c->handle_, bh, center - w.GetPosition(bh));
      else w.DetachCollider(c->handle_);
    }
    // An attached box is placed by its offset from the body, so the body's motion in the step
    // carries it. A free box is given its world position.
    if (bh) {
      w.SetColliderOffset(c->handle_, center - body->transform()->position());
      w.SetColliderHalfExtents(c->handle_, half);
    } else {
      Vector3 old = w.GetBounds(c->handle_).center;
      // A free box moved from x = 0 to x = 5 is swept there; one moved to x = 25 exceeds 20 and
      // teleports. A box not yet synced teleports whatever the distance.
      bool jumped = !c->synced_ || Vector3::Distance(old, center) > kTeleportDistance;
      w.SetColliderBox(c->handle_, center, half, jumped ? ColliderMove::Teleport : ColliderMove::Sweep);
    }
    int layer = c->gameObject()->layer();
    if (w.GetColliderLayer(c->handle_) != layer) w.SetColliderLayer(c->handle_, layer);
    c->syncedStamp_ = t->changeStamp();
    c->synced_ = true;
  }

  w.Step(dt);

  // Dynamic bodies write their new place back to their objects.
  for (Rigidbody* b : s.bodies) {
    // Kinematic bodies are driven by their transforms, so nothing is written back to them.
    if (b->isKinematic) continue;
    Transform* t = b->transform();
    t->SetPosition(w.GetPosition(b->handle_));
    b->writtenStamp_ = t->changeStamp();
  }

  // Callbacks last: they may switch things off, move or destroy them.
  s.contacts.assign(w.ContactEvents().begin(), w.ContactEvents().end());
  // Copies let the loops below run on while callbacks change the world.
  s.triggers.assign(w.TriggerEvents().begin(), w.TriggerEvents().end());
  for (const ContactEvent& e : s.contacts) {
    Collider* a = FromUserData<Collider>(e.userDataA);
    Collider* b = FromUserData<Collider>(e.userDataB);
    if (!Live(a) || !Live(b)) continue;
    bool enter = e.kind == ContactEventKind::Begin;
    s.points.clear();
    for (Vector3 p : e.Points()) s.points.push_back({p, e.normal});
    Ref<Collider> ra(a), rb(b);
    SendCollision(a, b, enter, s.points);
    // The normal is turned round for the second side: (0, 1, 0) for a becomes (0, -1, 0) for b.
    for (auto& p : s.points) p.normal = -p.normal;
    // The first side's callbacks may have destroyed either collider, so both are checked again.
    if (ra && rb) SendCollision(b, a, enter, s.points);
  }
  for (const TriggerEvent& e : s.triggers) {
    Collider* trigger = FromUserData<Collider>(e.triggerUserData);
    Collider* other = FromUserData<Collider>(e.otherUserData);
    if (!Live(trigger) || !Live(other)) continue;
    bool enter = e.kind == TriggerEventKind::Enter;
    Ref<Collider> rt(trigger), ro(other);
    // The collider that met the trigger hears first, then the trigger itself.
    SendTrigger(other, trigger, enter);
    if (rt && ro) SendTrigger(trigger, other, enter);
  }
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHitInfo& hit, float maxDistance, uint32_t layerMask) {
  RaycastHit h;
  if (!S().world.Raycast(origin, direction, maxDistance, layerMask, h)) return false;
  hit.point = h.point;
  hit.normal = h.normal;
  hit.distance = h.distance;
  hit.collider = FromUserData<Collider>(h.userData);
  // A hit whose user data leads to no collider counts as a miss, though point, normal and distance
  // are already filled in. Use hit only when this returns true.
  return hit.collider != nullptr;
}

const std::vector<Collider*>& Physics::OverlapSphere(Vector3 center, float radius, uint32_t layerMask) {
  State& s = S();
  s.overlap.clear();
  int n = s.world.OverlapSphere(center, radius, layerMask, s.overlapHandles);
  for (int i = 0; i < n; ++i)
    if (Collider* c = FromUserData<Collider>(s.world.GetColliderUserData(s.overlapHandles[size_t(i)])))
      s.overlap.push_back(c);
  return s.overlap;
}

GameObject* RaycastHitInfo::gameObject() const { return collider ? collider->gameObject() : nullptr; }

}  // namespace velmora
