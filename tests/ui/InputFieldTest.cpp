/*
 * Drives a one-line input field the way a player does, with presses and typed text, and checks the
 * stored text, the text shown and the call made when an edit ends. The fixture builds one field
 * with a label and a placeholder as children that fill it, and a counter that takes the onEndEdit
 * call. Text sent through UIInput reaches the field only while it has focus, gained by a click or
 * by ActivateInputField.
 */
#include "engine/ui/UIDrawListBuilder.h"
#include "engine/ui/UIInput.h"
#include "tests/ui/UITestSupport.h"

namespace velmora::uitest {
namespace {

class InputFieldTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    RectTransform* rt = Box("NameInput", {0, 100}, {200, 40});
    With<Image>(rt);
    field = With<InputField>(rt);
    RectTransform* textRt = Rect("Text", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, rt->gameObject());
    shown = With<Text>(textRt);
    RectTransform* holder = Rect("Placeholder", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, rt->gameObject());
    placeholder = With<Text>(holder);
    placeholder->text = "Enter a name";
    field->textComponent = shown;
    field->placeholder = placeholder;
    counter = With<Counter>(rt);
    field->onEndEdit.push_back(CallTo(rt->gameObject(), "TakeText"));
    Tick();
  }
  // Press and release come before the one Tick, so the field has to take a whole click in a single
  // frame.
  void Click(Vector2 p) {
    Input::PointerDown(p);
    Input::PointerUp(p);
    Tick();
  }
  InputField* field = nullptr;
  Text* shown = nullptr;
  Text* placeholder = nullptr;
  Counter* counter = nullptr;
};

TEST_F(InputFieldTest, TypedTextKeepsToTheLimitAndTheContentType) {
  // A limit of 0 means no limit. The typed pieces go into one edit, so the rules look at the text
  // so far: "-12a3" leaves "-123", then "-4" loses its minus, which is no longer at the front, and
  // gives "-1234".
  struct Case {
    InputContentType type;
    int limit;
    std::vector<std::string> typed;
    const char* text;
  };
  const Case cases[] = {
      {InputContentType::Standard, 5, {"Hello World"}, "Hello"},
      {InputContentType::Standard, 7, {"héllo ", "wörld"}, "héllo w"},  // characters, not bytes
      {InputContentType::Standard,
       0,
       {"a\nb\tc\x01\x7f"
        "d"},
       "abcd"},  // no control characters in one line
      {InputContentType::Standard,
       0,
       {"\xff"
        "ok"},
       "\xEF\xBF\xBD"
       "ok"},  // a malformed byte is one character
      {InputContentType::IntegerNumber, 0, {"-12a3", "-4"}, "-1234"},
      {InputContentType::Alphanumeric, 0, {"ab c!1é"}, "abc1"},
      {InputContentType::EmailAddress, 0, {"a b@c.de"}, "ab@c.de"},
  };
  for (const Case& c : cases) {
    field->SetTextWithoutNotify("");
    field->contentType = c.type;
    field->characterLimit = c.limit;
    field->ActivateInputField();
    for (const std::string& t : c.typed) UIInput::TextInput(t);
    EXPECT_EQ(field->text, c.text) << c.typed[0];
    field->DeactivateInputField();
  }

  field->contentType = InputContentType::Standard;
  field->characterLimit = 8;
  field->SetText("a name that is far too long");
  EXPECT_EQ(field->text, "a name t") << "text set by code keeps to the limit too";
}

TEST_F(InputFieldTest, EditingHappensAtTheCaretOfTheFocusedField) {
  UIInput::TextInput("ignored");
  EXPECT_EQ(field->text, "") << "nothing is focused";
  EXPECT_TRUE(placeholder->enabled());

  // The box is centred 100 above the middle of the 480 x 800 canvas and spans y 480 to 520.
  Click({240, 500});  // on the field
  EXPECT_TRUE(field->isFocused());
  EXPECT_TRUE(UIInput::WantsTextInput());
  UIInput::TextInput("Zoë");
  EXPECT_FALSE(placeholder->enabled());
  EXPECT_EQ(shown->text, "Zoë");
  UIInput::Backspace();
  EXPECT_EQ(field->text, "Zo") << "one character, two bytes";
  // Typing at the front gives "<b>Zo" with the caret before the Z; one step right passes the Z, so
  // Delete takes the "o".
  UIInput::Home();
  UIInput::TextInput("<b>");
  UIInput::CaretRight();
  UIInput::Delete();
  EXPECT_EQ(field->text, "<b>Z");
  EXPECT_FALSE(shown->supportRichText) << "typed markup is shown as typed";

  UIInput::Enter();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(counter->lastText, "<b>Z") << "the end of the edit carries the text";

  Click({240, 500});
  Click({240, 100});  // elsewhere
  EXPECT_FALSE(field->isFocused()) << "a press elsewhere ends the edit";
  // One call came from Enter and one from the press elsewhere, although the second edit changed
  // nothing.
  EXPECT_EQ(counter->calls, 2);

  field->interactable = false;
  Click({240, 500});
  EXPECT_FALSE(field->isFocused());
}

TEST_F(InputFieldTest, APasswordNeverReachesTheScreen) {
  field->contentType = InputContentType::Password;
  field->ActivateInputField();
  UIInput::TextInput("secret1");
  EXPECT_EQ(field->text, "secret1");
  EXPECT_EQ(shown->text, "*******");
  // The draw list is searched as well, since the label's text alone does not show what gets drawn.
  UIDrawList list;
  UIDrawListBuilder::Build(list);
  EXPECT_EQ(list.chars.find("secret"), std::string::npos);
  EXPECT_NE(list.chars.find("*******"), std::string::npos);
}

}  // namespace
}  // namespace velmora::uitest
