#include "game/Scripts/MainGame/MessageSaveMe.h"

#include <algorithm>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/MenuBoxText.h"

namespace velmora {

void MessageSaveMe::Reflect(TypeBuilder<MessageSaveMe>& t) {
  t.Field<&MessageSaveMe::iconCooldown>("iconCooldown");
  t.Field<&MessageSaveMe::textKey>("textKey");
  t.Field<&MessageSaveMe::totalTextKey>("totalTextKey");
  t.Field<&MessageSaveMe::timeCooldown>("timeCooldown");
  t.Field<&MessageSaveMe::butShareVideo>("butShareVideo");
  t.Field<&MessageSaveMe::textSaveMe>("textSaveMe");
  t.Field<&MessageSaveMe::textButUpVideo>("textButUpVideo");
  t.Method<&MessageSaveMe::StartShowMessage>("StartShowMessage");
  t.Method<&MessageSaveMe::ButtonSaveMeClick>("ButtonSaveMeClick");
  t.Method<&MessageSaveMe::PanelOutsideClick>("PanelOutsideClick");
}

void MessageSaveMe::OnEnable() { TraceBox(gameObject(), true); }
void MessageSaveMe::OnDisable() { TraceBox(gameObject(), false); }

int MessageSaveMe::PriceSaveMe() { return 1 << std::clamp(Modules::timeSaveMe, 0, 30); }

void MessageSaveMe::DeclineSaveMe() {
  if (Modules::bonusFirst <= 0) {
    Modules::ShowBonusFirst();
  } else {
    Modules::HandleGameOver();
  }
}

void MessageSaveMe::StartShowMessage() {
  Modules::SetStatusButShareVideo(butShareVideo.Get());
  SetPhrase(textSaveMe.Get(), AllLanguages::playSaveMe);
  SetPhrase(textButUpVideo.Get(), AllLanguages::menuUpVideo);
  SetPhrase(totalTextKey.Get(), std::to_string(Modules::totalKey));
  SetPhrase(textKey.Get(), std::to_string(PriceSaveMe()));
  if (Image* ring = iconCooldown.Get()) ring->fillAmount = 1;
  totalTime = Modules::SecondsToTimePerFrame(timeCooldown);
  tunTime = 0;
  mesShow = true;
}

void MessageSaveMe::FixedUpdate() {
  if (!mesShow) return;
  if (tunTime < totalTime) {
    ++tunTime;
    if (Image* ring = iconCooldown.Get()) ring->fillAmount = 1.0f - float(tunTime) / float(totalTime);
    return;
  }
  mesShow = false;
  DeclineSaveMe();
  gameObject()->SetActive(false);
}

void MessageSaveMe::ButtonSaveMeClick() {
  // Only while the offer runs: once it is taken the box plays its closing
  // animation, and a second tap then must not buy a second revive.
  if (!mesShow || tunTime >= totalTime) return;
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
  if (!Modules::HandleReborn()) {
    if (GameObject* box = Modules::mesNotEnoughKey.Get()) {
      box->SetActive(true);
      if (auto* a = box->GetComponent<Animator>()) a->SetTrigger("TriOpen");
      box->SendMessage("StartShowMessage");
    }
  }
  // The closing animation hides the box at its end; without one it goes now.
  auto* a = GetComponent<Animator>();
  if (a && a->controller && a->enabled()) {
    a->SetTrigger("TriClose");
  } else {
    gameObject()->SetActive(false);
  }
  tunTime = 0;
  mesShow = false;
}

void MessageSaveMe::PanelOutsideClick() {
  // A tap while the box closes after a revive or a move to the
  // not-enough-keys box is not a decline.
  if (!mesShow) return;
  mesShow = false;
  DeclineSaveMe();
  gameObject()->SetActive(false);
}

}  // namespace velmora
