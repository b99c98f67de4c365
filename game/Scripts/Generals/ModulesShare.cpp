// The state record's part in sharing the game. A desktop has no social
// network to post to, so the message goes where a player can paste it:
// the clipboard, with a note on screen saying so. The share box promises
// the reward hero for sharing; the first share pays it.
#include <algorithm>

#include "engine/platform/Device.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/MenuNote.h"
#include "game/Scripts/MainGame/MessageShareFB.h"

namespace velmora {

bool Modules::CheckReceivedFB() {
  return bonusFacebook == "Yes" ||
         std::find(listHeroUnlock.begin(), listHeroUnlock.end(), codeHeroReward) != listHeroUnlock.end();
}

void Modules::ClickShareFB() {
  Device::SetClipboardText(MessageShareFB::ShareGame());
  MenuNote::Show(AllLanguages::Get(AllLanguages::menuShareCopied, indexLanguage));
  if (bonusFacebook == "Yes") return;
  if (std::find(listHeroUnlock.begin(), listHeroUnlock.end(), codeHeroReward) == listHeroUnlock.end()) {
    listHeroUnlock.push_back(codeHeroReward);
    SaveListHeroUnlock();
  }
  bonusFacebook = "Yes";
  SaveBonusFacebook();
}

}  // namespace velmora
