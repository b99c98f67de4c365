/*
 * Puts a body in the physics world for as long as the component is enabled, and passes calls on to
 * it through handle_. The public fields are the lasting settings: OnEnable builds the body from
 * them, and the setters change field and body together so that both agree. Physics::FixedStep does
 * the syncing of positions.
 */
#include "engine/scene/Rigidbody.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Physics.h"

namespace velmora {

VELMORA_ENUM_NAMES(RigidbodyInterpolation, "None", "Interpolate");

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
  t.Field<&Rigidbody::mass>("mass");
  t.Field<&Rigidbody::useGravity>("useGravity");
  t.Field<&Rigidbody::isKinematic>("isKinematic");
  t.Field<&Rigidbody::interpolation>("interpolation");
}

void Rigidbody::OnEnable() {
  BodyDef def;
  def.position = transform()->position();
  // A mass of zero or less counts as 1, here and in AddForce, which divides by it.
  def.mass = mass > 0 ? mass : 1;
  def.isKinematic = isKinematic;
  def.useGravity = useGravity;
  def.interpolate = interpolation == RigidbodyInterpolation::Interpolate;
  def.userData = InstanceId();
  handle_ = Physics::World().CreateBody(def);
  // The body starts where the transform is, so the current stamp is noted as already handled.
  writtenStamp_ = transform()->changeStamp();
  Physics::Register(this);
}

void Rigidbody::OnDisable() {
  // Unregistering first keeps FixedStep from using a dead handle and makes colliders look for
  // another body.
  Physics::Unregister(this);
  Physics::World().DestroyBody(handle_);
  handle_ = {};
}

void Rigidbody::OnDestroy() {
  if (handle_) OnDisable();
}

Vector3 Rigidbody::velocity() const { return handle_ ? Physics::World().GetVelocity(handle_) : Vector3{}; }
void Rigidbody::SetVelocity(Vector3 v) { Physics::World().SetVelocity(handle_, v); }

// Turns every mode into one change of velocity. With mass 2, a fixed step of 0.02 and f = 100,
// Force adds 1, Acceleration 2, Impulse 50 and VelocityChange 100. Force and Acceleration cover a
// single fixed step, so a lasting push must be applied in each one.
void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
  float m = mass > 0 ? mass : 1;
  float dt = Time::fixedDeltaTime();
  switch (mode) {
    case ForceMode::VelocityChange: break;
    case ForceMode::Impulse: f = f / m; break;
    case ForceMode::Acceleration: f = f * dt; break;
    case ForceMode::Force: f = f * (dt / m); break;
  }
  Physics::World().AddVelocityChange(handle_, f);
}

void Rigidbody::SetKinematic(bool value) {
  // FixedStep reads this field to decide on the write-back, so it must change along with the
  // world's flag.
  isKinematic = value;
  Physics::World().SetKinematic(handle_, value);
}

void Rigidbody::SetUseGravity(bool value) {
  useGravity = value;
  Physics::World().SetUseGravity(handle_, value);
}

void Rigidbody::SetInterpolation(RigidbodyInterpolation value) {
  interpolation = value;
  Physics::World().SetInterpolate(handle_, value == RigidbodyInterpolation::Interpolate);
}

void Rigidbody::Sleep() { Physics::World().Sleep(handle_); }
void Rigidbody::WakeUp() { Physics::World().WakeUp(handle_); }
bool Rigidbody::IsSleeping() const { return Physics::World().IsSleeping(handle_); }
// While disabled there is no body to ask, so the transform answers.
Vector3 Rigidbody::position() const { return handle_ ? Physics::World().GetPosition(handle_) : transform()->position(); }
void Rigidbody::MovePosition(Vector3 p) { Physics::World().MovePosition(handle_, p); }

}  // namespace velmora
