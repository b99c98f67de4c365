// A run-start item button in the run's HUD: the head start (a hoverbike ride)
// or the score booster (+1 to the multiplier for the rest of the run). The
// main page copies one per owned kind into containButtonBuy at run start; a
// button stays and can be used again while items are left, and closes when
// the last one is used. The buttons stack with UIStackBody; when one closes,
// its close animation lets the others drop into its place.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class ButtonItemBuy : public Component {
 public:
  std::string codeItem;  // "headStart" or "scoreBooster"

  static void Reflect(TypeBuilder<ButtonItemBuy>& t);

  // A new button falls into its place.
  void Start() override;

  // Uses one item, only during play. The head start needs the head-start
  // lock open and, during the first-run guide, its step 5; the score booster
  // is never used during the guide.
  void ClickButton();
  // Called at the end of the close animation: the other buttons drop into
  // the freed place and this one is switched off.
  void AddForeDown();
  // Ends the first-run guide (1 s after its last step).
  void RemoveGuide();

 private:
  bool UseHeadStart();
  bool UseScoreBooster();
  void EndGuideAtHeadStart();
};

}  // namespace velmora
