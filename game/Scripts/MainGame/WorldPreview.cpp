/*
 * Drives the track in two phases. Awake publishes the pools in Modules, Start sets the terrain
 * pool going, and Update polls that pool until it is complete, starts the run once and from then
 * on steps through the scene list by the clock. The run's settings reach the terrain chain through
 * the globals in Modules, so StartRun fills them in before it resets the chain.
 */
#include "game/Scripts/MainGame/WorldPreview.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/Scripts/Generals/CreatePoolTerrains.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/TerrainController.h"

namespace velmora {

void WorldPreview::Reflect(TypeBuilder<WorldPreview>& t) {
  t.Field<&WorldPreview::poolTerrains>("poolTerrains");
  t.Field<&WorldPreview::poolOthers>("poolOthers");
  t.Field<&WorldPreview::terrainController>("terrainController");
  t.Field<&WorldPreview::listIndexScenes>("listIndexScenes");
  t.Field<&WorldPreview::timeShowScene>("timeShowScene");
  t.Field<&WorldPreview::speedGame>("speedGame");
}

void WorldPreview::Awake() {
  // Registered before any Start: the chain looks the pool up in its own.
  if (CreatePoolTerrains* pool = poolTerrains.Get()) Modules::poolTerrains = pool->gameObject();
  if (poolOthers) Modules::poolOthers = poolOthers;
  Modules::gameGuide = "NO";
}

void WorldPreview::Start() {
  if (CreatePoolTerrains* pool = poolTerrains.Get()) pool->CallStart();
}

void WorldPreview::Update() {
  CreatePoolTerrains* pool = poolTerrains.Get();
  if (!pool || !terrainController) return;
  if (!running_) {
    // Without the totalObject > 0 test a pool that has counted nothing yet would pass as built,
    // since 0 >= 0.
    if (pool->mesStart && pool->totalObject > 0 && pool->runTime >= pool->totalObject) StartRun();
    return;
  }
  // A list of one scene is never switched, and a timeShowScene of 0 or less keeps the first scene
  // on show. With three scenes the index goes 0, 1, 2, 0.
  if (listIndexScenes.size() > 1 && timeShowScene > 0 && Time::time() >= timeNextScene_)
    ShowScene((indexShown_ + 1) % int(listIndexScenes.size()));
}

void WorldPreview::StartRun() {
  running_ = true;
  indexShown_ = 0;
  // An empty list still gives a run, on scene type 0.
  Modules::indexTypeTerrain = listIndexScenes.empty() ? 0 : listIndexScenes[0];
  Modules::indexRunTerrain = 0;
  Modules::pointRunTerrain = 0;
  Modules::listCodeTerrain.clear();
  // Laid as the menu lays it, so nothing stands within reach of the start.
  Modules::statusGame = StatusGame::menu;
  terrainController->ResetTerrain();
  Modules::speedGame = speedGame;
  // Play is set only after the reset, which has to run under the menu state.
  Modules::statusGame = StatusGame::play;
  timeNextScene_ = Time::time() + timeShowScene;
}

// Relies on Update for a chain that is set and for an index already wrapped into the list.
void WorldPreview::ShowScene(int index) {
  indexShown_ = index;
  TerrainController* chain = terrainController.Get();
  // Each scene is shown from its first position.
  chain->runCodeTerrain = 0;
  chain->SetNewScene(listIndexScenes[size_t(index)]);
  timeNextScene_ = Time::time() + timeShowScene;
}

}  // namespace velmora
