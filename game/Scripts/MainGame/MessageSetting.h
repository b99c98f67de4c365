// The settings box: music and sound switches, the effects level, the swipe
// sensitivity, where rival scores come from, the curved world, the
// language, the return reminder, the privacy policy and quitting. Every change is saved at once
// and takes effect at once.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;
class Image;
class Slider;

class MessageSetting : public Component {
 public:
  Ref<Text> valueLanguage, valueVolumeBG, valueVolumeAT, valueReducedEffect, valueSkyEffect, valueCountryEnemy,
      valueCurvedWorld, valueReminder;
  Ref<Image> iconFlag;
  Ref<Slider> sliderSensitivity;
  Ref<GameObject> listLanguages;
  Ref<GameObject> curvedWorld;
  Ref<Text> textTitle, textLanguage, textBGMusic, textAGMusic, textLevelEffect, textSkyEffect, textSensitivity,
      textCompetitor, textCurvedWorld, textReminder, textButtonPrivacyPolicy, textButtonQuitGame;

  static void Reflect(TypeBuilder<MessageSetting>& t);
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void StartShowMessage();
  void ButtonLanguageClick();
  void ButtonVolumeBGClick();
  void ButtonVolumeATClick();
  void ButtonReducedEffects();
  void SliderSensitivity(float value);
  void ButtonCountryEnemy();
  void ButtonCurvedWorld();
  // Turning reminders off cancels the pending one; on schedules it again.
  void ButtonReminder();
  void ButtonPrivacyPolicy();
  void ButtonQuitGame();
  void ButtonCloseMessage();

  // The privacy-policy page: the "privacy_page" setting, else the game's own.
  static std::string PrivacyPageAddress();
};

}  // namespace velmora
