/*
 * Sets the sky material's rotation from the absolute time, so no angle is accumulated and skipped
 * frames cause no drift.
 */
#include "game/Scripts/MainGame/RotateSkyBox.h"

#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

void RotateSkyBox::Update() {
  if (Modules::reducedEffect >= 2) return;
  if (Material* m = myMatSky.Get()) m->SetFloat("_Rotation", Time::time() * speed);
}

}  // namespace velmora
