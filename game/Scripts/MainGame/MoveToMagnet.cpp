/*
 * Flies a coin to its target at a fixed step per physics tick, counts it on arrival and hands it
 * back to its old parent, inactive and reset. Start detaches the coin, FixedUpdate moves it, and
 * DestroyMe is the one way out for both arrival and a cancelled flight. The component's own memory
 * comes from a free list shared by all instances, which KeepStorage can fill ahead of time.
 */
#include "game/Scripts/MainGame/MoveToMagnet.h"

#include <new>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Collider.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/HighItemsController.h"
#include "game/Scripts/MainGame/ItemInformation.h"

namespace velmora {

void MoveToMagnet::Reflect(TypeBuilder<MoveToMagnet>& t) {
  t.Field<&MoveToMagnet::speedMove>("speedMove");
  t.Field<&MoveToMagnet::radiusEnd>("radiusEnd");
  t.Method<&MoveToMagnet::DestroyMe>("DestroyMe");
}

namespace {

struct FreeList {
  std::vector<void*> blocks;
  std::size_t made = 0;  // blocks in the list or in use
  FreeList() { blocks.reserve(256); }
  ~FreeList() {
    for (void* p : blocks) ::operator delete(p);
  }
};

FreeList& Free() {
  static FreeList list;
  return list;
}

std::vector<void*>& FreeBlocks() { return Free().blocks; }

}  // namespace

void* MoveToMagnet::operator new(std::size_t size) {
  auto& blocks = FreeBlocks();
  // Only exact-size requests use the list; a larger derived type goes to the heap in both new and
  // delete.
  if (size == sizeof(MoveToMagnet) && !blocks.empty()) {
    void* p = blocks.back();
    blocks.pop_back();
    return p;
  }
  void* p = ::operator new(size);
  if (size == sizeof(MoveToMagnet)) ++Free().made;
  return p;
}

void MoveToMagnet::KeepStorage(std::size_t more) {
  FreeList& list = Free();
  list.made += more;
  // Every block made can come back at once without growing the list.
  list.blocks.reserve(list.made);
  for (std::size_t i = 0; i < more; ++i) list.blocks.push_back(::operator new(sizeof(MoveToMagnet)));
}

void MoveToMagnet::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  auto& blocks = FreeBlocks();
  // The list grows only when more coins fly at once than ever before; a
  // block that cannot be kept goes back to the heap.
  if (size == sizeof(MoveToMagnet)) {
    try {
      blocks.push_back(p);
      return;
    } catch (...) {
    }
    // The block leaves the list's care, so it no longer counts towards the reserve.
    --Free().made;
  }
  ::operator delete(p);
}

void MoveToMagnet::Start() {
  // Must be read before the next line clears the parent; DestroyMe needs it.
  oldParent = transform()->parent();
  transform()->SetParent(nullptr, true);
  // The hero's trigger no longer sees a coin on its way.
  if (auto* c = GetComponent<Collider>()) c->SetEnabled(false);
}

void MoveToMagnet::FixedUpdate() {
  if (done_) return;
  GameObject* target = myMagnet.Get();
  // A lost target or a finished game ends the flight without counting the coin.
  if (!target || Modules::statusGame == StatusGame::over) {
    DestroyMe();
    return;
  }
  Transform* t = transform();
  Vector3 goal = target->transform()->position();
  // The step is per tick, not per second: with both values at 0.1, a coin 0.35 away from a still
  // target moves three times, to 0.05, and is counted on the fourth tick.
  if (Vector3::Distance(t->position(), goal) > radiusEnd) {
    t->LookAt(goal);
    t->SetPosition(t->position() + t->forward() * speedMove);
    return;
  }
  if (GameObject* pool = Modules::poolOthers.Get())
    if (auto* high = pool->GetComponent<HighItemsController>()) high->PlayEffectEatCoins(t->position());
  Modules::coinPlayer += 1;
  if (Text* text = Modules::textCoinPlay.Get()) text->text = std::to_string(Modules::coinPlayer);
  DestroyMe();
}

void MoveToMagnet::DestroyMe() {
  if (done_) return;
  // Set first, so a second call or a late tick cannot count or return the coin again.
  done_ = true;
  GameObject* coin = gameObject();
  if (Transform* parent = oldParent.Get()) coin->transform()->SetParent(parent, true);
  if (auto* c = coin->GetComponent<Collider>()) c->SetEnabled(true);
  if (auto* info = coin->GetComponent<ItemInformation>()) info->ResetItem();
  coin->SetActive(false);
  Destroy(this);
}

}  // namespace velmora
