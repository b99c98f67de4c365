// The main page's share and invite buttons.
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/PageMainGame.h"

namespace velmora {

void PageMainGame::ButtonShareClick() {
  // The box promises the reward hero; once it is received there is nothing
  // to promise and the share goes out at once.
  if (Modules::CheckReceivedFB()) {
    PlayButtonSound();
    Modules::ClickShareFB();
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
