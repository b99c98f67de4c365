/*
 * Prepares the place where a page's hero model stands and picks the model to stand there. A page
 * looks the hero up, instantiates it under the transform that Place returns and then moves it to
 * the hero layer.
 */
#include "game/Scripts/OtherPage/PageHeroStage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/HeroController.h"

namespace velmora::PageHeroStage {

Transform* Place(GameObject* page) {
  if (!page) return nullptr;
  GameObject* stage = Modules::GetChildObject(page, "Stage");
  if (!stage) return page->transform();
  Transform* t = stage->transform();
  Transform* parent = t->parent();
  Vector3 s = parent ? parent->lossyScale() : Vector3{1, 1, 1};
  auto inverse = [](float v) { return v != 0 ? 1.0f / v : 1.0f; };
  // The stage's scale cancels its parent's: under a canvas scaled to 0.5 it becomes 2, and 0.5
  // times 2 is 1 in the world. A zero axis gets 1, which avoids a division by zero.
  t->SetLocalScale({inverse(s.x), inverse(s.y), inverse(s.z)});
  t->SetPositionAndRotation({0, 0, 0}, Quaternion::identity());
  return t;
}

GameObject* FindHero(const std::string& codeHero) {
  for (auto& r : Modules::listHeroUse)
    if (auto* hc = r ? r->GetComponent<HeroController>() : nullptr; hc && hc->idHero == codeHero) return r.Get();
  return Modules::listHeroUse.empty() ? nullptr : Modules::listHeroUse[0].Get();
}

void SetStageLayer(GameObject* model) {
  if (model) Modules::SetLayer(model, "VAV-Hero", true);
}

}  // namespace velmora::PageHeroStage
