/*
 * Edits a UTF-8 string whose caret is counted in code points and turned into byte offsets where
 * the string is cut or measured. Insert, Backspace and DeleteForward need focus, so
 * ActivateInputField comes first; each real edit ends in Changed, which refreshes the display and
 * then runs onValueChanged. Whole replacements pass through Filter instead. shown_ holds the text
 * last displayed, which lets Update notice code that wrote text directly and send it through
 * SetText.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/Utf8.h"

namespace velmora {

void InputField::Reflect(TypeBuilder<InputField>& t) {
  t.Field<&InputField::textComponent>("textComponent");
  t.Field<&InputField::placeholder>("placeholder");
  t.Field<&InputField::text>("text");
  t.Field<&InputField::characterLimit>("characterLimit");
  t.Field<&InputField::contentType>("contentType");
  t.Field<&InputField::lineType>("lineType");
  t.Field<&InputField::readOnly>("readOnly");
  t.Field<&InputField::caretBlinkRate>("caretBlinkRate");
  t.Field<&InputField::caretWidth>("caretWidth");
  t.Field<&InputField::caretColor>("caretColor");
  t.Field<&InputField::onValueChanged>("onValueChanged");
  t.Field<&InputField::onEndEdit>("onEndEdit");
  t.Method<&InputField::ActivateInputField>("ActivateInputField");
  t.Method<&InputField::DeactivateInputField>("DeactivateInputField");
  t.Method<&InputField::ActivateInputField>("OnPointerClick");
}

// at is the index the character would take, and matters only for an integer's minus sign. Control
// characters are settled before the content type, so a multi-line field accepts '\n' even when the
// type is IntegerNumber.
bool InputField::Allowed(uint32_t c, size_t at) const {
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return c == '\n' && lineType == InputLineType::MultiLine;
  // Unicode's line and paragraph separators are refused in multi-line fields too, which leaves
  // '\n' as the one line break.
  if (c == 0x2028 || c == 0x2029) return false;
  auto ascii = [c](const char* set) {
    for (const char* p = set; *p; ++p)
      if (uint32_t(uint8_t(*p)) == c) return true;
    return false;
  };
  bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  switch (contentType) {
    case InputContentType::Standard:
    case InputContentType::Password: return true;
    case InputContentType::Alphanumeric: return alnum;
    case InputContentType::IntegerNumber: return (c >= '0' && c <= '9') || (c == '-' && at == 0);
    case InputContentType::EmailAddress: return alnum || ascii("!#$%&'*+-/=?^_`{|}~.@");
  }
  return false;
}

// Keeps the characters the field allows, up to its limit.
void InputField::Filter(const std::string& in, std::string& out) const {
  out.clear();
  size_t count = 0;
  for (size_t i = 0; i < in.size();) {
    uint32_t c = utf8::Next(in, i);
    if (characterLimit > 0 && count >= size_t(characterLimit)) break;
    // Rejected characters do not advance count, so both the limit and the position go by what was
    // kept: in an integer field "a-5" becomes "-5", the minus being judged at index 0.
    if (!Allowed(c, count)) continue;
    utf8::Append(out, c);
    ++count;
  }
}

void InputField::ShowText() {
  if (Text* t = textComponent.Get()) {
    t->supportRichText = false;  // typed text is shown as typed
    if (contentType == InputContentType::Password)
      t->text.assign(utf8::CountCodePoints(text), '*');
    else
      t->text = text;
  }
  if (Graphic* p = placeholder.Get()) p->SetEnabled(text.empty());
  shown_ = text;
}

void InputField::Changed() {
  // shown_ is updated before the callbacks run, so a handler that writes text directly is still
  // noticed by the next Update.
  ShowText();
  blinkStart_ = Time::unscaledTimeAsDouble();
  InvokeCalls(onValueChanged, MessageArg(text));
}

void InputField::SetTextWithoutNotify(const std::string& value) {
  // A separate string is needed because value may be text itself, as in the calls from OnEnable
  // and Update, and Filter clears its output first.
  std::string filtered;
  Filter(value, filtered);
  text = std::move(filtered);
  // The new text may be shorter than the old caret index, so the caret is clamped again.
  SetCaretPosition(caret_);
  ShowText();
}

void InputField::SetText(const std::string& value) {
  // Saved before the next call overwrites shown_. Comparing with the displayed text makes direct
  // writes count as changes. If "12a" is written to an integer field showing "12", filtering
  // restores "12" and no callback runs.
  std::string before = shown_;
  SetTextWithoutNotify(value);
  if (text != before) Changed();
}

void InputField::SetCaretPosition(int index) {
  int n = int(utf8::CountCodePoints(text));
  caret_ = index < 0 ? 0 : (index > n ? n : index);
  blinkStart_ = Time::unscaledTimeAsDouble();
}

int InputField::Insert(const std::string& in) {
  if (readOnly || !focused_) return 0;
  size_t count = utf8::CountCodePoints(text);
  // With a limit of 10 and 8 characters present, room is 2; a text at or over the limit leaves 0.
  // Rejected characters use up no room.
  size_t room = characterLimit > 0 ? (count < size_t(characterLimit) ? size_t(characterLimit) - count : 0) : SIZE_MAX;
  std::string add;
  int added = 0;
  for (size_t i = 0; i < in.size() && size_t(added) < room;) {
    uint32_t c = utf8::Next(in, i);
    if (!Allowed(c, size_t(caret_ + added))) continue;
    // A minus sign only leads a number that has none yet.
    if (contentType == InputContentType::IntegerNumber && c == '-' && !text.empty() && text[0] == '-') continue;
    utf8::Append(add, c);
    ++added;
  }
  if (added == 0) return 0;
  text.insert(utf8::OffsetOf(text, size_t(caret_)), add);
  caret_ += added;
  Changed();
  return added;
}

void InputField::Backspace() {
  if (readOnly || !focused_ || caret_ <= 0) return;
  // The two offsets enclose one whole code point, so a multi-byte character is never cut in half.
  size_t from = utf8::OffsetOf(text, size_t(caret_ - 1)), to = utf8::OffsetOf(text, size_t(caret_));
  text.erase(from, to - from);
  --caret_;
  Changed();
}

void InputField::DeleteForward() {
  if (readOnly || !focused_) return;
  size_t from = utf8::OffsetOf(text, size_t(caret_)), to = utf8::OffsetOf(text, size_t(caret_ + 1));
  // An empty range means nothing follows the caret, so no change is reported.
  if (from >= to) return;
  text.erase(from, to - from);
  Changed();
}

void InputField::Submit() {
  if (!focused_) return;
  if (lineType == InputLineType::MultiLine) {
    // Insert still applies readOnly and the limit, and the field keeps its focus.
    Insert("\n");
    return;
  }
  DeactivateInputField();
}

void InputField::ActivateInputField() {
  // A field already being edited returns here, so another click does not send the caret to the
  // end.
  if (!IsInteractable() || focused_) return;
  focused_ = true;
  UIInput::SetFocused(this);
  caret_ = int(utf8::CountCodePoints(text));
  blinkStart_ = Time::unscaledTimeAsDouble();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the callbacks, so a nested call returns at once and an onEndEdit handler can
  // activate the field again.
  focused_ = false;
  // If another field has already taken the focus, it keeps it.
  if (UIInput::focused() == nullptr || UIInput::focused() == this) UIInput::SetFocused(nullptr);
  InvokeCalls(onEndEdit, MessageArg(text));
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  // Brings the stored text within the limit and content type without calling onValueChanged.
  SetTextWithoutNotify(text);
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  // Switched off mid-edit: the focus goes, without an end of edit.
  if (focused_) {
    focused_ = false;
    if (UIInput::focused() == nullptr) UIInput::SetFocused(nullptr);
  }
}

void InputField::Update() {
  Selectable::Update();
  if (text != shown_) SetText(text);
}

bool InputField::CaretRect(UIRect& out) const {
  const Text* tc = textComponent.Get();
  if (!focused_ || !tc || !tc->isActiveAndEnabled()) return false;
  // At a rate of 0.85 the period is about 1.18 s and the caret shows for the first half, about
  // 0.59 s. Edits and caret moves reset blinkStart_, so it is visible right after them. A rate of
  // zero or less keeps it steady.
  if (caretBlinkRate > 0) {
    double period = 1.0 / caretBlinkRate;
    double phase = std::fmod(Time::unscaledTimeAsDouble() - blinkStart_, period);
    if (phase > period * 0.5) return false;
  }
  const RectTransform* rt = tc->rectTransform();
  if (!rt) return false;
  const std::string& shown = tc->plainText();
  // at is a byte offset into the displayed string. Each "*" is one byte, so a password uses the
  // caret index directly; an offset into text would go too far after a multi-byte character.
  size_t at = contentType == InputContentType::Password ? size_t(caret_) : utf8::OffsetOf(text, size_t(caret_));
  const TextLayout& L = tc->layout();
  TextLayoutSettings settings;
  settings.font = tc->font;
  settings.fontSize = float(tc->fontSize);
  TextStyle style = TextLayout::StyleOf(RichSpan{}, settings);
  TextMeasurer& m = TextMeasurer::Current();
  float x = 0, baseline = 0;
  bool found = false;
  for (const TextLine& line : L.lines) {
    for (uint32_t k = line.firstSegment; k < line.firstSegment + line.segmentCount; ++k) {
      const TextSegment& seg = L.segments[k];
      // seg.end is included so that a caret after the last character finds a place. Where two
      // lines share an offset, the earlier line wins.
      if (at < seg.begin || at > seg.end) continue;
      x = line.x + seg.x + m.Width(style, std::string_view(shown).substr(seg.begin, at - seg.begin));
      baseline = line.baseline;
      found = true;
    }
    if (found) break;
  }
  if (!found) {
    UIRect r = rt->rect();
    if (!L.lines.empty()) {
      const TextLine& last = L.lines.back();
      x = last.x + last.width;
      baseline = last.baseline;
    } else {
      // With no lines to measure, the caret goes where alignment would put a single line: a
      // vertical factor of 0 puts its top at the rect's top, and 1 puts its bottom at the rect's
      // bottom.
      float lh = m.LineHeight(style) * tc->lineSpacing;
      x = r.x + r.width * HorizontalAlignment(tc->alignment);
      float top = r.yMax() - (r.height - lh) * VerticalAlignment(tc->alignment);
      baseline = top - m.Ascent(style);
    }
  }
  float top = baseline + m.Ascent(style);
  out = UIRect(x - caretWidth * 0.5f, top - m.LineHeight(style), caretWidth, m.LineHeight(style));
  return true;
}

void InputField::PopulateCaret(UIDrawContext& ctx) const {
  UIRect r;
  if (!CaretRect(r)) return;
  const Text* tc = textComponent.Get();
  // The rect is in the text component's space, so that component's transform is used, while the
  // quad carries the field's own instance id.
  ctx.AddQuad(tc->transform(), r, {0, 0}, {1, 1}, caretColor, gameObject()->InstanceId());
}

}  // namespace velmora
