// Base of the widgets the player presses: buttons, sliders, text inputs.
//
// It tracks whether the pointer is over it and pressed, and tints its
// target graphic for the state it is in (normal, highlighted, pressed,
// disabled), fading over fadeDuration seconds of real time so the look
// changes while the game is paused too.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace velmora {

enum class SelectableTransition { None, ColorTint };
VELMORA_ENUM_NAMES(SelectableTransition, "None", "ColorTint");

class Selectable : public Component, public PointerHandler {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  SelectableTransition transition = SelectableTransition::ColorTint;
  Ref<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
  Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;

  static void Reflect(TypeBuilder<Selectable>& t);

  // Interactable and switched on.
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  State currentState() const;
  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }

  uint32_t PointerEvents() const override { return kPointerEnter | kPointerExit | kPointerDown | kPointerUp; }
  void OnPointerEnter(PointerEventData&) override { pointerInside_ = true; }
  void OnPointerExit(PointerEventData&) override { pointerInside_ = false; }
  void OnPointerDown(PointerEventData&) override;
  void OnPointerUp(PointerEventData&) override { pointerDown_ = false; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 protected:
  // The tint the current state asks for.
  Color StateTint() const;

 private:
  void ApplyTint(Color c);
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  Color fadeFrom_{1, 1, 1, 1};
  Color fadeTo_{1, 1, 1, 1};
  float fadeTime_ = 0;
  bool fading_ = false;
};

}  // namespace velmora
