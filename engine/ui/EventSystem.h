// Turns the pointer (engine/core Input) into events for the widgets under
// it, once a frame, as the usual event system does:
//
// - press: the nearest object at or above the hit one that takes presses
//   gets OnPointerDown; the nearest that takes drags is told a drag may
//   follow;
// - move while pressed, past dragThreshold (reference units) from the
//   press, or at once for a widget that asks (a slider): the drag begins;
//   if the drag's owner is not the pressed widget (a scroll view over a
//   button), the press is cancelled and the release will not click;
// - release: OnPointerUp to the pressed widget; a click when the release is
//   over the same widget that was pressed;
// - every frame while held: OnPointerStay to the nearest taker above the
//   pressed object; entering and leaving objects: OnPointerEnter / Exit.
//
// A press outside the focused input field ends its edit. One event system
// is current: the last one switched on.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/PointerHandler.h"

namespace velmora {

class EventSystem final : public Component {
 public:
  float dragThreshold = 10;

  static void Reflect(TypeBuilder<EventSystem>& t) { t.Field<&EventSystem::dragThreshold>("dragThreshold"); }

  static EventSystem* current();
  // Whether a UI graphic that catches the pointer is under it now (to let
  // the game's own touch handling ignore presses on buttons).
  static bool IsPointerOverUI();
  // The UI object under a screen point, layout brought up to date first.
  static GameObject* RaycastAt(Vector2 screenPoint);

  const PointerEventData& pointer() const { return data_; }

  // One pointer event, as Update feeds them from Input (tests, and a
  // platform that has several events in a frame, call these directly).
  void PointerDown(Vector2 screenPoint);
  void PointerMove(Vector2 screenPoint);
  void PointerUp(Vector2 screenPoint);
  // The held-press event, once a frame while pressed.
  void PointerStay();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void UpdateHover(GameObject* hit);
  float ThresholdPixels() const;

  PointerEventData data_;
  Ref<GameObject> rawPress_;
  Vector2 lastInput_{-1e9f, -1e9f};
};

}  // namespace velmora
