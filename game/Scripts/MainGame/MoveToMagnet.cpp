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

std::vector<void*>& FreeBlocks() {
  static std::vector<void*> blocks = [] {
    std::vector<void*> v;
    v.reserve(256);
    return v;
  }();
  return blocks;
}

}  // namespace

void* MoveToMagnet::operator new(std::size_t size) {
  auto& blocks = FreeBlocks();
  if (size == sizeof(MoveToMagnet) && !blocks.empty()) {
    void* p = blocks.back();
    blocks.pop_back();
    return p;
  }
  return ::operator new(size);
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
  }
  ::operator delete(p);
}

void MoveToMagnet::Start() {
  oldParent = transform()->parent();
  transform()->SetParent(nullptr, true);
  // The hero's trigger no longer sees a coin on its way.
  if (auto* c = GetComponent<Collider>()) c->SetEnabled(false);
}

void MoveToMagnet::FixedUpdate() {
  if (done_) return;
  GameObject* target = myMagnet.Get();
  if (!target || Modules::statusGame == StatusGame::over) {
    DestroyMe();
    return;
  }
  Transform* t = transform();
  Vector3 goal = target->transform()->position();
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
  done_ = true;
  GameObject* coin = gameObject();
  if (Transform* parent = oldParent.Get()) coin->transform()->SetParent(parent, true);
  if (auto* c = coin->GetComponent<Collider>()) c->SetEnabled(true);
  if (auto* info = coin->GetComponent<ItemInformation>()) info->ResetItem();
  coin->SetActive(false);
  Destroy(this);
}

}  // namespace velmora
