// The rival panel of a race: the rival's avatar beside the live picture of
// his screen while the race runs, then the "YOU WIN" or "YOU LOSE" effect.
// The first result counts (wins, losses, the win milestones and their
// coins); when the effect's animation ends the result box opens over the
// hero in his winning or losing pose.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;
class Image;
class AudioClip;
class Animator;

class RunEffectViewEnemy : public Component {
 public:
  Ref<Text> textMessage;
  Color colorWin{0, 1, 0, 1};
  Color colorLose{1, 0, 0, 1};
  Ref<AudioClip> audioEffect;
  Ref<Image> avatarEnemy;
  Ref<Image> imageCheck;
  Ref<GameObject> imageLoading;
  Ref<Animator> myAni;  // kept for the scene; the panel's own animator is used
  bool statusRun = false;
  Ref<GameObject> modelResultOnline;
  bool mesWin = true;
  std::string stringTitle;
  int bonusCoins = 0;

  static void Reflect(TypeBuilder<RunEffectViewEnemy>& t);

  void ResetView();
  void StartView(bool gameWin);
  void HideEffect();

  // What a win pays when totalWin has just become `newTotalWin` and the
  // milestones up to `bonusWinBefore` were paid: the coins, the milestone
  // now reached (bonusWinBefore when none) and the number shown in the
  // title ("" when nothing is paid). A skipped milestone is paid with the
  // next one.
  struct Milestone {
    int coins = 0;
    int bonusWin = 0;
    std::string times;
  };
  static Milestone PayMilestone(int newTotalWin, int bonusWinBefore);
};

}  // namespace velmora
