/*
 * Shows the stored options and lets the player change them. The values live in Modules, not in
 * this box: StartShowMessage copies them into the labels, the flag and the slider, and the
 * handlers write a new value back, apply it where needed and call Modules::SaveSettingValue. The
 * switch handlers also redraw their own label, so the box need not be filled again after a press.
 * The language is chosen in a separate list box, which is opened over this one and told to fill
 * itself.
 */
#include "game/Scripts/MainGame/MessageSetting.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/platform/Device.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/CallNotifications.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/MenuBoxText.h"
#include "game/Scripts/MainGame/MessageListLanguage.h"
#include "game/Scripts/MainGame/PageMainGame.h"

namespace velmora {

namespace {

constexpr const char* kDefaultPrivacyPage = "https://velmora.example/privacy";

// Exactly 1 means on; any other stored value reads as off.
const std::vector<std::string>& OnOff(int value) {
  return value == 1 ? AllLanguages::menuOn : AllLanguages::menuOff;
}

// The scale counts reduction, so it runs backwards: 0 is high, 1 medium and 2 low. A value outside
// 1 and 2 is shown as high.
const std::vector<std::string>& EffectLevel(int value) {
  if (value == 2) return AllLanguages::menuLow;
  if (value == 1) return AllLanguages::menuMedium;
  return AllLanguages::menuHigh;
}

// Agrees with OnOff: whatever is shown as off, even a stray 5, becomes 1 on the next press, and 1
// becomes 0.
int Flip(int value) { return value == 1 ? 0 : 1; }

}  // namespace

void MessageSetting::Reflect(TypeBuilder<MessageSetting>& t) {
#define F(x) t.Field<&MessageSetting::x>(#x);
  F(valueLanguage) F(valueVolumeBG) F(valueVolumeAT) F(valueReducedEffect) F(valueSkyEffect) F(valueCountryEnemy)
  F(valueCurvedWorld) F(valueReminder) F(iconFlag) F(sliderSensitivity) F(listLanguages) F(curvedWorld) F(textTitle) F(textLanguage)
  F(textBGMusic) F(textAGMusic) F(textLevelEffect) F(textSkyEffect) F(textSensitivity) F(textCompetitor)
  F(textCurvedWorld) F(textReminder) F(textButtonPrivacyPolicy) F(textButtonQuitGame)
#undef F
#define M(x) t.Method<&MessageSetting::x>(#x);
  M(StartShowMessage) M(ButtonLanguageClick) M(ButtonVolumeBGClick) M(ButtonVolumeATClick) M(ButtonReducedEffects)
  M(SliderSensitivity) M(ButtonCountryEnemy) M(ButtonCurvedWorld) M(ButtonReminder) M(ButtonPrivacyPolicy) M(ButtonQuitGame)
  M(ButtonCloseMessage)
#undef M
}

void MessageSetting::OnEnable() { TraceBox(gameObject(), true); }
void MessageSetting::OnDisable() { TraceBox(gameObject(), false); }

void MessageSetting::Update() {
  // The language list lies over this box and takes the back key itself.
  GameObject* list = listLanguages.Get();
  if (list && list->activeSelf()) return;
  if (TakeBackKey()) ButtonCloseMessage();
}

// OnEnable does not fill the box, so this has to be called when it is opened; otherwise the labels
// keep their earlier texts and values. It reads Modules and saves nothing.
void MessageSetting::StartShowMessage() {
  int i = Modules::indexLanguage;
  if (Image* flag = iconFlag.Get()) {
    // The sign is checked before the cast, because a negative index would turn into a huge size_t.
    // An index outside the list leaves the flag's sprite as it was, and the image is switched off
    // if it has none.
    if (i >= 0 && size_t(i) < AllLanguages::listIconLang.size()) flag->sprite = AllLanguages::listIconLang[size_t(i)];
    flag->SetEnabled(bool(flag->sprite));
  }
  SetPhrase(textTitle.Get(), AllLanguages::menuSetting);
  SetPhrase(textLanguage.Get(), AllLanguages::menuLanguage);
  SetPhrase(textBGMusic.Get(), AllLanguages::menuBGMusic);
  SetPhrase(textAGMusic.Get(), AllLanguages::menuActionSound);
  SetPhrase(textLevelEffect.Get(), AllLanguages::menuLevelEffect);
  SetPhrase(textSkyEffect.Get(), AllLanguages::menuSkyEffect);
  SetPhrase(textSensitivity.Get(), AllLanguages::menuSensitivity);
  SetPhrase(textCompetitor.Get(), AllLanguages::menuCompititor);
  SetPhrase(textCurvedWorld.Get(), AllLanguages::menuCurvedWorld);
  SetPhrase(textReminder.Get(), AllLanguages::menuReminder);
  SetPhrase(textButtonPrivacyPolicy.Get(), AllLanguages::menuPrivacyPolicy);
  SetPhrase(textButtonQuitGame.Get(), AllLanguages::menuQuitGame);
  SetPhrase(valueLanguage.Get(), AllLanguages::listLangShort);
  SetPhrase(valueVolumeBG.Get(), OnOff(Modules::volumeBackground));
  SetPhrase(valueVolumeAT.Get(), OnOff(Modules::volumeAction));
  SetPhrase(valueSkyEffect.Get(), OnOff(Modules::skyEffect));
  SetPhrase(valueCurvedWorld.Get(), OnOff(Modules::curvedWorld));
  SetPhrase(valueReminder.Get(), OnOff(Modules::allowReminder));
  SetPhrase(valueReducedEffect.Get(), EffectLevel(Modules::reducedEffect));
  SetPhrase(valueCountryEnemy.Get(), Modules::countryEnemy == 1 ? AllLanguages::menuCountry : AllLanguages::menuFriend);
  // Showing the stored value is not a change: nothing is saved for it.
  if (Slider* s = sliderSensitivity.Get()) s->SetValueWithoutNotify(float(Modules::valueSensitivity) / 100.0f);
}

void MessageSetting::ButtonLanguageClick() {
  PlayMenuButtonSound();
  GameObject* list = listLanguages.Get();
  OpenMenuBox(list);
  if (list) list->SendMessage("StartShowMessage");
}

// The flip comes first because the loop is restarted at the volume stored in Modules. Without a
// main page the music is left alone, but the choice is still shown and saved.
void MessageSetting::ButtonVolumeBGClick() {
  Modules::volumeBackground = Flip(Modules::volumeBackground);
  SetPhrase(valueVolumeBG.Get(), OnOff(Modules::volumeBackground));
  // From the start, at the new volume: silent when off, the loop again when on.
  if (PageMainGame* page = PageMainGame::Instance())
    Modules::PlayAudioClipLoop(Modules::audioBackgrond.Get(), page->transform());
  Modules::SaveSettingValue();
  PlayMenuButtonSound();
}

// The click sound is requested after the flip, so any use it makes of volumeAction sees the new
// setting.
void MessageSetting::ButtonVolumeATClick() {
  Modules::volumeAction = Flip(Modules::volumeAction);
  SetPhrase(valueVolumeAT.Get(), OnOff(Modules::volumeAction));
  Modules::SaveSettingValue();
  PlayMenuButtonSound();
}

// The stored value runs 0, 2, 1, 0. Any value other than 0 and 2 takes the last branch, so a stray
// one returns to 0, the level EffectLevel already showed for it.
void MessageSetting::ButtonReducedEffects() {
  // High, low, medium, high: one press from high goes straight to the
  // cheapest level, for the player whose phone struggles.
  if (Modules::reducedEffect == 0)
    Modules::reducedEffect = 2;
  else if (Modules::reducedEffect == 2)
    Modules::reducedEffect = 1;
  else
    Modules::reducedEffect = 0;
  SetPhrase(valueReducedEffect.Get(), EffectLevel(Modules::reducedEffect));
  Modules::SaveSettingValue();
  PlayMenuButtonSound();
}

// The slider works in fractions and the store in whole hundredths: 0.456 becomes 45.6 and is kept
// as 46, and StartShowMessage puts the handle back at 0.46. A further move to 0.459 also rounds to
// 46 and returns early.
void MessageSetting::SliderSensitivity(float value) {
  int sensitivity = Mathf::RoundToInt(value * 100.0f);
  // A drag reports every frame; the store is written (and flushed) only
  // when the whole-number value it keeps has changed.
  if (sensitivity == Modules::valueSensitivity) return;
  Modules::valueSensitivity = sensitivity;
  Modules::UpdateValueSensitivity();
  Modules::SaveSettingValue();
}

// Switches between 1, labelled with menuCountry, and 0, labelled with menuFriend. The label's test
// must match the one in StartShowMessage, or the text would differ after the box is reopened.
void MessageSetting::ButtonCountryEnemy() {
  Modules::countryEnemy = Modules::countryEnemy != 0 ? 0 : 1;
  SetPhrase(valueCountryEnemy.Get(), Modules::countryEnemy == 1 ? AllLanguages::menuCountry : AllLanguages::menuFriend);
  Modules::SaveSettingValue();
  PlayMenuButtonSound();
}

void MessageSetting::ButtonCurvedWorld() {
  Modules::curvedWorld = Flip(Modules::curvedWorld);
  SetPhrase(valueCurvedWorld.Get(), OnOff(Modules::curvedWorld));
  // The object's active state follows the stored value instead of being toggled, so the two cannot
  // drift apart. If no object is linked, the choice is still saved.
  if (GameObject* world = curvedWorld.Get()) world->SetActive(Modules::curvedWorld == 1);
  Modules::SaveSettingValue();
  PlayMenuButtonSound();
}

std::string MessageSetting::PrivacyPageAddress() { return Settings::Get("privacy_page", kDefaultPrivacyPage); }

void MessageSetting::ButtonReminder() {
  Modules::allowReminder = Flip(Modules::allowReminder);
  SetPhrase(valueReminder.Get(), OnOff(Modules::allowReminder));
  Modules::SaveSettingValue();
  // One call serves both directions and carries no argument, so the new value has to be in
  // Modules, and here also saved, before it is made.
  if (CallNotifications* reminders = CallNotifications::Instance()) reminders->ScheduleReminder();
  PlayMenuButtonSound();
}

void MessageSetting::ButtonPrivacyPolicy() {
  PlayMenuButtonSound();
  Device::OpenURL(PrivacyPageAddress());
}

// No save is needed before quitting, because each handler that changes an option has already saved
// it.
void MessageSetting::ButtonQuitGame() {
  PlayMenuButtonSound();
  Device::Quit();
}

// Shared by the close button and the back key. Closing has nothing to confirm or undo, since
// changes were applied as they were made.
void MessageSetting::ButtonCloseMessage() {
  PlayMenuButtonSound();
  CloseMenuBox(gameObject());
}

}  // namespace velmora
