// Keyboard text for the interface, fed by the platform: characters as
// UTF-8 (from the on-screen keyboard or the desktop's text input), and the
// editing keys. Everything goes to the focused input field; with none
// focused it is dropped.
#pragma once

#include <string>

namespace velmora {

class InputField;

class UIInput {
 public:
  static void TextInput(const std::string& utf8);
  static void Backspace();
  static void Delete();
  static void Enter();
  static void CaretLeft();
  static void CaretRight();
  static void Home();
  static void End();
  // True while an input field is focused: the platform shows its keyboard.
  static bool WantsTextInput();
  static InputField* focused();

 private:
  friend class InputField;
  static void SetFocused(InputField* field);
};

}  // namespace velmora
