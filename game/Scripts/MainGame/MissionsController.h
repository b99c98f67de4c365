// The mission box on the menu: the day's mission (collect a number of one
// kind of item in one run) with its reward, accepted or abandoned here.
#pragma once

#include "game/Scripts/MainGame/GoalBoxController.h"

namespace velmora {

class MissionsController : public GoalBoxController {
 public:
  // The item to collect and the reward, with their numbers.
  Ref<Image> iconRequire, iconResult;
  Ref<Text> numRequire, numResult;

  static void Reflect(TypeBuilder<MissionsController>& t);

  void SetValueContent(const std::string& dataString) override;
  void GetNewMissions() { GetNewGoal(); }

 protected:
  Goal Describe() const override;
};

}  // namespace velmora
