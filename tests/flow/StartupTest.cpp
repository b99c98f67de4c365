// The start-up screens: the introductory count, the loading bar and its
// colour, the move to the main scene, and the animated loading text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/CreatePoolTerrains.h"
#include "game/Scripts/Generals/LoadController.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/TerrainInformation.h"
#include "game/_Scripts/LoadingScreenManager.h"

using namespace velmora;

namespace {

// Content, scenes and Modules are reached through static calls and outlive a test, so SetUp clears
// or resets them before each one. The tests then build their objects by hand, wire the component
// fields and drive time themselves through RunFor or Engine::Tick.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogQuiet(true);
    RegisterGameTypes();
    Engine::Init();
    ContentLoader::Clear();
    SceneManager::ResetForTests();
    Modules::ResetToDefaults();
    std::string error;
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // language table.
    ASSERT_TRUE(AllLanguages::Load(std::string(VELMORA_CONTENT_DIR) + "/lang", 300, error)) << error;
  }
  void TearDown() override {
    Engine::Shutdown();
    ContentLoader::Clear();
  }
  static void RunFor(float seconds, float dt = 0.02f) {
    // The margin absorbs the rounding error that builds up in t: one second at 0.02 gives 50
    // ticks, not 51. A length that is no multiple of dt is rounded up, so 1.25 s becomes 63 ticks,
    // or 1.26 s.
    for (float t = 0; t < seconds - 1e-4f; t += dt) Engine::Tick(dt);
  }
};

TEST_F(StartupTest, TheIntroductoryCountTakesFiveSecondsThenShowsTheStartPanel) {
  GameObject* screen = GameObject::Create("LoadingScreen");
  GameObject* panel = GameObject::Create("StartPanel");
  panel->SetActive(false);
  auto* slider = GameObject::Create("Slider")->AddComponent<Slider>();
  auto* percent = GameObject::Create("Percent")->AddComponent<Text>();
  auto* message = GameObject::Create("Message")->AddComponent<Text>();
  GameObject* g = GameObject::Create("Manager");
  // The manager stays inactive until its fields are wired, so that its start-up code does not meet
  // unset pointers.
  g->SetActive(false);
  auto* m = g->AddComponent<LoadingScreenManager>();
  m->loadingSlider = slider;
  m->loadingPercentageText = percent;
  m->loadingMessageText = message;
  m->loadingScreen = screen;
  m->startPanel = panel;
  g->SetActive(true);
  Engine::Tick(0.0f);  // Start: the count begins at 0 %
  EXPECT_EQ(percent->text, "0%");
  EXPECT_EQ(message->text, "Asset Loading...");
  // Five seconds for 100 steps is 0.05 s a step, or three frames of 1/60 s. The checks below
  // therefore fall at about 51 % (2.55 s) and 91 % (4.55 s), each just past a change of message,
  // and the last at 5.15 s.
  const float frame = 1.0f / 60;  // three frames a step
  RunFor(2.55f, frame);
  EXPECT_EQ(message->text, "Game Files Ready...") << percent->text;
  RunFor(2.0f, frame);
  EXPECT_EQ(message->text, "Finalizing...") << percent->text;
  EXPECT_TRUE(screen->activeSelf());
  RunFor(0.6f, frame);
  EXPECT_EQ(percent->text, "100%");
  EXPECT_FLOAT_EQ(slider->value, 1.0f);
  EXPECT_FALSE(screen->activeSelf());
  EXPECT_TRUE(panel->activeSelf());
}

