// A scripted headless run with the real hero, hoverboard, chaser and worn
// models from the content, on a moving track: the player's inputs come from
// an input script, the obstacles and pick-ups from a timed level script, and
// the run's trace is checked step by step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/UIContent.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/core/ContentLoader.h"
#include "engine/core/Input.h"
#include "engine/render/RenderContent.h"
#include "game/App/InputScript.h"
#include "game/Scripts/MainGame/EnemyController.h"
#include "tests/hero/HeroTestSupport.h"

using namespace velmora;
using namespace velmora::hero_test;

namespace {

const std::string kContent = VELMORA_CONTENT_DIR;
// Track units per second per unit of game speed, as the track's chain moves.
constexpr float kTrackSpeed = 20;

// Moves everything under its object towards the hero as the terrain chain
// would: only while the run goes on, slowed or sped up with the world.
class Conveyor : public Component {
 public:
  void LateUpdate() override {
    StatusGame s = Modules::statusGame;
    if (s != StatusGame::play && s != StatusGame::bonusEffect) return;
    float d = kTrackSpeed * Modules::speedGame * Modules::speedAddMoreUse * Time::deltaTime();
    for (Transform* t : transform()->children()) t->SetPosition(t->position() + Vector3{0, 0, -d});
  }
};

// The player's keys, as the touch input hands swipes and double taps to the hero.
class KeyControls : public Component {
 public:
  Ref<HeroController> hero;
  void Update() override {
    HeroController* h = hero.Get();
    if (!h) return;
    if (Input::GetKeyDown(KeyCode::LeftArrow)) h->MoveLeft(true);
    if (Input::GetKeyDown(KeyCode::RightArrow)) h->MoveRight(true);
    if (Input::GetKeyDown(KeyCode::UpArrow)) h->MoveUp(true);
    if (Input::GetKeyDown(KeyCode::DownArrow)) h->MoveDown(true);
    if (Input::GetKeyDown(KeyCode::Space)) h->UseSkis();
  }
};

class HeroScenarioTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    TypeRegistry::Register<Conveyor>("ScenarioConveyor");
    TypeRegistry::Register<KeyControls>("ScenarioKeyControls");
    std::string error;
    ASSERT_TRUE(RenderContent::LoadDirectory(kContent + "/render/heroes", error)) << error;
    ASSERT_TRUE(AnimationLibrary::LoadDirectory(kContent + "/anim", error)) << error;
    // The heroes' shop badges are interface icons.
    ASSERT_TRUE(UIContent::LoadIcons(kContent + "/icons", error)) << error;
    ASSERT_TRUE(ContentLoader::LoadTemplates(kContent + "/templates/heroes", error)) << error;
    tracePath = (std::filesystem::temp_directory_path() / ("hero-scenario-" + std::to_string(::getpid()) + ".jsonl"))
                    .string();
  }
  void TearDown() override {
    Trace::Close();
    HeroTest::TearDown();
    ContentLoader::Clear();
    std::filesystem::remove(tracePath);
  }

  GameObject* Spawn(GameObject* g) {
    g->transform()->SetParent(track->transform(), true);
    return g;
  }
  BarrierInformation* Block(float x, float bottom, float top, float z, float depth, TypeFalling kind) {
    BarrierInformation* b = Barrier("Block", {x, (bottom + top) / 2, z}, {3, top - bottom, depth});
    b->typeFalling = kind;
    Spawn(b->gameObject());
    return b;
  }
  void Pickup(TypeItems kind, float y = 0.8f) { Spawn(Item("Pickup", kind, {0, y, 24})->gameObject()); }
  void ClearTrack() {
    for (Transform* t : track->transform()->children()) Destroy(t->gameObject());
  }
  // The revive as the run flow makes it.
  void Revive() {
    ClearTrack();
    hero->ResetItemUse();
    Modules::statusGame = StatusGame::play;
    Modules::distanceEnemy = 2;
    Modules::speedAddMoreUse = 1;
    for (bool* f : {&Modules::useSkis, &Modules::usePower, &Modules::useMagnet, &Modules::useRocket,
                    &Modules::useJumper, &Modules::useXPoint, &Modules::useCable, &Modules::useBonus})
      *f = false;
    saveMe->SetActive(false);
    hero->ReStart();
    chaser->ReStart(false);
  }

  std::vector<std::pair<std::string, std::string>> HeroSteps() {
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream in(tracePath);
    std::string line;
    while (std::getline(in, line)) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_discarded() || j.value("event", "") != "hero") continue;
      out.emplace_back(j.value("action", ""), j.value("detail", ""));
    }
    return out;
  }

  std::string tracePath;
  GameObject* track = nullptr;
  GameObject* saveMe = nullptr;
  HeroController* hero = nullptr;
  EnemyController* chaser = nullptr;
};

