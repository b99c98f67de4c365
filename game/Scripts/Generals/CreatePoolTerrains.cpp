/*
 * Builds the terrain pool in small steps. CallStart counts the codes and opens the gate, then each
 * FixedUpdate clones one template under this object, with indexI as the scene and indexJ as the
 * code within it. Finished scenes move from listTerrainNow to listUseTerrain, while runTime
 * against totalObject gives the progress.
 */
#include "game/Scripts/Generals/CreatePoolTerrains.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/Scripts/MainGame/HighItemsController.h"
#include "game/Scripts/MainGame/MagnetController.h"
#include "game/Scripts/MainGame/TerrainInformation.h"

namespace velmora {

void CreatePoolTerrains::Reflect(TypeBuilder<CreatePoolTerrains>& t) {
  t.Field<&CreatePoolTerrains::listTypeTerrain>("listTypeTerrain");
  t.Field<&CreatePoolTerrains::listSceneTerrain>("listSceneTerrain");
  t.Method<&CreatePoolTerrains::CallStart>("CallStart");
}

void CreatePoolTerrains::Awake() { DontDestroyOnLoad(gameObject()); }

void CreatePoolTerrains::CallStart() {
  indexI = indexJ = totalObject = runTime = 0;
  listTerrainNow.clear();
  for (const auto& s : listSceneTerrain) totalObject += int(s.listTerrain.size());
  HighItemsController::KeepRoomOnCoins();
  // Set last, once the counters and the total are ready, because FixedUpdate does nothing until
  // then.
  mesStart = true;
}

GameObject* CreatePoolTerrains::FindTemplate(const std::string& code) const {
  for (const auto& r : listTypeTerrain) {
    GameObject* g = r.Get();
    auto* info = g ? g->GetComponent<TerrainInformation>() : nullptr;
    // The first match wins if two templates carry the same code.
    if (info && info->codeTerrain == code) return g;
  }
  return nullptr;
}

std::string CreatePoolTerrains::CheckCatalogue() const {
  size_t total = 0;
  for (size_t s = 0; s < listSceneTerrain.size(); ++s) {
    total += listSceneTerrain[s].listTerrain.size();
    for (const auto& code : listSceneTerrain[s].listTerrain)
      if (!FindTemplate(code))
        return "scene " + std::to_string(s) + " names the terrain code \"" + code + "\" that no template carries";
  }
  if (total == 0) return "the terrain catalogue is empty: no scene has any terrain code";
  return {};
}

void CreatePoolTerrains::FixedUpdate() {
  if (!mesStart || runTime >= totalObject) return;
  // Skip scenes with no codes so that the build never stalls on them.
  while (size_t(indexI) < listSceneTerrain.size() && listSceneTerrain[size_t(indexI)].listTerrain.empty()) {
    // The empty entry keeps listUseTerrain lined up with listSceneTerrain by index.
    listUseTerrain.emplace_back(std::vector<Ref<GameObject>>{});
    ++indexI;
  }
  if (size_t(indexI) >= listSceneTerrain.size()) return;
  const auto& codes = listSceneTerrain[size_t(indexI)].listTerrain;
  const std::string& code = codes[size_t(indexJ)];
  GameObject* tpl = FindTemplate(code);
  GameObject* made = nullptr;
  if (tpl) {
    made = Instantiate(tpl, transform());
    if (auto* info = made->GetComponent<TerrainInformation>()) info->GetStart();
    // Room for the sky items that may hang under it in a run.
    made->transform()->ReserveChildren(made->transform()->childCount() + HighItemsController::MostOnOnePiece());
    MagnetController::KeepRoomOnCoins(made);
    made->SetActive(false);
  } else {
    // Checked at start-up; an unknown code here is a content error already reported.
    LogError("terrain code \"" + code + "\" has no template");
  }
  // A missing template still adds a null entry and counts as a step, so positions match the codes
  // and progress can reach 1.
  listTerrainNow.emplace_back(made);
  ++runTime;
  ++indexJ;
  // Scenes of 3 and 2 codes take five steps; the third closes the first scene and GetPercent is
  // then 0.6.
  if (size_t(indexJ) >= codes.size()) {
    listUseTerrain.emplace_back(std::move(listTerrainNow));
    // A moved-from vector has no guaranteed content, so it is emptied before the next scene uses
    // it.
    listTerrainNow.clear();
    ++indexI;
    indexJ = 0;
  }
}

}  // namespace velmora
