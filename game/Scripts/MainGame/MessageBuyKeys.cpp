/*
 * Offers a retry of the revive or a way out of it. StartShowMessage has the main page refresh the
 * price and key count; ButtonApply tries HandleReborn and, if that fails, declines just as
 * ButtonCancel does.
 */
#include "game/Scripts/MainGame/MessageBuyKeys.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/MenuBoxText.h"
#include "game/Scripts/MainGame/MessageSaveMe.h"
#include "game/Scripts/MainGame/PageMainGame.h"

namespace velmora {

void MessageBuyKeys::Reflect(TypeBuilder<MessageBuyKeys>& t) {
  t.Method<&MessageBuyKeys::StartShowMessage>("StartShowMessage");
  t.Method<&MessageBuyKeys::ButtonApply>("ButtonApply");
  t.Method<&MessageBuyKeys::ButtonCancel>("ButtonCancel");
}

void MessageBuyKeys::OnEnable() { TraceBox(gameObject(), true); }
void MessageBuyKeys::OnDisable() { TraceBox(gameObject(), false); }

void MessageBuyKeys::StartShowMessage() {
  // With no page instance, nothing is refreshed.
  if (PageMainGame* page = PageMainGame::Instance()) {
    page->UpdateNeedKeys(MessageSaveMe::PriceSaveMe());
    page->UpdateKeys();
  }
}

void MessageBuyKeys::ButtonApply() {
  // Hidden first, so that the game-over page opened by a decline is not
  // covered by this box.
  gameObject()->SetActive(false);
  // The button sound is played here only when the revive fails.
  if (!Modules::HandleReborn()) {
    MessageSaveMe::DeclineSaveMe();
    Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
  }
}

void MessageBuyKeys::ButtonCancel() {
  gameObject()->SetActive(false);
  MessageSaveMe::DeclineSaveMe();
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
}

}  // namespace velmora
