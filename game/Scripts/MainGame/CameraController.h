// The follow camera: behind and above the hero during a run, smoothed with a
// critically damped spring. On the menu an animation places the camera; when
// that animation reaches "CameraMenuRun" this component takes over, and the
// menu pose becomes the follow offset (the hero stands at the origin then).
// Other components steer it by writing its fields: the hero shortens or
// lengthens the smoothing during jumps, flights and crashes, raises the
// offset for the balloon, points it at a gate or sets a fixed view.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class CameraController : public Component {
 public:
  float timeFollow = 0.25f;
  float originTimeFollow = 0.25f;
  Vector3 originDeltaPoint{0, 0, 0};
  Vector3 originPoint{0, 0, 0};
  Vector3 originAngle{0, 0, 0};
  Vector3 deltaPoint{0, 0, 0};
  Vector3 deltaAngle{0, 0, 0};
  bool mesStartFollow = false;
  Vector3 velocityPoint{0, 0, 0}, velocityRotate{0, 0, 0};
  Ref<GameObject> objectFollow;
  float heightBasic = -1;
  float heightUnder = -20.7f;
  float numConver = 2.5f;
  float heightMaxAllow = 15;
  bool allowFollow = true;

  static void Reflect(TypeBuilder<CameraController>& t);

  void Awake() override;
  void OnDestroy() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  // Follows after every Update of the frame, so the camera sees where the
  // hero ended up in this frame.
  void LateUpdate() override;

  void CallStart();
  void CheckDoneAnimation();
  void ResetTimeFollow() { timeFollow = originTimeFollow; }
  void ResetDeltaPoint() { deltaPoint = originDeltaPoint; }
  void UpdateDeltaPoint(Vector3 addMore) { deltaPoint += addMore; }
  void SetObjectFollow(GameObject* newObject) { objectFollow = newObject; }
  void ResetPointAngle();
  void SetPointAngle(Vector3 newPoint, Vector3 newAngle, float timeStay, float newTimeFollow);
  void StartAllowFollow() { allowFollow = true; }

  // The camera of the run (the first live one), or none.
  static CameraController* Main();
};

}  // namespace velmora
