// Text drawn in a real window (under Xvfb with Mesa's software renderer on
// CI): the pixels of each label's colour must show inside its rect.
// With VELMORA_TEST_SHOTS=DIR the pictures are kept there to look at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestDisplay.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/text/TextSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIContent.h"
#include "engine/ui/UITypes.h"
#include "engine/window/Window.h"
#include "tests/text/TextTestSupport.h"

namespace velmora::texttest {
// LeakSanitizer's scan at exit crashes in this binary while the software
// GL driver's threads are still alive; the text code's own leaks are
// checked by text_tests, which draw nothing on a display.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// The language names as the language list shows them.
const char* const kLanguageNames[11] = {"English", "Русский", "Français", "Deutsche", "Español",   "Português",
                                        "عربى",    "日本語",  "한국어",   "中文",     "Tiếng Việt"};

class TextWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (test::DisplayTestsDisabled()) GTEST_SKIP() << "VELMORA_NO_DISPLAY_TESTS=1";
    ASSERT_TRUE(test::EnsureDisplay(why)) << why << " (set VELMORA_NO_DISPLAY_TESTS=1 to skip on purpose)";
    SetLogQuiet(true);
    TypeRegistry::Register<Transform>("Transform").create = nullptr;
    RegisterUITypes();
    Engine::Init();
    std::string error;
    ASSERT_TRUE(test::OpenRenderWindow(window_, 480, 800, error)) << error;
    ASSERT_TRUE(TextSystem::Init(ContentPath("fonts.json"), error)) << error;
    ASSERT_TRUE(UIContent::LoadIconsFromText("icons.json", R"({"icons": [
      {"name": "PanelRound", "size": [64, 64], "border": [20, 20, 20, 20], "shapes": [
        {"rect": [0, 0, 1, 1], "radius": 0.3, "fill": "#ffffff"}]}]})",
                                             error))
        << error;
    canvas_ = GameObject::Create("Canvas");
    canvas_->AddComponent<Canvas>();
  }
  void TearDown() override {
    TextSystem::Shutdown();
    RenderSystem::Shutdown();
    window_.Close();
    Engine::Shutdown();
    Assets::Clear();
  }

  RectTransform* Box(const std::string& name, Vector2 at, Vector2 size, GameObject* parent = nullptr) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetParent((parent ? parent : canvas_)->transform(), false);
    auto* rt = g->AddComponent<RectTransform>();
    rt->anchoredPosition = at;
    rt->sizeDelta = size;
    return rt;
  }
  Image* Panel(Vector2 at, Vector2 size, Color c) {
    Image* img = Box("Panel", at, size)->gameObject()->AddComponent<Image>();
    img->sprite = Assets::Find<Sprite>("PanelRound");
    img->type = ImageType::Sliced;
    img->color = c;
    return img;
  }
  Text* Label(const std::string& text, const std::string& font, Vector2 at, Vector2 size, int fontSize, Color c) {
    Text* t = Box("Label", at, size)->gameObject()->AddComponent<Text>();
    t->text = text;
    t->font = font;
    t->fontSize = fontSize;
    t->color = c;
    t->alignment = TextAnchor::MiddleCenter;
    return t;
  }
  void Frame(Texture2D& frame) {
    Engine::Tick(1.0f / 60);
    PixelSize s = window_.DrawableSize();
    RenderSystem::RenderFrame(s.width, s.height);
    ASSERT_TRUE(RenderSystem::CaptureFrame(frame));
    window_.SwapBuffers();
  }
  static void KeepShot(const std::string& name, const Texture2D& t) {
    const char* dir = std::getenv("VELMORA_TEST_SHOTS");
    std::string error;
    if (dir && *dir) PngFile::Write(std::string(dir) + "/" + name + ".png", t, error);
  }
  // Pixels inside a screen rect (origin bottom-left) close to colour c.
  static int CountNear(const Texture2D& t, const UIRect& r, Color c) {
    int n = 0;
    for (int y = int(r.y); y < int(r.yMax()); ++y)
      for (int x = int(r.x); x < int(r.xMax()); ++x) {
        Color p = t.GetPixel(x, t.height() - 1 - y);
        n += std::fabs(p.r - c.r) < 0.12f && std::fabs(p.g - c.g) < 0.12f && std::fabs(p.b - c.b) < 0.12f;
      }
    return n;
  }

  Window window_;
  GameObject* canvas_ = nullptr;
};

TEST_F(TextWindowTest, LabelsInFourScriptsShowTheirColourInsideTheirRects) {
  const Color ink{1, 0.85f, 0.1f, 1}, panel{0.1f, 0.2f, 0.45f, 1};
  Panel({0, 0}, {440, 560}, panel);
  struct Row {
    const char* code;
    const char* font;
  };
  const Row rows[] = {{"EN", "LatinA"}, {"RU", "CyrillicA"}, {"SA", "ArabicA"}, {"JP", "JapaneseA"}};
  std::vector<Text*> labels;
  for (int i = 0; i < 4; ++i)
    labels.push_back(
        Label(Phrase(rows[i].code, "menuTapToPlay"), rows[i].font, {0, 180 - 120.0f * float(i)}, {400, 80}, 30, ink));
  Texture2D frame;
  Frame(frame);
  KeepShot("text_four_scripts", frame);
  for (int i = 0; i < 4; ++i) {
    UIRect r = labels[size_t(i)]->rectTransform()->ScreenRect();
    EXPECT_GT(CountNear(frame, r, ink), 150) << rows[i].code;
    // The panel shows around the letters.
    EXPECT_GT(CountNear(frame, r, panel), 1000) << rows[i].code;
  }
  // Between the labels there is no ink.
  UIRect gap = labels[0]->rectTransform()->ScreenRect();
  gap.y -= 60;
  gap.height = 20;
  EXPECT_EQ(CountNear(frame, gap, ink), 0);
}

TEST_F(TextWindowTest, SampleCanvasInElevenLanguages) {
  // Each language's name in its font A and a note with markup in its font
  // B: the picture to look at for clipped accents, direction and boxes.
  FontLibrary& fonts = *TextSystem::Fonts();
  Panel({0, 0}, {470, 790}, {0.12f, 0.14f, 0.2f, 1});
  const Color ink{1, 1, 1, 1};
  std::vector<Text*> names;
  for (int i = 0; i < 11; ++i) {
    float y = 330 - 68.0f * float(i);
    names.push_back(Label(kLanguageNames[i], fonts.listFontLangA()[size_t(i)], {-165, y}, {130, 60}, 22, ink));
    Text* note = Label(Phrase(kLanguageCodes[i], "playBonusContent"), fonts.listFontLangB()[size_t(i)], {65, y},
                       {320, 66}, 14, {0.85f, 0.9f, 1, 1});
    note->alignment = TextAnchor::MiddleLeft;
  }
  Text* banner = Label(Phrase("EN", "otherNewHighScore"), "LatinA", {0, 0}, {470, 40}, 30, {1, 0.9f, 0.2f, 1});
  banner->gradient = true;
  banner->gradientEndColor = {1, 0.35f, 0, 1};
  banner->rectTransform()->anchoredPosition = {0, 372};
  Texture2D frame;
  Frame(frame);
  Frame(frame);
  KeepShot("text_eleven_languages", frame);
  for (int i = 0; i < 11; ++i)
    EXPECT_GT(CountNear(frame, names[size_t(i)]->rectTransform()->ScreenRect(), ink), 40) << kLanguageNames[i];
}

}  // namespace
}  // namespace velmora::texttest
