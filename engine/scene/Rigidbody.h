// A physics body on an object: gravity, velocity, kinematic and sleep
// states. The body owns the object's world position while it is dynamic:
// after each fixed step the position is written back to the transform; a
// position set by game code between steps moves the body there.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BodyHandle.h"

namespace velmora {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
enum class RigidbodyInterpolation { None, Interpolate };

class Rigidbody final : public Component {
 public:
  float mass = 1;
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;

  static void Reflect(TypeBuilder<Rigidbody>& t);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  // Spin is not simulated (boxes stay axis-aligned); kept so callers can zero it.
  Vector3 angularVelocity() const { return {}; }
  void SetAngularVelocity(Vector3) {}
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void SetKinematic(bool value);
  void SetUseGravity(bool value);
  void SetInterpolation(RigidbodyInterpolation value);
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  Vector3 position() const;
  void MovePosition(Vector3 p);

  BodyHandle handle() const { return handle_; }

 private:
  friend class Physics;
  BodyHandle handle_{};
  Vector3 writtenPosition_{};  // what the last step wrote to the transform
  uint64_t writtenStamp_ = 0;
};

}  // namespace velmora
