// The two free-reward boxes of the menu, free hoverboards and free keys:
// twins that differ only in their date stamp, phrases, balance and reward
// kind. A bar fills over secondsCooldown from the last stamp; once full the
// view button renews the stamp and records the reward kind, and CallReward
// grants it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Image;
class Text;

class CooldownReward : public Component {
 public:
  int secondsCooldown = 15;
  Ref<Image> runProgress;
  Ref<Text> textNumMenu;
  Ref<GameObject> messageBox;
  bool allowClick = false;
  Ref<Text> textTitle, textInfo, textStatus;
  // The view button, shown enabled only while the bar is full.
  Ref<GameObject> buttonView;

  static void Reflect(TypeBuilder<CooldownReward>& t);

  void OnDisable() override;

  void ShowMessageBox();
  void UpdateTime();
  void ButtonViewAdsClick();
  void ButtonCloseClick();
  // Grants the reward recorded by the last view press, once, when obj is true.
  void CallReward(bool obj);

 protected:
  struct Kind {
    const char* stamp;  // date stamp name in the preference store
    const std::vector<std::string>* title;
    const std::vector<std::string>* info;
    int* balance;
    void (*saveBalance)();
    const char* reward;  // value of itemBonusViewAds
  };
  explicit CooldownReward(const Kind& kind) : kind_(kind) {}

 private:
  float Progress(int64_t elapsed) const;
  void ShowStatus(bool ready);
  void Close();

  Kind kind_;
  bool rewardPending_ = false;
};

}  // namespace velmora
