// The main page's share and invite buttons.
#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/MessageShareFB.h"
#include "game/Scripts/MainGame/PageMainGame.h"

namespace velmora {

void PageMainGame::ButtonShareClick() {
  const auto& unlocked = Modules::listHeroUnlock;
  // The box promises the reward hero; once it is owned there is nothing to
  // promise and the share goes out at once.
  if (std::find(unlocked.begin(), unlocked.end(), Modules::codeHeroReward) != unlocked.end()) {
    PlayButtonSound();
    MessageShareFB::ShareGame();
    return;
  }
  OpenBox(shareFBBox.Get(), "StartShowMessage");
}

void PageMainGame::ButtonInviteClick() {
  if (Modules::coinMaxInvite > 0) {
    OpenBox(inviteFBBox.Get(), "StartShowMessage");
  } else {
    PlayButtonSound();
  }
}

}  // namespace velmora
