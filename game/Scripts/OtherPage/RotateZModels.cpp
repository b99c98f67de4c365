/*
 * Turns an object a little in each fixed step while started, and puts it back to a remembered
 * rotation when stopped.
 */
#include "game/Scripts/OtherPage/RotateZModels.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace velmora {

void RotateZModels::Awake() { rest_ = transform()->localRotation(); }

void RotateZModels::FixedUpdate() {
  if (!started_) return;
  Transform* t = transform();
  // At 100 degrees per second a step of 0.02 s adds 2 degrees; multiplying on the right keeps the
  // turn about the object's own axis.
  t->SetLocalRotation(t->localRotation() * Quaternion::Euler({0, 0, speedRotate * Time::fixedDeltaTime()}));
}

void RotateZModels::StopRotate() {
  started_ = false;
  transform()->SetLocalRotation(rest_);
}

}  // namespace velmora
