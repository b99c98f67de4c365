// What the mission box and the challenge box have in common: a daily goal
// fetched from the score server, shown with an apply button, accepted
// (saved, counted during runs) or abandoned with a cancel button. The two
// boxes differ only in their goal's strings and flags, which they describe
// with a Goal, and in how a goal is drawn (SetValueContent).
//
// Each box's component sits on the box itself, so the main page's messages
// ("StartShowMessage", "UpdateLanguage") reach it through the box object.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/WebRequest.h"

namespace velmora {

class Text;
class Image;

class GoalBoxController : public Component {
 public:
  Ref<GameObject> messageBox;
  // Shown while a goal is shown; textNoContent takes its place otherwise.
  Ref<GameObject> parentContent;
  Ref<Image> imageButApplyCancel;
  Color colorApply{0.2196f, 0.7569f, 0.4471f, 1};
  Color colorCancel{0.9098f, 0.2039f, 0.2275f, 1};
  // The fetch's polling step and budget (seconds).
  float requestTime = 0.1f;
  float maxTime = 10;
  Ref<Text> textTitle, textInfo, textNote, textNoContent, textApplyCancel;

  // A box shown with no accepted goal asks the server for one.
  void OnEnable() override;
  void OnDisable() override;

  void StartShowMessage(bool updateLanguages);
  void UpdateLanguage();
  void ButtonApplyCancelClick();
  void ButtonCloseClick();
  void HandleFailLoad();
  virtual void SetValueContent(const std::string& dataString) = 0;

  // A fetch is under way (the box shows its no-goal text meanwhile).
  bool loading() const { return loading_; }

 protected:
  // The state-record fields and texts of one kind of goal.
  struct Goal {
    std::string* dataUse;
    std::string* dataNew;
    std::string* dataOld;
    bool* autoGet;
    bool* newDay;
    size_t fieldCount;
    const std::string* link;
    WebRequest::Form form;
    void (*reset)();
    void (*save)();
    const std::vector<std::string>* title;
    const std::vector<std::string>* info;
    const std::vector<std::string>* note;
    const std::vector<std::string>* noContent;
  };
  virtual Goal Describe() const = 0;

  // Accepts the offered goal (GetNewMissions, GetNewChallenge).
  void GetNewGoal();
  // Fetches the current goal and offers it (GetValueMissions, GetValueChallenge).
  Routine GetValue();
  void StartFetch();

  template <class T>
  static void ReflectBox(TypeBuilder<T>& t) {
    t.template Field<&T::messageBox>("messageBox");
    t.template Field<&T::parentContent>("parentContent");
    t.template Field<&T::imageButApplyCancel>("imageButApplyCancel");
    t.template Field<&T::colorApply>("colorApply");
    t.template Field<&T::colorCancel>("colorCancel");
    t.template Field<&T::requestTime>("requestTime");
    t.template Field<&T::maxTime>("maxTime");
    t.template Field<&T::textTitle>("textTitle");
    t.template Field<&T::textInfo>("textInfo");
    t.template Field<&T::textNote>("textNote");
    t.template Field<&T::textNoContent>("textNoContent");
    t.template Field<&T::textApplyCancel>("textApplyCancel");
    t.template Method<&T::StartShowMessage>("StartShowMessage");
    t.template Method<&T::UpdateLanguage>("UpdateLanguage");
    t.template Method<&T::ButtonApplyCancelClick>("ButtonApplyCancelClick");
    t.template Method<&T::ButtonCloseClick>("ButtonCloseClick");
    t.template Method<&T::HandleFailLoad>("HandleFailLoad");
    t.template Method<&T::SetValueContent>("SetValueContent");
  }

 private:
  void SetButton(bool cancel);
  void ShowGoal(const std::string& dataString);
  bool loading_ = false;
};

}  // namespace velmora
