/*
 * Lays the road of a run as a row of pooled pieces and moves that row along z, while the score
 * grows with the distance. ResetTerrain, SetNewScene and SetBonusScene each clear the row and fill
 * it through AddNewTerrain, and LateUpdate then drops passed pieces and asks for new ones.
 * runFront is the shared direction: 1 for the normal run, -1 for the fly-back over a bonus road,
 * which AddNewTerrain turns round at its first position. Start has to find the pool before a row
 * can be laid. GetPointRunTerrain describes the current row so that a later ResetTerrain can lay
 * it again.
 */
#include "game/Scripts/MainGame/TerrainController.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/CopyPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/CreatePoolTerrains.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/ScoreProtocol.h"
#include "game/Scripts/Generals/SplitFields.h"
#include "game/Scripts/Generals/UpperCase.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/TerrainInformation.h"

namespace velmora {

namespace {

TerrainController* instance = nullptr;

TerrainInformation* Info(GameObject* g) { return g ? g->GetComponent<TerrainInformation>() : nullptr; }
float Z(GameObject* g) { return g->transform()->position().z; }

template <class T>
T* ChildOf(GameObject* parent, const char* name) {
  GameObject* c = parent ? Modules::GetChildObject(parent, name) : nullptr;
  return c ? c->GetComponent<T>() : nullptr;
}

// Ghosts and avatar downloads are at least this far apart, seconds.
constexpr float kRivalThrottle = 0.2f;
// How long a ghost lives, seconds.
constexpr float kGhostLife = 1;

}  // namespace

void TerrainController::Reflect(TypeBuilder<TerrainController>& t) {
  t.Field<&TerrainController::listIndexScenesNormal>("listIndexScenesNormal");
  t.Field<&TerrainController::listIndexScenesBonus>("listIndexScenesBonus");
  t.Field<&TerrainController::maxShowTerrainFront>("maxShowTerrainFront");
  t.Field<&TerrainController::maxShowTerrainBack>("maxShowTerrainBack");
  t.Field<&TerrainController::numEditSpeed>("numEditSpeed");
  t.Field<&TerrainController::pointBySpeed>("pointBySpeed");
  t.Field<&TerrainController::timeChangeSpeed>("timeChangeSpeed");
  t.Field<&TerrainController::stepSpeedMove>("stepSpeedMove");
  t.Field<&TerrainController::destanShowMore>("destanShowMore");
  t.Field<&TerrainController::effectAvatar>("effectAvatar");
  t.Field<&TerrainController::containEffectAvatar>("containEffectAvatar");
  t.Field<&TerrainController::distanEffect>("distanEffect");
  t.Field<&TerrainController::speedEffect>("speedEffect");
  t.Method<&TerrainController::ResetTerrain>("ResetTerrain");
  t.Method<&TerrainController::SetBonusScene>("SetBonusScene");
  t.Method<&TerrainController::SetNewScene>("SetNewScene");
  t.Method<&TerrainController::UpdateSpeedMap>("UpdateSpeedMap");
  t.Method<&TerrainController::UpdateSpeedBack>("UpdateSpeedBack");
}

TerrainController* TerrainController::Instance() { return instance; }

GameObject* TerrainController::LastPieceOfRow() {
  if (!instance || instance->listShowTerrain.empty()) return nullptr;
  return instance->listShowTerrain.back().Get();
}

std::string TerrainController::ScoreText(float score) {
  std::string digits = std::to_string(Mathf::RoundToInt(score));
  // Pads to seven digits, so 4210 gives 0004210; a longer score is shown whole.
  if (digits.size() < 7) digits.insert(0, 7 - digits.size(), '0');
  return digits;
}

void TerrainController::Awake() { instance = this; }

void TerrainController::OnDestroy() {
  // Another controller may have taken the pointer in its Awake by now; only the own entry is
  // cleared.
  if (instance == this) instance = nullptr;
}

void TerrainController::Start() {
  if (GameObject* pool = Modules::poolTerrains.Get()) poolTerrains = pool->GetComponent<CreatePoolTerrains>();
  // SetBonusScene raises both counts by one; these copies let ResetTerrain and SetNewScene put
  // them back.
  originMaxShowFront = maxShowTerrainFront;
  originMaxShowBack = maxShowTerrainBack;
}

int TerrainController::SceneLength(int scene) const {
  CreatePoolTerrains* pool = poolTerrains.Get();
  // A missing pool and an unknown scene both count as length 0, which makes InfoAt return null and
  // AddNewTerrain lay nothing. InfoAt relies on this before it uses the pool.
  if (!pool || scene < 0 || size_t(scene) >= pool->listUseTerrain.size()) return 0;
  return int(pool->listUseTerrain[size_t(scene)].listTerrain.size());
}

TerrainInformation* TerrainController::InfoAt(int scene, int position) const {
  if (position < 0 || position >= SceneLength(scene)) return nullptr;
  return Info(poolTerrains->listUseTerrain[size_t(scene)].listTerrain[size_t(position)].Get());
}

bool TerrainController::IsNormalScene(int scene) const {
  return std::find(listIndexScenesNormal.begin(), listIndexScenesNormal.end(), scene) != listIndexScenesNormal.end();
}

void TerrainController::ClearRow() {
  for (auto& r : listShowTerrain)
    if (r) r->SetActive(false);
  listShowTerrain.clear();
}

// Lays one piece at the open end of the row. p is the position whose turn it is and q the position
// whose piece is really used; they differ when a piece is borrowed from elsewhere in the scene.
void TerrainController::AddNewTerrain(bool handleSafe) {
  const int s = indexScenesNow;
  const int n = SceneLength(s);
  if (n == 0) return;
  if (runCodeTerrain >= n) {
    if (Modules::useBonus) return;  // the bonus road has no continuation
    runCodeTerrain = 0;
  } else if (runCodeTerrain < 0) {
    // The fly-back has laid the road's first position: turn round.
    runCodeTerrain = int(listShowTerrain.size());
    // The fly-back appended falling positions, each at a lower z. Turned round, a row of 3, 2, 1,
    // 0 reads 0, 1, 2, 3, with the nearest piece in front as LateUpdate expects, and position 4 is
    // laid next.
    std::reverse(listShowTerrain.begin(), listShowTerrain.end());
    CancelInvoke("UpdateSpeedBack");
    // The speed from before the bonus scene comes back. The pending UpdateSpeedBack is cancelled
    // first, or it could add to this value.
    Modules::speedGame = oldSpeedGame;
    Modules::startBonusRoad = true;
    runFront = 1;
    AddNewTerrain(handleSafe);
    Modules::ShowMessageBonusRoad(2);
    return;
  }
  // The guide repeats the first maxShowTerrainFront positions: with 5 it runs 0 to 4 and starts
  // again at 0.
  if (Modules::gameGuide == "YES" && runCodeTerrain >= maxShowTerrainFront) runCodeTerrain = 0;
  const int p = runCodeTerrain;
  int q = p;
  TerrainInformation* regular = InfoAt(s, p);
  // Pieces are borrowed only when running forward; the fly-back keeps to the regular order, which
  // the turn above depends on.
  if (runFront > 0 && regular) {
    const std::vector<std::string>& R = regular->listTerrainRan;
    int k = -1;
    if (!listCodeTerrain.empty()) {
      // Replaying a saved row: its codes decide, no random number is drawn.
      std::vector<std::string> codes = SplitFields(listCodeTerrain);
      auto it = std::find(R.begin(), R.end(), codes[0]);
      // A saved code outside this position's list leaves k at -1, and the regular piece is laid.
      // The code is used up either way, so codes and positions stay in step: a;b;c becomes b;c.
      // Once the list is empty, the random draw takes over.
      if (it != R.end()) k = int(it - R.begin());
      codes.erase(codes.begin());
      listCodeTerrain.clear();
      for (size_t i = 0; i < codes.size(); ++i) listCodeTerrain += (i ? ";" : "") + codes[i];
    } else {
      int r = Random::Range(0, 100);
      // With percentRan at 30, draws from 0 to 29 borrow a piece and the rest keep the regular
      // one.
      if (r < regular->percentRan && !R.empty()) k = Random::Range(0, int(R.size()));
    }
    if (k >= 0) {
      // A piece that is already shown must not be taken, since the same object would then stand in
      // the row twice.
      auto usable = [&](int pos) {
        TerrainInformation* info = InfoAt(s, pos);
        return info && info->codeTerrain == R[size_t(k)] && !info->gameObject()->activeSelf();
      };
      // The next maxShowTerrainFront positions are never borrowed.
      bool found = false;
      // Earlier positions are tried first, then those beyond the reserved stretch. With p = 10 and
      // maxShowTerrainFront = 5 that is 0 to 9, then 15 onwards. If none is usable, q stays p.
      for (int pos = 0; pos < p && !found; ++pos)
        if (usable(pos)) q = pos, found = true;
      for (int pos = p + maxShowTerrainFront; pos < n && !found; ++pos)
        if (usable(pos)) q = pos, found = true;
    }
  }
  TerrainInformation* chosen = InfoAt(s, q);
  // An empty place in the scene is stepped over, and this call adds nothing to the row.
  if (!chosen) {
    runCodeTerrain += runFront;
    return;
  }
  float z = pointCodeTerrain;
  if (!listShowTerrain.empty()) {
    GameObject* last = listShowTerrain.back().Get();
    TerrainInformation* li = Info(last);
    // Positions are piece centres, so half of each length lies between them. After a piece of
    // length 60 at z 40, one of length 100 goes to 40 + 30 + 50 = 120, or in the fly-back to 40 -
    // 30 - 50 = -40.
    z = Z(last) + float(runFront) * 0.5f * (li ? li->lengthTerrain : 0) + float(runFront) * 0.5f * chosen->lengthTerrain;
  }
  GameObject* g = chosen->gameObject();
  g->transform()->SetPosition({0, 0, z});
  g->SetActive(true);
  chosen->Restart(handleSafe);
  listShowTerrain.emplace_back(g);
  // The count goes on from p, not from q, so a borrowed piece does not change the order of the
  // scene.
  runCodeTerrain += runFront;
}

void TerrainController::ResetTerrain() {
  CancelInvoke("UpdateSpeedBack");
  // Without this a second speed timer would run beside the one started below, and the road would
  // speed up twice as fast.
  CancelInvoke("UpdateSpeedMap");
  // -1 means there is no scene waiting to be returned to after a bonus road.
  oldIndexScenesNow = -1;
  if (GameObject* city = Modules::panelFakeCity.Get()) city->SetActive(true);
  maxShowTerrainFront = originMaxShowFront;
  maxShowTerrainBack = originMaxShowBack;
  indexScenesNow = Modules::indexTypeTerrain;
  // A saved scene the content no longer has starts in the first normal scene.
  if (SceneLength(indexScenesNow) == 0 && !listIndexScenesNormal.empty()) indexScenesNow = listIndexScenesNormal[0];
  runCodeTerrain = Modules::indexRunTerrain;
  pointCodeTerrain = Modules::pointRunTerrain;
  listCodeTerrain = Modules::listCodeTerrain;
  runFront = 1;
  ClearRow();
  for (int i = 0; i < maxShowTerrainFront; ++i) AddNewTerrain(i != 0);
  Invoke("UpdateSpeedMap", timeChangeSpeed);
}

void TerrainController::SetNewScene(int indexScene) {
  if (GameObject* city = Modules::panelFakeCity.Get()) city->SetActive(true);
  maxShowTerrainFront = originMaxShowFront;
  maxShowTerrainBack = originMaxShowBack;
  runFront = 1;
  ClearRow();
  const int current = indexScenesNow;
  int scene;
  // A scene remembered by SetBonusScene wins over the argument and is used once. Otherwise the
  // argument decides, and a negative one asks for a random normal scene.
  if (oldIndexScenesNow == -1) {
    scene = indexScene;
  } else {
    scene = oldIndexScenesNow;
    oldIndexScenesNow = -1;
  }
  if (scene < 0) {
    bool another = false;
    // The draw below repeats until it hits a scene other than the current one, so it may only
    // start when the list holds such a scene.
    for (int s : listIndexScenesNormal) another = another || s != current;
    // With a single normal scene there is nowhere else to go.
    scene = current;
    if (another)
      do {
        scene = listIndexScenesNormal[size_t(Random::Range(0, int(listIndexScenesNormal.size())))];
      } while (scene == current);
  }
  indexScenesNow = scene;
  pointCodeTerrain = 0;
  listCodeTerrain.clear();
  for (int i = 0; i < maxShowTerrainFront; ++i) AddNewTerrain(true);
}

void TerrainController::SetBonusScene() {
  if (GameObject* city = Modules::panelFakeCity.Get()) city->SetActive(false);
  maxShowTerrainFront = originMaxShowFront + 1;
  maxShowTerrainBack = originMaxShowBack + 1;
  // The run's speed has to be saved before it is zeroed; AddNewTerrain gives it back when the
  // fly-back turns round.
  oldSpeedGame = Modules::speedGame;
  Modules::speedGame = 0;
  runFront = -1;
  ClearRow();
  oldIndexScenesNow = indexScenesNow;
  if (!listIndexScenesBonus.empty())
    indexScenesNow = listIndexScenesBonus[size_t(Random::Range(0, int(listIndexScenesBonus.size())))];
  // The fly-back starts at the scene's last position and counts down to 0.
  runCodeTerrain = SceneLength(indexScenesNow) - 1;
  pointCodeTerrain = 0;
  listCodeTerrain.clear();
  for (int i = 0; i < maxShowTerrainBack; ++i) AddNewTerrain(true);
  // The road stands still for timeShowChest seconds before it starts to move.
  Invoke("UpdateSpeedBack", Modules::timeShowChest);
}

void TerrainController::UpdateSpeedBack() {
  // Speeds the fly-back up in steps. From 0 it takes 14 calls, 3.25 seconds from first to last, to
  // reach 10.5 and stop, unless the turn cancels it earlier.
  Modules::speedGame += 0.75f;
  if (Modules::speedGame < 10) Invoke("UpdateSpeedBack", 0.25f);
}

void TerrainController::UpdateSpeedMap() {
  if (Modules::statusGame == StatusGame::play) {
    if (Modules::speedGame > Modules::maxSpeedGame) {
      Modules::speedGame = Modules::maxSpeedGame;
      // At the top speed the timer is not renewed; ResetTerrain starts it again. Outside play it
      // keeps ticking without adding speed.
      return;
    }
    Modules::speedGame += stepSpeedMove;
  }
  Invoke("UpdateSpeedMap", timeChangeSpeed);
}

void TerrainController::LateUpdate() {
  if (Modules::statusGame == StatusGame::over && !Modules::runGameOverEffect && !listShowTerrain.empty() &&
      listShowTerrain.front()) {
    GameObject* first = listShowTerrain.front().Get();
    // The starting z is taken once per game over, because the slide is measured from it: from 12
    // with distanEffect 10, the effect counts as done once the first piece is past 22.
    if (!Modules::getPointFirst) {
      Modules::getPointFirst = true;
      pointFirst = Z(first);
    }
    for (auto& r : listShowTerrain)
      if (r) r->transform()->Translate({0, 0, speedEffect});
    if (Z(first) > pointFirst + distanEffect) Modules::runGameOverEffect = true;
  }
  bool running = Modules::statusGame == StatusGame::play || Modules::statusGame == StatusGame::bonusEffect;
  GameObject* bg = Modules::panelBGEffectBonus.Get();
  // The road also waits while the bonus backdrop is shown, until runAffterDownBonus is set. The
  // test for an empty row protects the front and back calls below.
  if (!running || (bg && bg->activeSelf() && !Modules::runAffterDownBonus) || listShowTerrain.empty()) return;

  float d = numEditSpeed * Modules::speedGame * Modules::speedAddMoreUse * Time::deltaTime();
  for (auto& r : listShowTerrain)
    if (r) r->transform()->Translate({0, 0, -d * float(runFront)});

  if (runFront > 0) {
    GameObject* first = listShowTerrain.front().Get();
    TerrainInformation* fi = Info(first);
    // The piece goes once its far end lies destanShowMore behind zero: with length 60 and
    // destanShowMore 20, at z -50 or less. It is switched off and taken out before AddNewTerrain
    // runs, so that the same piece may be chosen again.
    if (first && fi && Z(first) <= -(fi->lengthTerrain / 2) - destanShowMore) {
      first->SetActive(false);
      listShowTerrain.erase(listShowTerrain.begin());
      AddNewTerrain(true);
    }
  } else {
    GameObject* last = listShowTerrain.back().Get();
    // In the fly-back the row moves towards higher z, so the back entry has the lowest z. When its
    // centre reaches -destanShowMore another piece is needed behind it, and the farthest one, at
    // the front, is given up.
    if (last && Z(last) >= -destanShowMore) {
      if (GameObject* first = listShowTerrain.front().Get()) first->SetActive(false);
      listShowTerrain.erase(listShowTerrain.begin());
      AddNewTerrain(true);
    }
  }

  // Neither the guide nor the fly-back earns points or moves the rivals on.
  if (Modules::gameGuide == "YES" || runFront < 0) return;
  // Points follow the distance moved: 0.2 units at 10 points each and a multiplier of 3 add 6.
  Modules::scorePlayer += d * pointBySpeed * float(Modules::xPointPlayer);
  if (Modules::textScorePlay) Modules::textScorePlay->text = ScoreText(Modules::scorePlayer);
  UpdateRivalStep();
}

// Appends to listCodeTerrain, so callers clear it first. A piece without information still gets an
// empty field, which keeps the later codes at their places.
void TerrainController::GetListCodeTerrainNow() {
  for (size_t i = 0; i < listShowTerrain.size(); ++i) {
    TerrainInformation* info = Info(listShowTerrain[i].Get());
    if (!listCodeTerrain.empty() || i > 0) listCodeTerrain += ";";
    listCodeTerrain += info ? info->codeTerrain : std::string();
  }
}

// Returns the scene in x, the position of the first piece in y, that piece's z in z and the ground
// height near the hero in w. The codes of the row are left in listCodeTerrain as the second half
// of the result. A scene outside the normal list gives all zeros and leaves the codes untouched.
Vector4 TerrainController::GetPointRunTerrain() {
  const int s = indexScenesNow;
  if (!IsNormalScene(s)) return {0, 0, 0, 0};
  float h = 0;
  if (GameObject* hero = Modules::mainCharacter.Get())
    if (auto* hc = hero->GetComponent<HeroController>()) h = hc->GetGroundNear();
  listCodeTerrain.clear();
  int b = runCodeTerrain - maxShowTerrainFront;
  // runCodeTerrain is the next position to lay, so the row began maxShowTerrainFront before it: 12
  // - 5 = 7. Below zero the row has wrapped: in a scene of 40, 2 - 5 + 40 = 37. The guide wraps
  // within its short loop, so there it is 2 - 5 + 5 = 2.
  if (b < 0) b += Modules::gameGuide == "YES" ? maxShowTerrainFront : SceneLength(s);
  if (listShowTerrain.size() > 1) {
    TerrainInformation* first = Info(listShowTerrain[0].Get());
    TerrainInformation* second = Info(listShowTerrain[1].Get());
    bool firstOk = first && first->supportMenu;
    // The second piece matters only when its near end is less than destanShowMore ahead of zero:
    // with length 60 and destanShowMore 20, when its centre is below 50.
    bool secondBlocks = second && !second->supportMenu &&
                        Z(second->gameObject()) < second->lengthTerrain / 2 + destanShowMore;
    if (!firstOk || secondBlocks) {
      if (firstOk) {
        // The first piece suits the menu and only the second is too near, so the same row is kept
        // with z 0, which centres the first piece at zero.
        GetListCodeTerrainNow();
        return {float(s), float(b), 0, 0};
      }
      // The first piece does not suit the menu: the nearest earlier position that does is taken.
      // The codes stay empty, since they would describe a different row. -1 says that no earlier
      // position fits.
      for (int pos = b - 1; pos >= 0; --pos)
        if (TerrainInformation* info = InfoAt(s, pos); info && info->supportMenu) return {float(s), float(pos), 0, 0};
      return {float(s), -1, 0, 0};
    }
  }
  if (listShowTerrain.empty()) return {float(s), float(b), 0, h};
  GetListCodeTerrainNow();
  return {float(s), float(b), Z(listShowTerrain[0].Get()), h};
}

// ---------------------------------------------------------------- rivals

void TerrainController::UpdateRivalStep() {
  // The rival lists are used as stacks: the back entry is the rival now on show and the one before
  // it comes next.
  GameObject* panel = Modules::panelHighScoreNow.Get();
  if (!panel || !panel->activeSelf()) return;
  Image* avatar = ChildOf<Image>(panel, "Avatar");
  Text* name = ChildOf<Text>(panel, "TextHighScore");
  const float target = Modules::totalScoreNow;
  if (Modules::scorePlayer >= target) {
    // Taken before the panel changes to the next rival, so that the ghost carries the picture of
    // the one just passed.
    Ref<Sprite> shown = avatar ? avatar->sprite : Ref<Sprite>();
    if (Modules::fbNameEnemy.empty()) {
      // The player's own best: the new-best moment.
      CreateEffectAvatar(shown, AllLanguages::Get(AllLanguages::playHighScore, Modules::indexLanguage));
      panel->SetActive(false);
      return;
    }
    CreateEffectAvatar(shown, name ? name->text : std::string());
    const size_t n = Modules::fbNameEnemy.size();
    if (n > 1) {
      // A neutral picture stands in until the next rival's arrives. With three rivals left the
      // passed one is at index 2 and the next at n - 2 = 1, because the lists are shortened only
      // afterwards.
      if (avatar) avatar->sprite = Modules::iconAvatarNull;
      StartCoroutine(LoadImage(Modules::fbAvatarEnemy[n - 2]));
      if (name) name->text = UpperCase(Modules::fbNameEnemy[n - 2]);
      Modules::totalScoreNow = Modules::fbHighScore[n - 2];
    } else {
      panel->SetActive(false);
    }
    // The three lists share their indexes and must shrink together. One rival is passed per call,
    // so a score that beats several works through them frame by frame.
    Modules::fbNameEnemy.pop_back();
    Modules::fbHighScore.pop_back();
    Modules::fbAvatarEnemy.pop_back();
    return;
  }
  if (Text* missing = Modules::textHighScore.Get())
    missing->text = std::to_string(Mathf::RoundToInt(target - Modules::scorePlayer));
}

void TerrainController::CreateEffectAvatar(Ref<Sprite> newSprite, const std::string& newName) {
  // A ghost that comes too soon after the last is dropped, not queued.
  if (Time::time() - oldTimeEffect < kRivalThrottle) return;
  oldTimeEffect = Time::time();
  GameObject* templ = effectAvatar.Get();
  GameObject* contain = containEffectAvatar.Get();
  if (!templ || !contain) return;
  GameObject* ghost = CopyPool::Take(templ, contain->transform());
  // A copy from the pool may still show an earlier rival, so picture and name are set each time.
  if (Image* a = ChildOf<Image>(ghost, "Avatar")) a->sprite = newSprite;
  SetPhrase(ChildOf<Text>(ghost, "TextHighScore"), newName);
  CopyPool::Give(ghost, kGhostLife);
}

// The url is taken by value because its list entry can be removed while the picture is still
// loading.
Routine TerrainController::LoadImage(std::string url) {
  if (Time::time() - oldTimeLoad < kRivalThrottle) co_return;
  oldTimeLoad = Time::time();
  // Named, not temporaries: GCC 12 mishandles a lambda inside a co_await
  // expression.
  std::function<void(Ref<Sprite>)> use = [url](Ref<Sprite> sprite) {
    // Only the rival still shown gets the picture.
    if (Modules::fbAvatarEnemy.empty() || Modules::fbAvatarEnemy.back() != url) return;
    if (Image* a = ChildOf<Image>(Modules::panelHighScoreNow.Get(), "Avatar")) a->sprite = sprite;
  };
  Routine load = ScoreProtocol::LoadAvatar(url, std::move(use));
  co_await std::move(load);
}

}  // namespace velmora
