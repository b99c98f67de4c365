/*
 * Sends the entry's code to the camera object of the hero page and switches the entry between two
 * looks. ShowLook sets image, badge layer and turning together, so the three stay in step.
 * ButtonClick itself changes the look of this entry only.
 */
#include "game/Scripts/OtherPage/ChangeImageClick.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/OtherPage/RotateZModels.h"

namespace velmora {

void ChangeImageClick::ButtonClick(const std::string& nameFunction) {
  GameObject* page = Modules::containHeroConstruct.Get();
  // Without the page or its camera the message is dropped, but the entry still shows itself
  // selected.
  if (GameObject* cam = page ? Modules::GetChildObject(page, "MainCamera") : nullptr)
    cam->SendMessage(nameFunction, codeObject);
  ShowSelected();
}

void ChangeImageClick::ShowSelected() { ShowLook(true); }
void ChangeImageClick::ShowNotSelected() { ShowLook(false); }

void ChangeImageClick::ShowLook(bool selected) {
  if (auto* image = GetComponent<Image>()) {
    image->sprite = selected ? spriteFrontButton : spriteOriginButton;
    image->color = selected ? colorFontButton : colorOriginButton;
  }
  GameObject* g = gameObject();
  // The children are found by position, so their order matters; with a single child only the layer
  // changes.
  if (g->childCount() > 0) Modules::SetLayer(g->childObject(0), selected ? "Default" : "VAV-Night", true);
  if (g->childCount() > 1)
    if (auto* turn = g->childObject(1)->GetComponent<RotateZModels>()) {
      if (selected)
        turn->StartRotate();
      else
        turn->StopRotate();
    }
}

}  // namespace velmora