TEST_F(StartupTest, TheLoadingBarFollowsThePoolAndTheMainSceneOpens1p2sAfter) {
  std::string error;
  ASSERT_TRUE(ContentLoader::BuildSceneFromText("MainGame.json", R"({"objects": [{"name": "Main"}]})", error));
  // A second scene to move to: the test scene is registered under its name.
  namespace fs = std::filesystem;
  fs::path f = fs::temp_directory_path() / "velmora-startup-main.json";
  { std::ofstream(f) << R"({"objects": [{"name": "MainRoot"}]})"; }
  // The temporary stream above is destroyed at its semicolon, so the file is written and closed
  // before AddScene is given its path.
  ASSERT_TRUE(ContentLoader::AddScene("MainGame", f, error)) << error;

  GameObject* piece = GameObject::CreateTemplate("Piece");
  piece->AddComponent<TerrainInformation>()->codeTerrain = "A";
  GameObject* poolObj = GameObject::Create("PoolTerrains");
  auto* pool = poolObj->AddComponent<CreatePoolTerrains>();
  pool->listTypeTerrain = {piece};
  // Each of the 50 entries carries the code of the one template piece. Their number sets the
  // length of the load: at one piece per 0.02 s tick the pool takes a second to fill.
  pool->listSceneTerrain = {ListCodeTerrain(std::vector<std::string>(50, "A"))};
  GameObject* others = GameObject::Create("PoolOthers");
  auto* bar = GameObject::Create("Bar")->AddComponent<Image>();
  GameObject* g = GameObject::Create("Loader");
  g->SetActive(false);
  auto* lc = g->AddComponent<LoadController>();
  lc->poolTerrains = poolObj;
  lc->poolOthers = others;
  lc->imgProgress = bar;
  lc->colorStart = {1, 0, 0, 1};
  lc->colorEnd = {0, 1, 0, 1};
  std::string loaded;
  SceneManager::SetSceneLoadedListener([&](const std::string& n) { loaded = n; });
  // A requested scene change is carried out here, once the frame is over, and the listener then
  // records the name of the new scene.
  Engine::SetEndOfFrameHook([] {
    std::string e;
    SceneManager::ProcessPendingLoad(e);
  });
  g->SetActive(true);
  RunFor(1.0f);  // CallRun after 1 s
  RunFor(0.5f);  // 25 of the 50 pieces
  EXPECT_NEAR(bar->fillAmount, 0.5f, 0.05f);
  // Half way from red to green gives 0.5 in both channels. The tolerance of 0.05 allows the count
  // to be two pieces early or late.
  EXPECT_NEAR(bar->color.r, 0.5f, 0.05f);
  EXPECT_NEAR(bar->color.g, 0.5f, 0.05f);
  RunFor(0.6f);
  EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
  EXPECT_EQ(bar->color, (Color{0, 1, 0, 1}));
  // About 2.1 s have passed and the bar has been full since about 2.0 s, yet the scene must still
  // wait. The next run ends near 3.36 s, beyond the 3.2 s at which the change is due.
  EXPECT_EQ(loaded, "");
  RunFor(1.25f);
  EXPECT_EQ(loaded, "MainGame");
  EXPECT_NE(GameObject::Find("PoolTerrains"), nullptr) << "the pools survive the change of scene";
  EXPECT_NE(GameObject::Find("PoolOthers"), nullptr);
  Engine::SetEndOfFrameHook(nullptr);
  fs::remove(f);
}

TEST_F(StartupTest, TheLoadingTextCountsDotsAndRestarts) {
  auto* text = GameObject::Create("T")->AddComponent<Text>();
  GameObject* g = GameObject::Create("Loading");
  auto* tl = g->AddComponent<TextLoading>();
  tl->textLoading = text;
  tl->CallStart();
  // Ticks of 0.01 s let each check fall just behind a change: the first dot is due at 0.25 s, the
  // second at 1.25 s (checked at 1.28 s), and the empty text at 3.25 s (checked at 3.32 s).
  RunFor(0.26f, 0.01f);
  EXPECT_EQ(text->text, "Loading.");
  RunFor(1.02f, 0.01f);
  EXPECT_EQ(text->text, "Loading..");
  RunFor(2.04f, 0.01f);
  EXPECT_EQ(text->text, "Loading");
  tl->CallStart();
  RunFor(0.26f, 0.01f);
  EXPECT_EQ(text->text, "Loading.") << "a restart begins again at one dot after 0.25 s";
}

}  // namespace
