/*
 * Switches the shared terrain pool on and off together with this component, skipping it while
 * Modules::poolTerrains is empty.
 */
#include "game/Scripts/Generals/CheckActiveMain.h"

#include "engine/core/GameObject.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

void CheckActiveMain::OnEnable() {
  if (GameObject* pool = Modules::poolTerrains.Get()) pool->SetActive(true);
}

void CheckActiveMain::OnDisable() {
  if (GameObject* pool = Modules::poolTerrains.Get()) pool->SetActive(false);
}

}  // namespace velmora
