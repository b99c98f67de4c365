#include "game/Scripts/MainGame/CameraController.h"

#include <algorithm>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/HeroController.h"

namespace velmora {

namespace {

std::vector<Ref<CameraController>>& Live() {
  static std::vector<Ref<CameraController>> list;
  return list;
}

// Euler angles as read back lie in [0, 360); the follow works on them
// component by component without wrapping, so a slightly negative pitch
// would read as nearly 360. Angles above 180 are taken as negative.
Vector3 Signed(Vector3 e) {
  for (int i = 0; i < 3; ++i)
    if (e[i] > 180) e[i] -= 360;
  return e;
}

}  // namespace

void CameraController::Reflect(TypeBuilder<CameraController>& t) {
  using C = CameraController;
  t.Field<&C::timeFollow>("timeFollow");
  t.Field<&C::originPoint>("originPoint");
  t.Field<&C::originAngle>("originAngle");
  t.Field<&C::heightBasic>("heightBasic");
  t.Field<&C::heightUnder>("heightUnder");
  t.Field<&C::numConver>("numConver");
  t.Field<&C::heightMaxAllow>("heightMaxAllow");
  t.Method<&C::CallStart>("CallStart");
  t.Method<&C::CheckDoneAnimation>("CheckDoneAnimation");
  t.Method<&C::StartAllowFollow>("StartAllowFollow");
  t.Method<&C::ResetTimeFollow>("ResetTimeFollow");
  t.Method<&C::ResetDeltaPoint>("ResetDeltaPoint");
  t.Method<&C::ResetPointAngle>("ResetPointAngle");
}

void CameraController::Awake() { Live().emplace_back(this); }

void CameraController::OnDestroy() {
  auto& list = Live();
  list.erase(std::remove_if(list.begin(), list.end(), [this](const Ref<CameraController>& r) { return !r || r == this; }),
             list.end());
}

CameraController* CameraController::Main() {
  for (const auto& r : Live())
    if (CameraController* c = r.Get(); c && !c->IsDestroyRequested()) return c;
  return nullptr;
}

void CameraController::Start() {
  allowFollow = true;
  originTimeFollow = timeFollow;
}

void CameraController::OnEnable() {
  CancelInvoke();
  Invoke("CheckDoneAnimation", 0.1f);
}

void CameraController::OnDisable() { CancelInvoke(); }

void CameraController::CallStart() {
  CancelInvoke();
  deltaPoint = {0, 0, 0};
  deltaAngle = {0, 0, 0};
  allowFollow = true;
  ResetPointAngle();
  timeFollow = originTimeFollow;
  Invoke("CheckDoneAnimation", 0.1f);
}

void CameraController::CheckDoneAnimation() {
  Animator* anim = GetComponent<Animator>();
  // Without an animator there is no menu move to wait for.
  if (anim && !anim->GetCurrentAnimatorStateInfo(0).IsName("CameraMenuRun")) {
    Invoke("CheckDoneAnimation", 0.1f);
    return;
  }
  objectFollow = Modules::mainCharacter;
  if (anim) anim->SetEnabled(false);
  // The hero stands at the origin now, so the menu pose is the follow offset.
  deltaPoint = originPoint;
  originDeltaPoint = originPoint;
  deltaAngle = originAngle;
  mesStartFollow = true;
}

void CameraController::ResetPointAngle() {
  transform()->SetPosition(originPoint);
  transform()->SetEulerAngles(originAngle);
}

void CameraController::SetPointAngle(Vector3 newPoint, Vector3 newAngle, float timeStay, float newTimeFollow) {
  timeFollow = newTimeFollow;
  allowFollow = false;
  transform()->SetPosition(newPoint);
  transform()->SetEulerAngles(newAngle);
  Invoke("StartAllowFollow", timeStay);
}

void CameraController::LateUpdate() {
  if (!mesStartFollow || !allowFollow) return;
  GameObject* target = objectFollow.Get();
  if (!target) return;
  Transform* tt = target->transform();
  Vector3 tp = tt->position();
  Vector3 o = deltaPoint;
  Vector3 a = deltaAngle;
  // Under a tunnel ceiling the camera comes down as the hero climbs, so the
  // ceiling does not fill the screen.
  auto* hero = target->GetComponent<HeroController>();
  bool hidden = hero && hero->hideMeshBonus;
  if (!FlightOn() && Modules::statusGame != StatusGame::flyScene && !hidden && !Modules::allowUseHoverbike) {
    float base = tp.y < heightBasic ? heightUnder : heightBasic;
    if (tp.y < base + heightMaxAllow) o.y = deltaPoint.y - (tp.y - base) / numConver;
  }
  float dt = Time::deltaTime();
  Transform* t = transform();
  t->SetPosition(Mathf::SmoothDamp(t->position(), tp + o, velocityPoint, timeFollow, dt));
  Vector3 current = Signed(t->eulerAngles());
  Vector3 goal = Signed(tt->eulerAngles()) + a;
  Vector3 e;
  for (int i = 0; i < 3; ++i) e[i] = Mathf::SmoothDamp(current[i], goal[i], velocityRotate[i], timeFollow, dt);
  t->SetEulerAngles(e);
}

}  // namespace velmora
