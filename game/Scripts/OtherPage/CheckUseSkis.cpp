/*
 * Works out on each fixed step whether the carried board shows, from the bone's children and the
 * owned count.
 */
#include "game/Scripts/OtherPage/CheckUseSkis.h"

#include "engine/core/GameObject.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

void CheckUseSkis::FixedUpdate() {
  GameObject* mesh = meshShowSkis.Get();
  if (!mesh) return;
  GameObject* bone = boneControllSkis.Get();
  // Without a bone the hero counts as not riding.
  bool riding = bone && bone->childCount() > 0;
  bool show = !riding && Modules::totalSkis > 0;
  if (mesh->activeSelf() != show) mesh->SetActive(show);
}

}  // namespace velmora