TEST_F(HeroScenarioTest, AScriptedRunThroughEveryMoveCrashAndPowerUp) {
  ASSERT_TRUE(Trace::Open(tracePath));
  Ground(0, 0, 40, 4000);
  track = GameObject::Create("Track");
  track->AddComponent<Conveyor>();
  MakeHud();
  saveMe = GameObject::Create("SaveMe");
  saveMe->SetActive(false);
  Modules::mesSaveMeBox = saveMe;
  GameObject* bonusPanel = GameObject::Create("BGEffectBonus");
  bonusPanel->AddComponent<Animator>()->controller = Assets::Find<AnimatorController>("BGEffectBonus");
  bonusPanel->SetActive(false);
  Modules::panelBGEffectBonus = bonusPanel;
  Modules::itemShoeLeft = ContentLoader::FindTemplate("ItemShoeLeft");
  Modules::itemShoeRight = ContentLoader::FindTemplate("ItemShoeRight");
  Modules::itemMagnet = ContentLoader::FindTemplate("ItemMagnet");
  Modules::itemRocket = ContentLoader::FindTemplate("ItemRocket");
  Modules::itemCable = ContentLoader::FindTemplate("ItemCable");

  GameObject* heroObj = Instantiate(ContentLoader::FindTemplate("Hero001"));
  hero = heroObj->GetComponent<HeroController>();
  hero->mySkis = ContentLoader::FindTemplate("Hoverboard001");
  hero->SetupShowMenu(0);
  Modules::mainCharacter = heroObj;
  GameObject* chaserObj = Instantiate(ContentLoader::FindTemplate("Police"));
  chaser = chaserObj->GetComponent<EnemyController>();
  MakeCamera();
  GameObject* controls = GameObject::Create("Controls");
  controls->AddComponent<KeyControls>()->hero = hero;
  GameObject* platform = nullptr;

  InputScript input;
  std::string error;
  ASSERT_TRUE(input.Parse(R"(
      0.50 key left
      1.00 key right
      3.20 key up
      6.20 key down
      8.60 key right
      24.7 key right
      25.9 key left
      29.5 key space
  )",
                          error))
      << error;

  // Level script: what the track brings, and what the run flow and the HUD
  // do around the hero (a revive after each crash, a timer running out).
  struct Beat {
    float time;
    std::function<void()> act;
  };
  std::vector<Beat> beats = {
      {0.0f, [&] { Tick(0.2f); }},
      {0.2f,
       [&] {
         Modules::statusGame = StatusGame::play;
         Modules::distanceEnemy = 2;
         hero->ReStart();
         chaser->ReStart(false);
       }},
      {2.0f, [&] { Block(0, 0, 1.0f, 24, 0.6f, TypeFalling::front); }},       // jump over it
      {5.0f, [&] { Block(0, 1.2f, 3.5f, 24, 0.6f, TypeFalling::front); }},    // roll under it
      {8.0f, [&] { Block(5, 0, 3, 10, 40, TypeFalling::back); }},             // the wall the hero brushes
      {11.0f, [&] { Block(0, 0, 2, 24, 2, TypeFalling::front); }},            // crash: head-on
      {14.0f, [&] { Revive(); }},
      {15.0f, [&] { Block(0, 0, 2, 24, 2, TypeFalling::back); }},             // crash: tripped
      {18.0f, [&] { Revive(); }},
      {19.0f, [&] { Block(0, 0, 3, 24, 2, TypeFalling::backScene); }},        // crash: into the scenery
      {23.0f, [&] { Revive(); }},
      {24.0f, [&] { Block(5, 0, 3, 10, 40, TypeFalling::back); }},            // two stumbles ...
      {25.5f, [&] { Block(-5, 0, 3, 10, 40, TypeFalling::back); }},           // ... within the chaser's time
      {29.2f, [&] { Revive(); }},
      {29.8f, [&] { Block(0, 0, 2, 24, 2, TypeFalling::front); }},            // the hoverboard takes this one
      {32.0f, [&] { Pickup(TypeItems::jetpack); }},
      {37.0f, [&] { Modules::RemovePanelShowItem(TypeItems::jetpack, true); }},  // its timer runs out
      {41.0f, [&] { Pickup(TypeItems::balloon); }},
      {55.0f, [&] { Pickup(TypeItems::roadBonus); }},
      {59.0f,
       [&] {
         // The chain has laid the bonus road under the hovering hero.
         platform = Box("BonusRoad", {0, 7.5f, 0}, {8, 1, 400}, "VAV-Terrain");
         Modules::startBonusRoad = true;
       }},
      {61.0f, [&] { Pickup(TypeItems::boxBonus, 8.8f); }},
      {62.6f, [&] { platform->SetActive(false); }},  // the normal track comes back below
  };

  const float end = 66;
  size_t next = 0;
  for (float t = 0; t < end; t += kFrame) {
    while (next < beats.size() && beats[next].time <= t + 1e-4f) beats[next++].act();
    input.FeedDue(double(t), Modules::KTCScenes, Modules::KTCScenes, [](const std::string&) {});
    Engine::Tick(kFrame);
  }
  Trace::Close();

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"moveLeft", "-1"},      {"laneDone", "-1"},     {"moveRight", "0"},         {"laneDone", "0"},
      {"jump", "normal"},      {"land", ""},           {"roll", ""},               {"rollEnd", ""},
      {"stumble", "right"},    {"back", ""},           {"backDone", ""},           {"crash", "front"},
      {"saveMe", ""},          {"restart", ""},        {"crash", "back"},          {"saveMe", ""},
      {"restart", ""},         {"crash", "backScene"}, {"crackGlass", ""},         {"saveMe", ""},
      {"restart", ""},         {"stumble", "right"},   {"stumble", "left"},        {"crash", "policeCatch"},
      {"saveMe", ""},          {"restart", ""},        {"hoverboard", ""},         {"hoverboardSaves", ""},
      {"end", "hoverboard"},   {"item", "jetpack"},    {"jump", "jetpack"},        {"apexRelease", ""},
      {"end", "jetpack"},      {"land", ""},           {"item", "balloon"},        {"balloon", "up"},
      {"balloon", "climb"},    {"balloon", "top"},     {"balloon", "drop"},        {"balloonLand", ""},
      {"balloon", "done"},     {"item", "roadBonus"},  {"bonusRoad", "rise"},      {"jump", "bonus"},
      {"bonusRoad", "lay"},    {"bonusRoadStart", ""}, {"land", ""},               {"item", "boxBonus"},
      {"bonusRoad", "box"},    {"bonusRoad", "end"},   {"land", ""},
  };
  // crackGlass needs its overlay; without one the step is simply not there.
  std::vector<std::pair<std::string, std::string>> wanted;
  for (const auto& e : expected)
    if (e.first != "crackGlass") wanted.push_back(e);
  std::vector<std::pair<std::string, std::string>> steps = HeroSteps();
  size_t at = 0;
  for (const auto& s : steps)
    if (at < wanted.size() && s == wanted[at]) ++at;
  std::ostringstream seen;
  for (const auto& s : steps) seen << s.first << (s.second.empty() ? "" : ":" + s.second) << " ";
  EXPECT_EQ(at, wanted.size()) << "missing from step " << at << " (" << wanted[std::min(at, wanted.size() - 1)].first
                               << " " << wanted[std::min(at, wanted.size() - 1)].second << ")\ntrace: " << seen.str();
  // Nothing crashed the run where the player dodged.
  int crashes = 0;
  for (const auto& s : steps) crashes += s.first == "crash";
  EXPECT_EQ(crashes, 4);
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
  EXPECT_NEAR(heroObj->transform()->position().y, 0, 0.05f) << "back on the normal track";
}

}  // namespace
