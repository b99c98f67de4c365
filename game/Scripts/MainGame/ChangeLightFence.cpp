/*
 * Steps a mesh through its light materials with a timer that re-arms itself: Start schedules the
 * first change, and UpdateNewLight picks the next material from two flags, then schedules the
 * following one.
 */
#include "game/Scripts/MainGame/ChangeLightFence.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace velmora {

void ChangeLightFence::Reflect(TypeBuilder<ChangeLightFence>& t) {
  t.Field<&ChangeLightFence::lightRed>("lightRed");
  t.Field<&ChangeLightFence::lightGreen>("lightGreen");
  t.Field<&ChangeLightFence::lightYellow>("lightYellow");
  t.Field<&ChangeLightFence::timeChange>("timeChange");
  t.Field<&ChangeLightFence::myMesh>("myMesh");
  t.Method<&ChangeLightFence::UpdateNewLight>("UpdateNewLight");
}

void ChangeLightFence::Start() {
  if (!myMesh) myMesh = GetComponent<MeshRenderer>();
  // No material is set here, so the mesh is expected to start out red.
  lightRedNow = true;
  Invoke("UpdateNewLight", Random::Range(timeChange.x, timeChange.y));
}

void ChangeLightFence::Show(Material* m) {
  if (MeshRenderer* r = myMesh.Get(); r && m) r->material = m;
}

void ChangeLightFence::UpdateNewLight() {
  if (lightRedNow) {
    Show(lightGreen.Get());
    lightRedNow = false;
    lightYellowNow = false;
  } else if (lightYellow && !lightYellowNow) {
    Show(lightYellow.Get());
    lightYellowNow = true;
  } else {
    // Reached from yellow, or straight from green when lightYellow is unset; after green both
    // flags are false.
    Show(lightRed.Get());
    lightRedNow = true;
    lightYellowNow = false;
  }
  Invoke("UpdateNewLight", Random::Range(timeChange.x, timeChange.y));
}

}  // namespace velmora
