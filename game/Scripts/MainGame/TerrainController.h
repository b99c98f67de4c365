// The terrain chain: a short row of pieces from the pool, laid end to end
// along z, moved towards the hero every frame at the game speed. Recycles
// the piece behind, lays the next one ahead (following the scene's code
// sequence, with random alternates), rebuilds the row when the run changes
// scene, raises the game speed, counts the distance score, moves the rival
// panel on as rivals are passed and keeps the resume point where the last
// run ended.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class CreatePoolTerrains;
class Sprite;
class TerrainInformation;

class TerrainController : public Component {
 public:
  int indexScenesNow = 0;
  std::vector<int> listIndexScenesNormal;
  std::vector<int> listIndexScenesBonus;
  int maxShowTerrainFront = 4;
  int maxShowTerrainBack = 4;
  int originMaxShowFront = 4;
  int originMaxShowBack = 4;
  int runFront = 1;
  std::vector<Ref<GameObject>> listShowTerrain;
  int runCodeTerrain = 0;
  float pointCodeTerrain = 0;
  std::string listCodeTerrain;
  float numEditSpeed = 0.75f;
  float pointBySpeed = 1;
  float timeChangeSpeed = 3;
  float stepSpeedMove = 0.001f;
  float destanShowMore = 15;
  Ref<GameObject> effectAvatar;
  Ref<GameObject> containEffectAvatar;
  Ref<CreatePoolTerrains> poolTerrains;
  float oldSpeedGame = 1;
  int oldIndexScenesNow = -1;
  float pointFirst = 0;
  float distanEffect = 3;
  float speedEffect = 0.25f;
  float oldTimeEffect = 0;
  float oldTimeLoad = 0;

  static void Reflect(TypeBuilder<TerrainController>& t);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void LateUpdate() override;

  void ResetTerrain();
  void AddNewTerrain(bool handleSafe);
  void SetNewScene(int indexScene);
  void SetBonusScene();
  void UpdateSpeedMap();
  void UpdateSpeedBack();
  Vector4 GetPointRunTerrain();
  void GetListCodeTerrainNow();

  // The rival ghost: a copy of effectAvatar with the passed rival's
  // picture and name, gone after 1 s; at most one per 0.2 s.
  void CreateEffectAvatar(Ref<Sprite> newSprite, const std::string& newName);
  // The next rival's picture into the rival panel; no download starts
  // within 0.2 s of the previous one.
  Routine LoadImage(std::string url);

  // The chain of the main scene, if there is one.
  static TerrainController* Instance();
  // The farthest piece of the row (sky items are laid on it), or none.
  static GameObject* LastPieceOfRow();
  // The score as the HUD shows it: rounded half to even, at least 7 digits.
  static std::string ScoreText(float score);

 private:
  TerrainInformation* InfoAt(int scene, int position) const;
  int SceneLength(int scene) const;
  void ClearRow();
  bool IsNormalScene(int scene) const;
  void UpdateRivalStep();
};

}  // namespace velmora
