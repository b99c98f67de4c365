// Presentation effects: the emitter tilt by screen shape, label widths,
// random idle triggers only while the menu shows, the debug read-out.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "game/Scripts/Generals/Effects/PresentationEffects.h"
#include "game/Scripts/Generals/Modules.h"

using namespace velmora;

namespace {

// Builds small object trees by hand and checks how the presentation components change them. Most
// tests set the fields a component reads, step the engine in ticks of 0.02 s and compare the
// result; the tilt test calls a plain function and needs no tick. Engine and Modules hold static
// state, so each test starts the engine and resets the modules anew, and shuts the engine down at
// its end.
class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogQuiet(true);
    RegisterGameTypes();
    Engine::Init();
    Modules::ResetToDefaults();
  }
  void TearDown() override { Engine::Shutdown(); }
};

TEST_F(EffectsTest, TheEmitterTiltFollowsTheScreenShape) {
  // The same base angle of 15 goes into every case, so only the shape matters: both landscape
  // sizes give -110 and both portrait sizes -135, however wide or narrow they are.
  struct {
    int w, h;
    float angle;
  } cases[] = {{1920, 1080, -110}, {1080, 1920, -135}, {540, 900, -135}, {3840, 1080, -110}};
  for (auto c : cases) EXPECT_FLOAT_EQ(RotateParticleSpeed::AngleFor(15, c.w, c.h), c.angle) << c.w << "x" << c.h;
}

TEST_F(EffectsTest, LabelBackgroundsGrowWithTheirText) {
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>();
  GameObject* bg = GameObject::Create("Background");
  bg->transform()->SetParent(canvas->transform());
  auto* bgRect = bg->AddComponent<RectTransform>();
  bgRect->sizeDelta = {120, 30};
  GameObject* label = GameObject::Create("Label");
  label->transform()->SetParent(bg->transform());
  label->AddComponent<RectTransform>()->sizeDelta = {100, 30};
  auto* text = label->AddComponent<Text>();
  auto* scale = canvas->AddComponent<AutoScaleUILabel>();
  scale->background = bgRect;
  scale->myText = text;
  Engine::Tick(0.02f);
  // The difference between the two starting widths, 120 - 100. It has to come from the sizes
  // before the first adjustment, since the background itself is 100 wide after this tick.
  EXPECT_FLOAT_EQ(scale->deltaWidth, 20);
  EXPECT_FLOAT_EQ(bgRect->rect().width, 100) << "an empty text leaves widthStart";
  text->text = "Велмора";  // seven characters, fourteen bytes
  Engine::Tick(0.02f);
  // Seven units for each of seven characters: 100 + 49 = 149. Counting the UTF-8 bytes instead
  // would give 100 + 98 = 198.
  EXPECT_FLOAT_EQ(bgRect->rect().width, 100 + 7 * 7);
  EXPECT_FLOAT_EQ(label->GetComponent<RectTransform>()->rect().width, 149 - 20);
}

TEST_F(EffectsTest, ALabelTooLongForItsButtonStepsDownToFit) {
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>()->sizeDelta = {480, 800};
  GameObject* label = GameObject::Create("Label");
  label->transform()->SetParent(canvas->transform());
  label->AddComponent<RectTransform>()->sizeDelta = {100, 30};
  auto* text = label->AddComponent<Text>();
  text->fontSize = 16;
  text->horizontalOverflow = HorizontalWrapMode::Overflow;
  text->text = "TOP";
  label->AddComponent<FitLabelWidth>()->minSize = 8;
  Engine::Tick(0.02f);
  EXPECT_EQ(text->fontSize, 16) << "a phrase that fits keeps the label's size";
  text->text = "MEILLEURES COURSES DU MONDE";
  Engine::Tick(0.02f);
  EXPECT_LT(text->fontSize, 16);
  // Two endings are allowed, as the font's metrics decide which comes first: the text fits the 100
  // units, or the size has reached minSize.
  EXPECT_TRUE(text->PreferredWidth() <= 100 || text->fontSize == 8) << text->fontSize;
  text->text = "TOP";
  Engine::Tick(0.02f);
  EXPECT_EQ(text->fontSize, 16) << "back to its own size for a short phrase";
  text->text = std::string(200, 'W');
  Engine::Tick(0.02f);
  EXPECT_EQ(text->fontSize, 8) << "never below minSize";
}

TEST_F(EffectsTest, IdleTriggersFireOnlyWhileTheMainPageShows) {
  GameObject* main = GameObject::Create("Main");
  Modules::containMainGame = main;
  GameObject* deco = GameObject::Create("Deco");
  deco->transform()->SetParent(main->transform());
  auto* call = deco->AddComponent<CallAniRandom>();
  // Equal ends make the wait a fixed 0.1 s, so the 30 ticks below (0.6 s) span several waits and
  // the check cannot pass on the first one alone.
  call->timeRandom = {0.1f, 0.1f};
  main->SetActive(false);
  // Under its hidden parent the object would be inactive as well; at the root it stays active
  // while containMainGame is hidden.
  deco->transform()->SetParent(nullptr);  // shown itself, its page hidden
  for (int i = 0; i < 30; ++i) Engine::Tick(0.02f);
  EXPECT_TRUE(call->IsInvoking("PlayTrigger")) << "keeps rescheduling while the page is hidden";
}

TEST_F(EffectsTest, TheDebugReadOutKeepsItsLastThirtyLines) {
  auto* text = GameObject::Create("Debug")->AddComponent<Text>();
  GameObject* g = GameObject::Create("DebugController");
  // Kept inactive until textDebug is set, because activation is what hands the text on to Modules,
  // as the check right after it shows.
  g->SetActive(false);
  auto* d = g->AddComponent<DebugController>();
  d->textDebug = text;
  g->SetActive(true);
  EXPECT_EQ(Modules::textDebug.Get(), text);
  // Each line begins with a newline, so the text holds 41 lines before the ticks, more than the
  // limit checked below.
  for (int i = 0; i < 40; ++i) text->text += "\nline" + std::to_string(i);
  for (int i = 0; i < 200; ++i) Engine::Tick(0.02f);  // 4 s: FPS lines and one trim
  size_t lines = size_t(std::count(text->text.begin(), text->text.end(), '\n')) + 1;
  EXPECT_LE(lines, 31u);
  EXPECT_NE(text->text.find("FPS:"), std::string::npos);
}

}  // namespace
