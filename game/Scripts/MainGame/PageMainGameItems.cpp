// The main page's run-start item buttons: one button per owned kind of run-
// start item (head start, score booster), made when a run begins and made
// again when a reward during the run changes what is owned.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/CopyPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/ButtonItemBuy.h"
#include "game/Scripts/MainGame/PageMainGame.h"

namespace velmora {

void PageMainGame::CreateButtonItemBuys() {
  bool headStart = Modules::totalHeadStart > 0;
  if (headStart) CallButtonItemBuy(0, 0, Modules::iconHeadStart.Get(), Modules::totalHeadStart, "headStart");
  if (Modules::totalScoreBooster > 0)
    CallButtonItemBuy(0, headStart ? 120.0f : 0.0f, Modules::iconScoreBooster.Get(), Modules::totalScoreBooster,
                      "scoreBooster");
  // The hero's ceiling test opens the head start once the sky is clear.
  Modules::SetAllowHoverbike(false);
}

void PageMainGame::CallButtonItemBuy(float pointX, float pointY, Sprite* iconButton, int totalTime,
                                     const std::string& codeItem) {
  GameObject* templ = panelShowBuyItems.Get();
  GameObject* contain = containButtonBuy.Get();
  if (!templ || !contain) return;
  GameObject* button = CopyPool::Take(templ, contain->transform());
  if (auto* rect = button->GetComponent<RectTransform>()) rect->SetLocalPosition({pointX, pointY, 0});
  else button->transform()->SetLocalPosition({pointX, pointY, 0});
  auto* item = button->GetComponent<ButtonItemBuy>();
  if (!item) item = button->AddComponent<ButtonItemBuy>();
  item->codeItem = codeItem;
  if (Transform* icon = button->transform()->Find("Icon"))
    if (auto* image = icon->GetComponent<Image>()) image->sprite = iconButton;
  if (Transform* number = button->transform()->Find("Number"))
    if (auto* text = number->GetComponent<Text>()) text->text = std::to_string(totalTime);
  Modules::ShowHeadStartLock(button, !Modules::allowUseHoverbike);
  if (auto* anim = button->GetComponent<Animator>()) anim->SetTrigger("TriOpen");
}

void PageMainGame::ReCreateButtonItemBuys() {
  if (GameObject* contain = containButtonBuy.Get())
    for (int i = contain->childCount() - 1; i >= 0; --i)
      if (contain->childObject(i)->GetComponent<ButtonItemBuy>()) CopyPool::Give(contain->childObject(i));
  CreateButtonItemBuys();
}

}  // namespace velmora
