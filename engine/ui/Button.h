// A button: a click (press and release on it) calls onClick. The message
// "OnPointerClick" (which the headless script's `click PATH` sends) does
// the same, so a scripted click and a real one cannot differ: neither
// reaches onClick while the button is not interactable or switched off.
#pragma once

#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/UICall.h"

namespace velmora {

class Button final : public Selectable {
 public:
  std::vector<UICall> onClick;

  static void Reflect(TypeBuilder<Button>& t);

  // A click, from the pointer, the script or code.
  void Press();

  uint32_t PointerEvents() const override { return Selectable::PointerEvents() | kPointerClick; }
  void OnPointerClick(PointerEventData&) override { Press(); }

  // Times onClick was called; for tests and the trace.
  int clickCount() const { return clickCount_; }
  void ResetForReuse() override { clickCount_ = 0; }

 private:
  int clickCount_ = 0;
};

}  // namespace velmora
