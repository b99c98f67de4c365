/*
 * Keeps a trail of coin groups and occasional power-ups running high above the track by recycling
 * pooled objects. FixedUpdate watches the group laid last and, once it has come near enough, lays
 * an inactive one at the far end, counting groups until it is time to change lanes. AddPowerUps
 * fills lanes beside the coins at most once in a lane run, and both place objects through Lay.
 * Lanes are -1, 0 and 1, five units apart.
 */
#include "game/Scripts/MainGame/HighItemsController.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/ItemInformation.h"
#include "game/Scripts/MainGame/MagnetController.h"
#include "game/Scripts/MainGame/PlayParticle.h"
#include "game/Scripts/MainGame/TerrainController.h"

namespace velmora {

void HighItemsController::Reflect(TypeBuilder<HighItemsController>& t) {
  t.Field<&HighItemsController::heighItems>("heighItems");
  t.Field<&HighItemsController::farMaxItems>("farMaxItems");
  t.Field<&HighItemsController::rangeChange>("rangeChange");
  t.Field<&HighItemsController::percentItems>("percentItems");
  t.Field<&HighItemsController::listCoins>("listCoins");
  t.Field<&HighItemsController::listItems>("listItems");
  t.Field<&HighItemsController::listParCoins>("listParCoins");
  t.Field<&HighItemsController::listParEatCoins>("listParEatCoins");
  t.Field<&HighItemsController::listParEatItems>("listParEatItems");
  t.Field<&HighItemsController::distance>("distance");
  t.Method<&HighItemsController::ResetAllItems>("ResetAllItems");
}

// Empty references in the lists are counted too, so the result is an upper bound; without a pool
// or controller it is 0.
int HighItemsController::MostOnOnePiece() {
  GameObject* pool = Modules::poolOthers.Get();
  auto* self = pool ? pool->GetComponent<HighItemsController>() : nullptr;
  return self ? int(self->listCoins.size() + self->listItems.size()) : 0;
}

void HighItemsController::KeepRoomOnCoins() {
  GameObject* pool = Modules::poolOthers.Get();
  auto* self = pool ? pool->GetComponent<HighItemsController>() : nullptr;
  if (!self) return;
  for (auto& r : self->listCoins) MagnetController::KeepRoomOnCoins(r.Get());
}

void HighItemsController::ResetAllItems() {
  // Room for every power-up, made before a run rather than in it.
  candidates_.reserve(listItems.size());
  for (auto& r : listCoins)
    if (r) r->SetActive(false);
  for (auto& r : listItems)
    if (r) r->SetActive(false);
}

// CallStart reads the item's z and may switch it off again, so activating and placing it must come
// first.
void HighItemsController::Lay(GameObject* item, float x) {
  item->SetActive(true);
  item->transform()->SetPosition({x, heighItems, farMaxItems});
  if (auto* info = item->GetComponent<ItemInformation>()) info->CallStart();
  // A child of the farthest piece, so it moves with the track.
  if (GameObject* last = TerrainController::LastPieceOfRow()) item->transform()->SetParent(last->transform(), true);
}

// The count starts at 1 because a group has just been laid at both places that call this; a draw
// of 15 ends the run after 14 more groups.
void HighItemsController::NewLaneRun() {
  totalCoinLane = Random::Range(Mathf::RoundToInt(rangeChange.x), Mathf::RoundToInt(rangeChange.y));
  runCoinLane = 1;
}

void HighItemsController::FixedUpdate() {
  if (Modules::statusGame != StatusGame::play) return;
  if (!Modules::useJumper && !Modules::useRocket && !Modules::useCable) {
    // Clears the sky once on landing. lockAllItem starts true, so nothing is cleared before the
    // first flight.
    if (!lockAllItem) {
      ResetAllItems();
      lockAllItem = true;
    }
    return;
  }
  lockAllItem = false;
  if (listCoins.empty()) return;
  if (oldIndexCoins < 0 || size_t(oldIndexCoins) >= listCoins.size()) oldIndexCoins = 0;
  GameObject* last = listCoins[size_t(oldIndexCoins)].Get();
  if (!last) return;
  // After ResetAllItems the last group is inactive, so a new flight starts its trail here, in the
  // current lane.
  if (!last->activeSelf()) {
    Lay(last, 5.0f * float(indexLane));
    NewLaneRun();
    return;
  }
  // Groups are laid at z = farMaxItems, so with 50 and a distance of 5 the next one waits until
  // the last is at 45 or nearer.
  if (last->transform()->position().z > farMaxItems - distance) return;
  int free = -1;
  for (size_t i = 0; i < listCoins.size(); ++i)
    if (listCoins[i] && !listCoins[i]->activeSelf()) {
      free = int(i);
      break;
    }
  if (free < 0) return;
  float x;
  if (indexLane == oldLane) {
    x = 5.0f * float(indexLane);
  } else {
    // First group after a lane change: halfway between the two lanes.
    int previous = oldLane;
    oldLane = indexLane;
    // A change goes to or from lane 0, so the nonzero lane gives the side: 0 to -1 lays at -2.5,
    // and 1 to 0 lays at 2.5.
    x = 2.5f * float(indexLane != 0 ? indexLane : previous);
  }
  Lay(listCoins[size_t(free)].Get(), x);
  oldIndexCoins = free;
  ++runCoinLane;
  // The equality gives power-ups a single chance in a run, at half its shortest length: the 8th
  // count when rangeChange.x is 16. useJumper makes that chance certain.
  if (runCoinLane == Mathf::RoundToInt(rangeChange.x / 2.0f) &&
      (Random::Range(0, 100) < percentItems || Modules::useJumper))
    AddPowerUps();
  if (runCoinLane < totalCoinLane) return;
  oldLane = indexLane;
  indexLane = indexLane != 0 ? 0 : (Random::Range(0, 2) == 0 ? -1 : 1);
  NewLaneRun();
}

// Must run before FixedUpdate changes indexLane, which here still names the lane the coins are in.
void HighItemsController::AddPowerUps() {
  std::vector<GameObject*>& candidates = candidates_;
  candidates.clear();
  for (auto& r : listItems) {
    GameObject* g = r.Get();
    if (!g || g->activeSelf()) continue;
    if (!Modules::useJumper)
      if (auto* info = g->GetComponent<ItemInformation>())
        if (info->typeItem == TypeItems::jetpack || info->typeItem == TypeItems::hoverbike) continue;
    candidates.push_back(g);
  }
  bool two = Modules::useJumper || Random::Range(0, 2) == 0;
  std::array<int, 2> lanes{};
  size_t laneCount = 0;
  // A draw of two needs two candidates; with fewer, nothing is laid.
  if (two) {
    if (candidates.size() >= 2) {
      if (indexLane == -1) lanes = {0, 1};
      else if (indexLane == 1) lanes = {0, -1};
      else lanes = {-1, 1};
      laneCount = 2;
    }
  } else if (!candidates.empty()) {
    lanes[0] = indexLane != 0 ? 0 : (Random::Range(0, 2) == 0 ? -1 : 1);
    laneCount = 1;
  }
  for (size_t i = 0; i < laneCount; ++i) {
    int lane = lanes[i];
    int k = Random::Range(0, int(candidates.size()));
    GameObject* g = candidates[size_t(k)];
    // Taking the pick out keeps one object from being laid in both lanes.
    candidates.erase(candidates.begin() + k);
    Lay(g, 5.0f * float(lane));
  }
}

// The first idle effect is hung on the parent so that it travels with it; when all are playing,
// none is shown.
void HighItemsController::PlayEffectCoin(GameObject* parent) {
  for (auto& r : listParCoins) {
    GameObject* g = r.Get();
    if (!g || PlayParticle::IsPlaying(g)) continue;
    g->transform()->SetParent(parent ? parent->transform() : nullptr, false);
    g->transform()->SetLocalPosition({0, 0, 0});
    PlayParticle::StartSystems(g);
    return;
  }
}

static void PlayPooled(std::vector<Ref<GameObject>>& pool, Vector3 point, bool coin) {
  for (auto& r : pool) {
    GameObject* g = r.Get();
    if (!g) continue;
    auto* p = g->GetComponent<PlayParticle>();
    if (!p || p->IsBusy()) continue;
    g->transform()->SetPosition(point);
    p->Play(coin);
    return;
  }
}

void HighItemsController::PlayEffectEatCoins(Vector3 pointShow) { PlayPooled(listParEatCoins, pointShow, true); }
void HighItemsController::PlayEffectEatItems(Vector3 pointShow) { PlayPooled(listParEatItems, pointShow, false); }

}  // namespace velmora
