/*
 * Loads scenes from JSON text and checks what arrives on the objects: fields set by name, enum
 * values written as words, number lists turned into vectors, rects and padding, and calls wired to
 * other objects. Further tests cover the text argument of such a call, which is converted into
 * several types at once, and content that must be refused with an error. Paths such as UI/Play
 * follow the nesting of the JSON.
 */
#include "tests/ui/UITestSupport.h"

namespace velmora::uitest {
namespace {

class UIContentTest : public UITest {};

TEST_F(UIContentTest, ContentPlacesEveryWidgetByFieldName) {
  std::string error;
  std::vector<GameObject*> roots;
  // A call lists its target, a component, a method and, if wanted, an argument as text. The
  // component may be empty, as in the second onClick entry. Several canvas children leave out
  // their RectTransform on purpose.
  ASSERT_TRUE(ContentLoader::BuildSceneFromText("scenes/Menu.json", R"({"name": "Menu", "objects": [
    {"name": "Page", "components": [{"type": "Counter"}]},
    {"name": "UI", "components": [{"type": "Canvas", "sortOrder": 2, "screenMatchMode": "MatchWidthOrHeight"}],
     "children": [
      {"name": "Play", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "sizeDelta": [0, 80]},
        {"type": "Image", "fillMethod": "Horizontal", "fillOrigin": 1, "color": "#ff8000"},
        {"type": "Button", "onClick": [[{"ref": "Page"}, "Counter", "TakeInt", "7"], [{"ref": "Page"}, "", "Bump"]],
         "transition": "None"}],
       "children": [{"name": "Label", "components": [
        {"type": "Text", "text": "PLAY", "alignment": "MiddleCenter", "horizontalOverflow": "Overflow",
         "fontStyle": "Bold", "font": "TitleA"}]}]},
      {"name": "List", "components": [
        {"type": "RectTransform"},
        {"type": "VerticalLayoutGroup", "padding": [1, 2, 3, 4], "spacing": 6, "childAlignment": "LowerRight"},
        {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"},
        {"type": "ScrollRect", "movementType": "Clamped", "decelerationRate": 0.5},
        {"type": "RectMask2D"}]},
      {"name": "Avatar", "components": [{"type": "RawImage", "uvRect": [0, 0, 0.5, 1]}]},
      {"name": "Name", "components": [{"type": "InputField", "contentType": "Password", "characterLimit": 12}]},
      {"name": "Volume", "components": [{"type": "Slider", "direction": "BottomToTop", "wholeNumbers": true}]},
      {"name": "Touch", "components": [{"type": "EventTrigger", "onPointerDown": [[{"ref": "Page"}, "Counter", "Bump"]]}]},
      {"name": "Floor", "components": [{"type": "UIStackBody", "bodyType": "Static"}]}
    ]}]})",
                                                error, &roots))
      << error;
  GameObject* play = GameObject::Find("UI/Play");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->GetComponent<Image>()->fillMethod, FillMethod::Horizontal);
  // The bytes ff, 80 and 00 become 1, 128 / 255 and 0, and alpha is 1 because the text gives none.
  EXPECT_EQ(play->GetComponent<Image>()->color, (Color{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(play->GetComponent<RectTransform>()->sizeDelta, (Vector2{0, 80}));
  EXPECT_EQ(GameObject::Find("UI/Play/Label")->GetComponent<Text>()->alignment, TextAnchor::MiddleCenter);
  auto* group = GameObject::Find("UI/List")->GetComponent<VerticalLayoutGroup>();
  // The four padding numbers differ, so a mix-up in their order would show; the bottom one comes
  // last.
  EXPECT_EQ(group->padding.bottom, 4);
  EXPECT_EQ(group->childAlignment, TextAnchor::LowerRight);
  EXPECT_EQ(GameObject::Find("UI/Avatar")->GetComponent<RawImage>()->uvRect, UIRect(0, 0, 0.5f, 1));
  EXPECT_EQ(GameObject::Find("UI/Name")->GetComponent<InputField>()->contentType, InputContentType::Password);
  EXPECT_EQ(GameObject::Find("UI/Volume")->GetComponent<Slider>()->direction, SliderDirection::BottomToTop);
  EXPECT_EQ(GameObject::Find("UI/Floor")->GetComponent<UIStackBody>()->bodyType, UIBodyType::Static);
  EXPECT_NE(GameObject::Find("UI/Avatar")->GetComponent<RectTransform>(), nullptr)
      << "a graphic without a RectTransform gets one";

  play->SendMessage("OnPointerClick");  // as the script's `click UI/Play` does
  Counter* page = GameObject::Find("Page")->GetComponent<Counter>();
  EXPECT_EQ(page->lastInt, 7);
  // Both onClick entries ran, including the one without a component name, which still found Bump
  // on the Page object.
  EXPECT_EQ(page->calls, 2);
}

TEST(UICallTest, AnArgumentIsHandedOverInEveryForm) {
  struct Case {
    const char* text;
    int i;
    float f;
    bool b;
  };
  // Each form follows its own rule. The integer of "2.5" is cut to 2, and "1e20" is too large for
  // one, so it gives 0 while the float keeps the value. Only "true" and "1" are true here; "3" is
  // not. "Room1" does not count as a number despite its digit.
  for (Case c :
       {Case{"3", 3, 3, false}, Case{"-12", -12, -12, false}, Case{"2.5", 2, 2.5f, false}, Case{"true", 0, 0, true},
        Case{"1", 1, 1, true}, Case{"Room1", 0, 0, false}, Case{"1e20", 0, 1e20f, false}, Case{"", 0, 0, false}}) {
    MessageArg a = UICall::ArgumentFromText(c.text);
    EXPECT_EQ(a.s, c.text);
    EXPECT_EQ(a.i, c.i) << c.text;
    EXPECT_EQ(a.f, c.f) << c.text;
    EXPECT_EQ(a.b, c.b) << c.text;
  }
}

TEST_F(UIContentTest, AMalformedCallIsAContentError) {
  std::string error;
  EXPECT_FALSE(ContentLoader::BuildSceneFromText("scenes/Bad.json", R"({"name": "Bad", "objects": [
    {"name": "B", "components": [{"type": "Button", "onClick": [["Page", "Bump"]]}]}]})",
                                                 error));
  // The message must name the source and the path to the faulty entry, here the first call in the
  // onClick list, so that an author can find it in a large scene.
  EXPECT_NE(error.find("scenes/Bad.json: /objects/0/components/0/onClick/0"), std::string::npos) << error;
  // The raw string needs the delimiter J, because the key "(copy state)" contains a closing
  // bracket followed by a quote, which would end a plain one early.
  EXPECT_FALSE(ContentLoader::BuildSceneFromText("scenes/Bad2.json", R"J({"name": "Bad2", "objects": [
    {"name": "B", "components": [{"type": "RectTransform", "(copy state)": 1}]}]})J",
                                                 error));
}

}  // namespace
}  // namespace velmora::uitest
