// Turns its object about its own z axis by speedRotate degrees per second
// of fixed step while started; stopping puts it back at its rest rotation.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class RotateZModels : public Component {
 public:
  float speedRotate = 100;

  static void Reflect(TypeBuilder<RotateZModels>& t) {
    t.Field<&RotateZModels::speedRotate>("speedRotate");
    t.Method<&RotateZModels::StartRotate>("StartRotate");
    t.Method<&RotateZModels::StopRotate>("StopRotate");
  }

  void Awake() override;
  void FixedUpdate() override;

  // The pose StopRotate returns to (the pose at wake until set).
  void SetRestRotation(const Quaternion& rest) { rest_ = rest; }
  void StartRotate() { started_ = true; }
  void StopRotate();
  bool started() const { return started_; }

 private:
  Quaternion rest_ = Quaternion::identity();
  bool started_ = false;
};

}  // namespace velmora
