// The main page's texts in the not-enough-keys box.
#include <string>

#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/PageMainGame.h"

namespace velmora {

// Joins the label in the current language and the price with one space; leaves everything alone if
// the text is unset.
void PageMainGame::UpdateNeedKeys(int total) {
  if (Text* t = textNeedKeys.Get())
    t->text = AllLanguages::Get(AllLanguages::playKeyNeed, Modules::indexLanguage) + " " + std::to_string(total);
}

// Copies the key total once, so call it again after that total changes.
void PageMainGame::UpdateKeys() {
  if (Text* t = textTotalKeySave.Get()) t->text = std::to_string(Modules::totalKey);
}

}  // namespace velmora
