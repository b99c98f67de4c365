/*
 * Sends text and editing keys to one shared focused field, which every handler looks up again
 * through focused().
 */
#include "engine/ui/UIInput.h"

#include "engine/ui/InputField.h"

namespace velmora {

namespace {
Ref<InputField> focusedField;
}

InputField* UIInput::focused() {
  InputField* f = focusedField.Get();
  // A remembered field that no longer reports itself focused counts as none.
  return f && f->isFocused() ? f : nullptr;
}

void UIInput::SetFocused(InputField* field) {
  InputField* old = focused();
  // Replaced before the old field is deactivated, so during that call focused() no longer returns
  // the old one.
  focusedField = field;
  if (old && old != field) old->DeactivateInputField();
}

bool UIInput::WantsTextInput() { return focused() != nullptr; }

void UIInput::TextInput(const std::string& utf8) {
  if (InputField* f = focused()) f->Insert(utf8);
}

void UIInput::Backspace() {
  if (InputField* f = focused()) f->Backspace();
}

void UIInput::Delete() {
  if (InputField* f = focused()) f->DeleteForward();
}

void UIInput::Enter() {
  if (InputField* f = focused()) f->Submit();
}

void UIInput::CaretLeft() {
  if (InputField* f = focused()) f->SetCaretPosition(f->caretPosition() - 1);
}

void UIInput::CaretRight() {
  if (InputField* f = focused()) f->SetCaretPosition(f->caretPosition() + 1);
}

void UIInput::Home() {
  if (InputField* f = focused()) f->SetCaretPosition(0);
}

void UIInput::End() {
  // Larger than any real text length; relies on SetCaretPosition to bring it back to the end.
  if (InputField* f = focused()) f->SetCaretPosition(1 << 30);
}

}  // namespace velmora
