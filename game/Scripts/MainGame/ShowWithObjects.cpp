/*
 * Combines the active state of the listed objects into one flag each frame and applies it to the
 * target; an empty list shows the target, a missing entry hides it.
 */
#include "game/Scripts/MainGame/ShowWithObjects.h"

#include "engine/core/GameObject.h"

namespace velmora {

void ShowWithObjects::Reflect(TypeBuilder<ShowWithObjects>& t) {
  t.Field<&ShowWithObjects::listObject>("listObject");
  t.Field<&ShowWithObjects::target>("target");
}

void ShowWithObjects::Update() {
  GameObject* g = target.Get();
  if (!g) return;
  bool on = true;
  for (const auto& r : listObject)
    if (!r || !r->activeInHierarchy()) on = false;
  if (g->activeSelf() != on) g->SetActive(on);
}

}  // namespace velmora
