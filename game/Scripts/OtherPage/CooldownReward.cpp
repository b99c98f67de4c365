#include "game/Scripts/OtherPage/CooldownReward.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/platform/Device.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/OtherPage/ButtonBuyItem.h"
#include "game/Scripts/OtherPage/CooldownKey.h"
#include "game/Scripts/OtherPage/CooldownSkis.h"

namespace velmora {

CooldownKey::CooldownKey()
    : CooldownReward({"GetKey", &AllLanguages::menuGetKeys, &AllLanguages::menuNoteKeys, &Modules::totalKey,
                      &Modules::SaveKey, "Key"}) {}

CooldownSkis::CooldownSkis()
    : CooldownReward({"GetSkis", &AllLanguages::menuGetHoverboard, &AllLanguages::menuNoteHoverboard,
                      &Modules::totalSkis, &Modules::SaveSkis, "Skis"}) {}

namespace {

// A uniform whole number from x up to y - 1, both rounded first; x itself
// when the range holds no number.
int DrawBonus(Vector2 range) {
  int low = Mathf::RoundToInt(range.x), high = Mathf::RoundToInt(range.y);
  return high > low ? Random::Range(low, high) : low;
}

}  // namespace

void CooldownReward::Reflect(TypeBuilder<CooldownReward>& t) {
#define F(x) t.Field<&CooldownReward::x>(#x);
  F(secondsCooldown)
  F(runProgress) F(textNumMenu) F(messageBox) F(allowClick) F(textTitle) F(textInfo) F(textStatus) F(buttonView)
#undef F
      t.Method<&CooldownReward::ShowMessageBox>("ShowMessageBox");
  t.Method<&CooldownReward::UpdateTime>("UpdateTime");
  t.Method<&CooldownReward::ButtonViewAdsClick>("ButtonViewAdsClick");
  t.Method<&CooldownReward::ButtonCloseClick>("ButtonCloseClick");
  t.Method<&CooldownReward::CallReward>("CallReward");
}

void CooldownReward::OnDisable() { CancelInvoke("UpdateTime"); }

void CooldownReward::ShowMessageBox() {
  SetPhrase(textTitle.Get(), *kind_.title, false);
  SetPhrase(textInfo.Get(), *kind_.info, true);
  int64_t elapsed = SecondsBetween(Modules::LoadOldDateTime(kind_.stamp), Device::Now());
  // A clock set back is dealt with by the first update, once the box is open.
  if (Image* bar = runProgress.Get(); bar && elapsed >= 0) bar->fillAmount = Progress(elapsed);
  ShowStatus(elapsed >= secondsCooldown);
  CancelInvoke("UpdateTime");
  InvokeRepeating("UpdateTime", 0, 1);
}

void CooldownReward::UpdateTime() {
  int64_t elapsed = SecondsBetween(Modules::LoadOldDateTime(kind_.stamp), Device::Now());
  if (elapsed < 0) {
    // The device clock was set back before the stamp. The interval starts
    // again from now, so a clock moved back never brings a reward sooner;
    // the balance is the player's and stays.
    Trace::Event("reward", {{"stamp", kind_.stamp}, {"action", "clock-back"}});
    if (Text* t = textNumMenu.Get()) t->text = std::to_string(*kind_.balance);
    Modules::SaveNewDateTime(kind_.stamp);
    Close();
    return;
  }
  if (Image* bar = runProgress.Get()) bar->fillAmount = Progress(elapsed);
  ShowStatus(elapsed >= secondsCooldown);
}

float CooldownReward::Progress(int64_t elapsed) const {
  if (secondsCooldown <= 0 || elapsed >= secondsCooldown) return 1;
  return std::max(float(elapsed), 0.0f) / float(secondsCooldown);
}

void CooldownReward::ShowStatus(bool ready) {
  allowClick = ready;
  SetPhrase(textStatus.Get(), ready ? AllLanguages::menuClickView : AllLanguages::menuPleaseWait, false);
  ButtonBuyItem::ShowBuyLook(buttonView.Get(), ready);
}

void CooldownReward::ButtonViewAdsClick() {
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
  if (!allowClick) return;
  Modules::SaveNewDateTime(kind_.stamp);
  Modules::itemBonusViewAds = kind_.reward;
  rewardPending_ = true;
  UpdateTime();
}

void CooldownReward::ButtonCloseClick() {
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
  Close();
}

void CooldownReward::Close() {
  CancelInvoke("UpdateTime");
  GameObject* box = messageBox ? messageBox.Get() : gameObject();
  if (auto* a = box->GetComponent<Animator>())
    a->SetTrigger("TriClose");
  else
    box->SetActive(false);
}

void CooldownReward::CallReward(bool obj) {
  // Only a reward this box recorded, once: a press on a bar still filling,
  // or a second call, grants nothing.
  if (!obj || !rewardPending_ || Modules::itemBonusViewAds != kind_.reward) return;
  rewardPending_ = false;
  // The menu's counter pops the difference and counts on its own.
  Modules::RewardKeysSkis();
}

}  // namespace velmora

namespace velmora {

void Modules::RewardKeysSkis() {
  if (itemBonusViewAds == "Skis") {
    totalSkis = std::min(totalSkis + DrawBonus(numberSkisBonus), maxHoverboard);
    SaveSkis();
  } else if (itemBonusViewAds == "Key") {
    totalKey += DrawBonus(numberKeyBonus);
    SaveKey();
  }
}

}  // namespace velmora
