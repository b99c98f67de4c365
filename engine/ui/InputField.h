// A field the player types into: names, room names, e-mail, password.
//
// A click focuses it; a press anywhere else, or Enter on a one-line field,
// ends the edit (onEndEdit with the text). Typed text goes in at the caret
// (UIInput), limited to characterLimit characters (0: no limit) and to what
// the content type allows; control characters never go in, and line breaks
// only in a multi-line field. onValueChanged is called with the text after
// every change. The text shows in textComponent, or the placeholder while
// the text is empty; a Password field shows one "*" per character and never
// puts the text itself in the draw list.
#pragma once

#include <string>
#include <vector>

#include "engine/core/FieldTraits.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UICall.h"

namespace velmora {

enum class InputContentType { Standard, Alphanumeric, IntegerNumber, EmailAddress, Password };
VELMORA_ENUM_NAMES(InputContentType, "Standard", "Alphanumeric", "IntegerNumber", "EmailAddress", "Password");
enum class InputLineType { SingleLine, MultiLine };
VELMORA_ENUM_NAMES(InputLineType, "SingleLine", "MultiLine");

class InputField final : public Selectable {
 public:
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  std::string text;
  int characterLimit = 0;
  InputContentType contentType = InputContentType::Standard;
  InputLineType lineType = InputLineType::SingleLine;
  bool readOnly = false;
  float caretBlinkRate = 0.85f;
  float caretWidth = 2;
  Color caretColor{0.196f, 0.196f, 0.196f, 1};
  std::vector<UICall> onValueChanged;
  std::vector<UICall> onEndEdit;

  static void Reflect(TypeBuilder<InputField>& t);

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();
  // Caret as a character index into text.
  int caretPosition() const { return caret_; }
  void SetCaretPosition(int index);
  // Replaces the text (kept within the limit and the content type).
  void SetText(const std::string& value);
  void SetTextWithoutNotify(const std::string& value);
  // Inserts at the caret; returns how many characters went in.
  int Insert(const std::string& utf8);
  void Backspace();
  void DeleteForward();
  void Submit();

  uint32_t PointerEvents() const override { return Selectable::PointerEvents() | kPointerClick; }
  void OnPointerClick(PointerEventData&) override { ActivateInputField(); }
  // Where the caret is drawn, in the text component's space; false when it
  // is not shown now.
  bool CaretRect(UIRect& out) const;
  void PopulateCaret(UIDrawContext& ctx) const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool Allowed(uint32_t c, size_t at) const;
  void Filter(const std::string& in, std::string& out) const;
  void ShowText();
  void Changed();

  bool focused_ = false;
  int caret_ = 0;
  double blinkStart_ = 0;
  std::string shown_;  // text as last shown, to see direct writes of `text`
};

}  // namespace velmora
