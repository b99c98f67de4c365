/*
 * Keeps a buy button's look in step with CanBuy and shows short refusal notes, while derived
 * classes supply the purchase rule and the row's normal text.
 */
#include "game/Scripts/OtherPage/ShopBuyButton.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/OtherPage/ButtonBuyItem.h"

namespace velmora {

void ShopBuyButton::Start() {
  if (Text* note = textNote.Get()) originColorNote = note->color;
}

void ShopBuyButton::Update() {
  int look = CanBuy() ? 1 : 0;
  // The look is redrawn only when it changes. The initial -1 matches neither state, so the first
  // Update draws it.
  if (look == lookShown_) return;
  lookShown_ = look;
  ButtonBuyItem::ShowBuyLook(gameObject(), look == 1);
}

void ShopBuyButton::OnDisable() {
  if (!IsInvoking("ReturnValueTotal")) return;
  // The pending call is replaced by a direct one, so the note is restored now and not a second
  // time later.
  CancelInvoke("ReturnValueTotal");
  ReturnValueTotal();
}

void ShopBuyButton::BeginClick() {
  if (Text* note = textNote.Get()) note->font = LanguageFont(true);
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
}

void ShopBuyButton::ShowTimedNote(const std::vector<std::string>& phrase, Color color) {
  if (Text* note = textNote.Get()) {
    note->text = Say(phrase);
    note->color = color;
  }
  // A second refusal restarts the timer; otherwise the first one's call would cut the new note
  // short.
  CancelInvoke("ReturnValueTotal");
  Invoke("ReturnValueTotal", 1);
}

}  // namespace velmora
