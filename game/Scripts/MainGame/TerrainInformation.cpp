/*
 * Puts the objects on a terrain piece back to their starting state whenever the piece is laid.
 * GetStart has to run first: it gathers the objects into a display list and an alternate list and
 * records their local positions under the same indices. Restart then resets everything at once, or
 * sets startReset and leaves Update to work through both lists in small portions.
 */
#include "game/Scripts/MainGame/TerrainInformation.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/BarrierController.h"
#include "game/Scripts/MainGame/ItemInformation.h"

namespace velmora {

void TerrainInformation::Reflect(TypeBuilder<TerrainInformation>& t) {
  t.Field<&TerrainInformation::codeTerrain>("codeTerrain");
  t.Field<&TerrainInformation::lengthTerrain>("lengthTerrain");
  t.Field<&TerrainInformation::listTerrainRan>("listTerrainRan");
  t.Field<&TerrainInformation::percentRan>("percentRan");
  t.Field<&TerrainInformation::supportMenu>("supportMenu");
  t.Field<&TerrainInformation::objectTwoSide>("objectTwoSide");
  t.Field<&TerrainInformation::containDisplays>("containDisplays");
  t.Field<&TerrainInformation::containInsteads>("containInsteads");
  t.Field<&TerrainInformation::coinDisplays>("coinDisplays");
  t.Field<&TerrainInformation::coinInsteads>("coinInsteads");
  t.Field<&TerrainInformation::listObjectChilds>("listObjectChilds");
  t.Field<&TerrainInformation::handelPerTime>("handelPerTime");
  t.Method<&TerrainInformation::GetStart>("GetStart");
}

static void AddChildren(GameObject* parent, std::vector<Ref<GameObject>>& out) {
  if (!parent) return;
  for (int i = 0; i < parent->childCount(); ++i) out.emplace_back(parent->childObject(i));
}

// Appends without clearing, so a second call would enter each object twice.
void TerrainInformation::GetStart() {
  AddChildren(containDisplays.Get(), listDisplays);
  AddChildren(containInsteads.Get(), listInsteads);
  // Coins sit in groups inside their container, so they are collected one level deeper than the
  // other objects.
  if (GameObject* g = coinDisplays.Get())
    for (int i = 0; i < g->childCount(); ++i) AddChildren(g->childObject(i), listDisplays);
  if (GameObject* g = coinInsteads.Get())
    for (int i = 0; i < g->childCount(); ++i) AddChildren(g->childObject(i), listInsteads);
  for (auto& r : listObjectChilds) {
    GameObject* g = r.Get();
    if (!g) continue;
    // An object that is itself a barrier or an item is entered directly; another one counts as a
    // container and its children are entered instead.
    if (g->GetComponent<BarrierController>() || g->GetComponent<ItemInformation>()) {
      listDisplays.emplace_back(g);
    } else {
      AddChildren(g, listDisplays);
    }
  }
  // A missing object gets a zero position, so that both lists keep matching indices.
  for (auto& r : listDisplays) listOriginPointDisplays.push_back(r ? r->transform()->localPosition() : Vector3{});
  for (auto& r : listInsteads) listOriginPointInsteads.push_back(r ? r->transform()->localPosition() : Vector3{});
}

void TerrainInformation::HideInstead(size_t i) {
  GameObject* g = listInsteads[i].Get();
  if (!g) return;
  g->transform()->SetLocalPosition(listOriginPointInsteads[i]);
  g->SetActive(false);
}

// CallStart comes last, when the object is active and back in its recorded place.
void TerrainInformation::StartDisplay(size_t i) {
  GameObject* g = listDisplays[i].Get();
  if (!g) return;
  g->SetActive(true);
  g->transform()->SetLocalPosition(listOriginPointDisplays[i]);
  if (auto* b = g->GetComponent<BarrierController>()) {
    b->CallStart();
  } else if (auto* item = g->GetComponent<ItemInformation>()) {
    item->CallStart();
  }
}

void TerrainInformation::Restart(bool handleSafe) {
  if (GameObject* side = objectTwoSide.Get()) side->SetActive(Modules::reducedEffect != 2);
  if (handleSafe) {
    // Rewinding the cursor makes a reset that is still under way begin again from the first
    // alternate.
    runReset = 0;
    typeReset = 0;
    startReset = true;
    return;
  }
  // Alternates first: starting a dressing object may switch its alternate on.
  for (size_t i = 0; i < listInsteads.size(); ++i) HideInstead(i);
  for (size_t i = 0; i < listDisplays.size(); ++i) StartDisplay(i);
}

void TerrainInformation::Update() {
  if (!startReset) return;
  // Each pass handles one entry or one change of phase. With handelPerTime at 5, three alternates
  // and four displays, the first frame hides three, changes phase and starts one display; the
  // second starts the other three and finishes.
  for (int step = 0; step < handelPerTime; ++step) {
    if (typeReset == 0) {
      if (size_t(runReset) < listInsteads.size()) {
        HideInstead(size_t(runReset));
        ++runReset;
      } else {
        typeReset = 1;
        runReset = 0;
      }
    } else {
      if (size_t(runReset) < listDisplays.size()) {
        StartDisplay(size_t(runReset));
        ++runReset;
      } else {
        startReset = false;
        runReset = 0;
        typeReset = 0;
        return;
      }
    }
  }
}

bool TerrainInformation::CheckMoveObject(GameObject* obj) {
  auto* b = obj ? obj->GetComponent<BarrierController>() : nullptr;
  return b && b->speedMove < 0;
}

// For a barrier this is the near edge, not the centre: z 50 with length 20 gives 40.
float TerrainInformation::GetPointObject(GameObject* obj) {
  if (!obj) return 0;
  float z = obj->transform()->position().z;
  if (auto* b = obj->GetComponent<BarrierController>()) z -= b->lengthBarrier / 2;
  return z;
}

// Puts barriers with a negative speedMove first and orders each group by ascending GetPointObject.
void TerrainInformation::SortList(std::vector<Ref<GameObject>>& list) {
  for (size_t i = 0; i + 1 < list.size(); ++i)
    for (size_t j = i; j < list.size(); ++j) {
      // Both flags are read again on each pass because a swap changes what stands at i.
      bool mi = CheckMoveObject(list[i].Get()), mj = CheckMoveObject(list[j].Get());
      if (mi && !mj) continue;
      if (!mi && mj) {
        std::swap(list[i], list[j]);
      } else if (GetPointObject(list[j].Get()) < GetPointObject(list[i].Get())) {
        std::swap(list[i], list[j]);
      }
    }
}

}  // namespace velmora
