// The timer panel of a running power-up in the run's HUD. Modules
// SetPanelShowItem takes a copy of a panel template into containMesItems (a
// kept one when there is one, see CopyPool) and adds this component; from then on the panel counts its power-up's duration in fixed
// steps, shows the time left in the fill of its child "RunTime", and at the
// end closes, ends the power-up on the hero and lets the panels above it in
// its column drop one row.
//
// The panels sit in two columns: even slots on the left, odd slots on the
// right, slot / 2 being the row. They carry a UIStackBody and are pushed down
// when they appear and when a place below them is freed; the column's floor
// and the panels below stop them.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "game/Scripts/MainGame/TypeItems.h"

namespace velmora {

class Image;

class PanelShowUseItem : public Component {
 public:
  int numberSlot = 0;
  TypeItems codeItemNow = TypeItems::coin;
  Vector2 timeUseItem{0, 0};  // duration bounds, seconds (minimum, maximum)
  int totalTime = 0;          // duration in fixed steps
  int runTimeCool = 0;        // fixed steps elapsed
  Ref<Image> imgProgressBar;
  bool handleContent = true;  // end the power-up on the hero when the panel goes

  // The push that makes a panel fall into its place.
  static constexpr Vector2 kForceDown{1, -7000};
  // Seconds of the close animation before the panel goes.
  static constexpr float kCloseSeconds = 0.3f;

  static void Reflect(TypeBuilder<PanelShowUseItem>& t);

  void Start() override;
  void FixedUpdate() override;

  // A new random duration between the bounds, counted from now. Also takes
  // back a close that is under way: a power-up picked up again while its
  // panel closes goes on.
  void ResetTime(Vector2 newTime);
  // Closes the panel at the next step; with handleContentInput the power-up
  // ends on the hero when it goes.
  void RemovePanel(bool handleContentInput);
  void SetClosePanel();
  void DestroyPanel();

  // A kept panel keeps its timer: back to how AddComponent makes it.
  void ResetForReuse() override;
  // Closing (its close animation runs) or gone.
  bool isClosing() const { return closing_; }
  // Pushes the panel down into its column.
  void PushDown();

 private:
  void EndPowerUpOnHero() const;

  bool removeRequested_ = false;  // RemovePanel since the last ResetTime
  bool closing_ = false;
  bool destroyed_ = false;
};

}  // namespace velmora
