// Runs the track on its own, for looking at the content: no loading scene,
// no menu and no hero. It builds the terrain pool, starts a run on the first
// scene of `listIndexScenes` and moves on to the next one every
// `timeShowScene` seconds, so one screenshot per scene can be taken.
//
// Previews only: it takes the first-run guide off for this launch (nothing
// is saved) because barriers and pick-ups stay hidden while it runs.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class CreatePoolTerrains;
class TerrainController;

class WorldPreview : public Component {
 public:
  Ref<CreatePoolTerrains> poolTerrains;
  Ref<GameObject> poolOthers;
  Ref<TerrainController> terrainController;
  std::vector<int> listIndexScenes;
  float timeShowScene = 8;
  float speedGame = 0.78f;

  static void Reflect(TypeBuilder<WorldPreview>& t);

  void Awake() override;
  void Start() override;
  void Update() override;

  // The run has started on the built pool.
  bool running() const { return running_; }
  // Index into listIndexScenes of the scene shown now.
  int indexShown() const { return indexShown_; }

 private:
  void StartRun();
  void ShowScene(int index);

  bool running_ = false;
  int indexShown_ = 0;
  float timeNextScene_ = 0;
};

}  // namespace velmora
