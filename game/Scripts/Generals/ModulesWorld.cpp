// Operations of the game state record that belong to the run world.
#include "engine/core/GameObject.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/TerrainController.h"

namespace velmora {

void Modules::UpdateIndexRunTerrain() {
  TerrainController* chain = TerrainController::Instance();
  if (!chain) return;
  Vector4 v = chain->GetPointRunTerrain();
  int position = Mathf::RoundToInt(v.y);
  if (position < 0) return;  // keep the previous resume point
  indexTypeTerrain = Mathf::RoundToInt(v.x);
  indexRunTerrain = position;
  pointRunTerrain = v.z;
  pointHeroTerrain = v.w;
  listCodeTerrain = chain->listCodeTerrain;
  SaveIndexTypeTerrain();
  SaveIndexRunTerrain();
  SavePointRunTerrain();
  SavePointHeroTerrain();
  SaveCodeRunTerrain();
}

}  // namespace velmora
