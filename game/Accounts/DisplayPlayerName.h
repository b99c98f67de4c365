// The signed-in player's display name on a label (the menu's name pill).
// The label's pill shows only while there is a name; tapping it opens the
// accounts leaderboard.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;

class DisplayPlayerName : public Component {
 public:
  Ref<Text> PlayerNameText;
  // The pill around the label, shown while there is a name.
  Ref<GameObject> panelName;

  static constexpr float kLoopSeconds = 20.0f;

  static void Reflect(TypeBuilder<DisplayPlayerName>& t);
  void Start() override;
  void Update() override;
  void ButtonLeaderboardClick();

 private:
  Routine NameLoop();
  void ShowName();
};

}  // namespace velmora
