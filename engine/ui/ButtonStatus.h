// The enabled and disabled look of a button: Enable makes the button on the
// same object interactable and paints the background in
// enableColorBackground and the text and icon (those that are set) in
// enableColorText; Disable makes it not interactable with the disable
// colours.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace velmora {

class ButtonStatus final : public Component {
 public:
  Ref<Image> myBackground;
  Ref<Text> myText;
  Ref<Image> myIcon;
  Color enableColorBackground = Color::white();
  Color disableColorBackground{0.5f, 0.5f, 0.5f, 1};
  Color enableColorText = Color::white();
  Color disableColorText{0.5f, 0.5f, 0.5f, 1};

  static void Reflect(TypeBuilder<ButtonStatus>& t);

  void Enable();
  void Disable();

 private:
  void Apply(bool on);
};

}  // namespace velmora
