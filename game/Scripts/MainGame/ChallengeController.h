// The challenge box on the menu: the day's word, whose letters are to be
// collected in order in one run, with its reward kind; accepted or
// abandoned here.
#pragma once

#include "game/Scripts/MainGame/GoalBoxController.h"

namespace velmora {

class ChallengeController : public GoalBoxController {
 public:
  // The word to collect.
  Ref<Text> textValueText;

  static void Reflect(TypeBuilder<ChallengeController>& t);

  void SetValueContent(const std::string& dataString) override;
  void GetNewChallenge() { GetNewGoal(); }

 protected:
  Goal Describe() const override;
};

}  // namespace velmora
