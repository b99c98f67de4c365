/*
 * Derives a widget's state from its pointer flags and its interactability, and fades the target
 * graphic's tint to match. The pointer handlers just set flags; Update compares the tint those
 * flags call for with the one last aimed at and starts a fade when they differ. Enabling applies
 * the tint at once, without a fade.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace velmora {

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
  t.Field<&Selectable::interactable>("interactable");
  t.Field<&Selectable::transition>("transition");
  t.Field<&Selectable::targetGraphic>("targetGraphic");
  t.Field<&Selectable::normalColor>("normalColor");
  t.Field<&Selectable::highlightedColor>("highlightedColor");
  t.Field<&Selectable::pressedColor>("pressedColor");
  t.Field<&Selectable::disabledColor>("disabledColor");
  t.Field<&Selectable::colorMultiplier>("colorMultiplier");
  t.Field<&Selectable::fadeDuration>("fadeDuration");
}

Selectable::State Selectable::currentState() const {
  if (!IsInteractable()) return State::Disabled;
  // Pressed needs both flags: dragging off the widget while holding shows Normal, and coming back
  // shows Pressed again.
  if (pointerDown_ && pointerInside_) return State::Pressed;
  if (pointerInside_) return State::Highlighted;
  return State::Normal;
}

Color Selectable::StateTint() const {
  Color c = normalColor;
  switch (currentState()) {
    case State::Normal: c = normalColor; break;
    case State::Highlighted: c = highlightedColor; break;
    case State::Pressed: c = pressedColor; break;
    case State::Disabled: c = disabledColor; break;
  }
  return c * colorMultiplier;
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (IsInteractable()) pointerDown_ = true;
}

void Selectable::Awake() {
  // A graphic that was assigned beforehand is kept.
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::ApplyTint(Color c) {
  if (Graphic* g = targetGraphic.Get()) g->SetTint(c);
}

void Selectable::OnEnable() {
  fading_ = false;
  // Without the tint transition the graphic is set to white here, and Update leaves it alone.
  fadeTo_ = transition == SelectableTransition::ColorTint ? StateTint() : Color::white();
  ApplyTint(fadeTo_);
}

void Selectable::OnDisable() {
  // Clears the flags so that a hover or press does not outlive the disabling.
  pointerInside_ = pointerDown_ = false;
  fading_ = false;
}

void Selectable::Update() {
  if (transition != SelectableTransition::ColorTint) return;
  Color want = StateTint();
  if (!(want == fadeTo_)) {
    Graphic* g = targetGraphic.Get();
    // Starts from the tint now shown, so a change of state in the middle of a fade continues
    // without a jump.
    fadeFrom_ = g ? g->tint() : want;
    fadeTo_ = want;
    fadeTime_ = 0;
    fading_ = true;
  }
  if (!fading_) return;
  fadeTime_ += Time::unscaledDeltaTime();
  // With a fadeDuration of 0.1, 0.025 seconds give 0.25. A duration of zero or less finishes at
  // once and avoids the division.
  float k = fadeDuration > 0 ? Mathf::Clamp01(fadeTime_ / fadeDuration) : 1;
  ApplyTint(Color::Lerp(fadeFrom_, fadeTo_, k));
  if (k >= 1) fading_ = false;
}

}  // namespace velmora
