// The run world: pieces, pool, chain, barriers, pick-ups and the sky trail,
// built as small scenes in code and run frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/GameTypes.h"
#include "game/Scripts/Generals/CreatePoolTerrains.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/BarrierController.h"
#include "game/Scripts/MainGame/BonusRoadDown.h"
#include "game/Scripts/MainGame/HighItemsController.h"
#include "game/Scripts/MainGame/ItemInformation.h"
#include "game/Scripts/MainGame/TerrainController.h"
#include "game/Scripts/MainGame/TerrainInformation.h"

using namespace velmora;

namespace {

// Common ground for the scenes below. Each test gets a fresh engine, default Modules and a fixed
// random seed. PieceTemplate makes the templates, Build turns lists of codes into a finished pool
// with a chain on it, and RowCodes and PositionOf read back what the chain laid. The tests then
// set the shared Modules state, call the scripts directly or advance them with Engine::Tick. Since
// many scripts read that state when they are started or restarted, it is set before the call it
// should affect.
class WorldTest : public ::testing::Test {
 protected:
  // The tutorial flag is set after ResetToDefaults, which would otherwise overwrite it; with "YES"
  // the chain would loop over its first four positions. The fixed seed makes the random choices of
  // alternates, scenes and lanes repeat from run to run.
  void SetUp() override {
    SetLogQuiet(true);
    RegisterGameTypes();
    Engine::Init();
    Modules::ResetToDefaults();
    Modules::gameGuide = "NO";
    Random::InitState(1);
  }
  void TearDown() override { Engine::Shutdown(); }

  // A piece template with `dressing` coin rows and `alternates` alternates.
  static GameObject* PieceTemplate(const std::string& code, float length, int dressing = 0, int alternates = 0,
                                   std::vector<std::string> ran = {}, int percentRan = 0) {
    // Builds two branches, Coins/Row/Coin and Insteads/Alt/Other. The middle level matters: the
    // restart test expects 3 displays from 3 coins under one Row, so the lists are filled from the
    // children of the groups, not from the groups.
    GameObject* root = GameObject::CreateTemplate("Piece" + code);
    auto* info = root->AddComponent<TerrainInformation>();
    info->codeTerrain = code;
    info->lengthTerrain = length;
    info->listTerrainRan = std::move(ran);
    info->percentRan = percentRan;
    GameObject* coins = GameObject::CreateTemplate("Coins");
    GameObject* insteads = GameObject::CreateTemplate("Insteads");
    coins->transform()->SetParent(root->transform(), false);
    insteads->transform()->SetParent(root->transform(), false);
    GameObject* group = GameObject::CreateTemplate("Row");
    group->transform()->SetParent(coins->transform(), false);
    for (int i = 0; i < dressing; ++i) {
      GameObject* c = GameObject::CreateTemplate("Coin");
      c->AddComponent<ItemInformation>();
      c->transform()->SetParent(group->transform(), false);
      // Coins stand one unit apart, the first at the local origin; that origin is the place the
      // restart test expects its moved coin to return to.
      c->transform()->SetLocalPosition({0, 0, float(i)});
    }
    GameObject* altGroup = GameObject::CreateTemplate("Alt");
    altGroup->transform()->SetParent(insteads->transform(), false);
    for (int i = 0; i < alternates; ++i) {
      GameObject* a = GameObject::CreateTemplate("Other");
      a->AddComponent<ItemInformation>();
      a->transform()->SetParent(altGroup->transform(), false);
    }
    info->coinDisplays = coins;
    info->coinInsteads = insteads;
    return root;
  }

  // Plain pointers to components that live on engine objects; nothing here deletes them, and they
  // are of no use after TearDown.
  struct World {
    CreatePoolTerrains* pool;
    TerrainController* chain;
  };

  // A pool of the given scenes, built completely, and a chain on it.
  World Build(const std::vector<std::vector<std::string>>& scenes, const std::vector<GameObject*>& templates,
              std::vector<int> normal = {0}, std::vector<int> bonus = {}) {
    // The order counts: catalogue, then CallStart, then the ticks that make the pieces, and the
    // chain last, so that it finds a complete pool. A second call in one test points
    // Modules::poolTerrains at the newer pool.
    GameObject* poolObj = GameObject::Create("PoolTerrains");
    auto* pool = poolObj->AddComponent<CreatePoolTerrains>();
    for (GameObject* t : templates) pool->listTypeTerrain.emplace_back(t);
    for (const auto& s : scenes) pool->listSceneTerrain.emplace_back(s);
    Modules::poolTerrains = poolObj;
    pool->CallStart();
    // CallStart has set totalObject, and the pool makes one piece per 0.02 fixed step, so two
    // scenes of 5 and 12 codes take 17 ticks.
    for (int i = 0; i < pool->totalObject; ++i) Engine::Tick(0.02f);
    GameObject* cam = GameObject::Create("MainCamera");
    auto* chain = cam->AddComponent<TerrainController>();
    // Both scene lists must be filled before the tick below runs Start. That tick has zero length,
    // so Start runs without the world moving on.
    chain->listIndexScenesNormal = std::move(normal);
    chain->listIndexScenesBonus = std::move(bonus);
    Engine::Tick(0.0f);  // Start
    return {pool, chain};
  }

  // Codes in row order, oldest piece first. A borrowed alternate shows its own code, not the code
  // of the position it replaces.
  static std::vector<std::string> RowCodes(TerrainController* chain) {
    std::vector<std::string> out;
    for (auto& r : chain->listShowTerrain) out.push_back(r->GetComponent<TerrainInformation>()->codeTerrain);
    return out;
  }
  // Compares the instance, not its code, because one code can stand at several positions of a
  // scene. Returns -1 when the piece is not from that scene.
  static int PositionOf(World& w, int scene, GameObject* g) {
    auto& list = w.pool->listUseTerrain[size_t(scene)].listTerrain;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].Get() == g) return int(i);
    return -1;
  }
};

TEST_F(WorldTest, PoolBuildsOneInstancePerCodePerFixedStep) {
  std::vector<std::string> a(30, "A"), b(20, "B");
  // A code from the first scene inside the second: templates are found by code, whichever scene
  // asks for them.
  b[3] = "A";
  GameObject* poolObj = GameObject::Create("PoolTerrains");
  auto* pool = poolObj->AddComponent<CreatePoolTerrains>();
  pool->listTypeTerrain = {PieceTemplate("A", 10), PieceTemplate("B", 10)};
  pool->listSceneTerrain = {ListCodeTerrain(a), ListCodeTerrain(b)};
  for (int i = 0; i < 5; ++i) Engine::Tick(0.02f);
  EXPECT_EQ(pool->runTime, 0) << "nothing before CallStart";
  pool->CallStart();
  EXPECT_EQ(pool->totalObject, 50);
  // Thirty steps finish exactly the first scene. The second has no entry in listUseTerrain yet, as
  // that is added only once its own pieces are being made.
  for (int i = 0; i < 30; ++i) Engine::Tick(0.02f);
  ASSERT_EQ(pool->listUseTerrain.size(), 1u);
  EXPECT_EQ(pool->listUseTerrain[0].listTerrain.size(), 30u);
  // Twenty pieces are left and 25 steps are given; the five spare ones show that runTime stops at
  // 50.
  for (int i = 0; i < 25; ++i) Engine::Tick(0.02f);
  EXPECT_EQ(pool->runTime, 50);
  ASSERT_EQ(pool->listUseTerrain.size(), 2u);
  EXPECT_FLOAT_EQ(pool->GetPercent(), 1.0f);
  auto& second = pool->listUseTerrain[1].listTerrain;
  EXPECT_EQ(second[3]->GetComponent<TerrainInformation>()->codeTerrain, "A");
  // Two positions with the same code get separate instances, so both can be on the track at once.
  EXPECT_NE(pool->listUseTerrain[0].listTerrain[0].Get(), pool->listUseTerrain[0].listTerrain[1].Get());
  for (auto& r : second) EXPECT_FALSE(r->activeSelf());

  // "Z" has no template. CheckCatalogue reports by text, so the test looks for the quoted code,
  // and further down for the word "empty" when there are no scenes.
  pool->listSceneTerrain.push_back(ListCodeTerrain({"Z"}));
  EXPECT_NE(pool->CheckCatalogue().find("\"Z\""), std::string::npos);
  pool->listSceneTerrain.clear();
  EXPECT_NE(pool->CheckCatalogue().find("empty"), std::string::npos);
}

TEST_F(WorldTest, RestartHidesAlternatesBeforeStartingDressing) {
  Modules::statusGame = StatusGame::play;
  GameObject* piece = Instantiate(PieceTemplate("A", 10, 3, 1));
  auto* info = piece->GetComponent<TerrainInformation>();
  // GetStart fills listDisplays and listInsteads, which the lines below index, so it has to come
  // before Restart.
  info->GetStart();
  ASSERT_EQ(info->listDisplays.size(), 3u);
  ASSERT_EQ(info->listInsteads.size(), 1u);
  // The first coin never shows and names the alternate.
  auto* coin = info->listDisplays[0]->GetComponent<ItemInformation>();
  // With a chance of 0 the coin gives way to objectOther as soon as it is started. If the
  // alternates were hidden after that, the one just switched on would vanish again.
  coin->percentShow = 0;
  coin->objectOther = info->listInsteads[0];
  info->listDisplays[0]->transform()->SetLocalPosition({3, 3, 3});
  // With false the whole reset happens inside the call; no tick is needed before checking.
  info->Restart(false);
  EXPECT_TRUE(info->listInsteads[0]->activeSelf()) << "the alternate chosen during the restart stays on";
  EXPECT_FALSE(info->listDisplays[0]->activeSelf());
  EXPECT_EQ(info->listDisplays[0]->transform()->localPosition(), (Vector3{0, 0, 0})) << "back in place";
  EXPECT_TRUE(info->listDisplays[1]->GetComponent<ItemInformation>()->startNow);
}

TEST_F(WorldTest, StagedResetSpreadsOverFramesAndRestartsFresh) {
  Modules::statusGame = StatusGame::play;
  GameObject* piece = Instantiate(PieceTemplate("A", 10, 25, 5));
  auto* info = piece->GetComponent<TerrainInformation>();
  info->GetStart();
  // With true the reset is spread over frames. The 25 coins and 5 alternates alone fill three
  // frames of ten steps; the two further steps need a fourth, so startReset is still set after the
  // third. Ticks of 0.001 add up to far less than one fixed step, so the work is done per frame.
  info->Restart(true);
  for (int frame = 1; frame <= 3; ++frame) {
    Engine::Tick(0.001f);
    EXPECT_TRUE(info->startReset) << frame;
  }
  Engine::Tick(0.001f);
  EXPECT_FALSE(info->startReset) << "32 steps: 10, 10, 10 and 2";

  // Interrupts a staged reset after its first frame by switching the piece off and on. The next
  // Restart must begin with both counters at 0; carrying on from the old ones would leave the
  // first ten steps undone.
  info->Restart(true);
  Engine::Tick(0.001f);
  piece->SetActive(false);
  piece->SetActive(true);
  info->Restart(true);
  EXPECT_EQ(info->runReset, 0);
  EXPECT_EQ(info->typeReset, 0);

  GameObject* side = GameObject::Create("Side");
  info->objectTwoSide = side;
  // Restart also applies the effects setting: 2 hides objectTwoSide and 1 shows it again, so a
  // change takes hold the next time a piece is restarted.
  Modules::reducedEffect = 2;
  info->Restart(false);
  EXPECT_FALSE(side->activeSelf());
  Modules::reducedEffect = 1;
  info->Restart(false);
  EXPECT_TRUE(side->activeSelf());
}

TEST_F(WorldTest, ChainWrapsAndLoopsDuringTheTutorial) {
  std::vector<std::string> codes;
  for (int i = 0; i < 10; ++i) codes.push_back("P" + std::to_string(i));
  std::vector<GameObject*> templates;
  for (auto& c : codes) templates.push_back(PieceTemplate(c, 10));
  World w = Build({codes}, templates);
  // The row holds four pieces. Starting at 8 of 10 it takes 8 and 9, then wraps to 0 and 1.
  Modules::indexRunTerrain = 8;
  w.chain->ResetTerrain();
  EXPECT_EQ(RowCodes(w.chain), (std::vector<std::string>{"P8", "P9", "P0", "P1"}));
  // Pieces touch: centres 10 apart, the first on the saved offset.
  EXPECT_FLOAT_EQ(w.chain->listShowTerrain[1]->transform()->position().z, 10);

  // In the tutorial the wrap comes after position 3 instead of at the scene's end: from 2 the
  // chain lays P2, P3, P0, P1 and then P2 again. AddNewTerrain only appends, so two more calls
  // make a row of six.
  Modules::gameGuide = "YES";
  Modules::indexRunTerrain = 2;
  w.chain->ResetTerrain();
  w.chain->AddNewTerrain(true);
  w.chain->AddNewTerrain(true);
  EXPECT_EQ(RowCodes(w.chain), (std::vector<std::string>{"P2", "P3", "P0", "P1", "P2", "P3"}));
}

TEST_F(WorldTest, AlternatesAreBorrowedOnlyOutsideTheWindowAhead) {
  // Position 0 may be replaced by "X"; X stands at position 2 (inside the
  // next four) and at position 7 (outside).
  std::vector<std::string> codes{"A", "B", "X", "C", "D", "E", "F", "X", "G", "H"};
  // A chance of 100 with a single candidate takes the luck out of the choice, so the result
  // depends only on which X is free to be borrowed. The window after position 0 is 1 to 4, which
  // rules out the X at 2 and leaves the one at 7.
  std::vector<GameObject*> templates{PieceTemplate("A", 10, 0, 0, {"X"}, 100)};
  for (const char* c : {"B", "C", "D", "E", "F", "G", "H", "X"}) templates.push_back(PieceTemplate(c, 10));
  World w = Build({codes}, templates);
  w.chain->ResetTerrain();
  EXPECT_EQ(PositionOf(w, 0, w.chain->listShowTerrain[0].Get()), 7) << "borrowed from beyond the window";

  // Changed on the template before the second Build, so that the newly made pieces carry it.
  // Twenty resets are made because a single one could keep A by luck.
  templates[0]->GetComponent<TerrainInformation>()->percentRan = 0;
  World w2 = Build({codes}, templates);
  for (int i = 0; i < 20; ++i) {
    w2.chain->ResetTerrain();
    EXPECT_EQ(PositionOf(w2, 0, w2.chain->listShowTerrain[0].Get()), 0);
  }
}

TEST_F(WorldTest, ASavedRowIsReplayedWithItsAlternates) {
  std::vector<std::string> codes{"A", "B", "C", "D", "E", "F", "Y", "X"};
  // A and B may each turn into X or Y with a chance of 50, so a fresh row differs from draw to
  // draw. X and Y stand at 7 and 6, beyond the window of the first two positions.
  std::vector<GameObject*> templates{PieceTemplate("A", 10, 0, 0, {"X", "Y"}, 50),
                                     PieceTemplate("B", 10, 0, 0, {"X", "Y"}, 50)};
  for (const char* c : {"C", "D", "E", "F", "X", "Y"}) templates.push_back(PieceTemplate(c, 10));
  World w = Build({codes}, templates);
  // The saved codes overrule the draw both ways: position 0 must become Y, and position 1 must
  // stay B although it could be replaced.
  Modules::listCodeTerrain = "Y;B;C;D";
  w.chain->ResetTerrain();
  EXPECT_EQ(RowCodes(w.chain), (std::vector<std::string>{"Y", "B", "C", "D"}));
  EXPECT_EQ(w.chain->listCodeTerrain, "") << "every saved code used up";

  // Saving and restoring gives the same row.
  Modules::listCodeTerrain.clear();
  Modules::indexRunTerrain = 0;
  // Each round draws a row, saves it through GetPointRunTerrain, hands the codes to Modules and
  // resets again. Several rounds are run so that different mixtures of alternates pass through the
  // saving.
  for (int i = 0; i < 5; ++i) {
    w.chain->ResetTerrain();
    auto row = RowCodes(w.chain);
    w.chain->GetPointRunTerrain();
    Modules::listCodeTerrain = w.chain->listCodeTerrain;
    w.chain->ResetTerrain();
    EXPECT_EQ(RowCodes(w.chain), row);
    // Without this the next round would replay the saved row instead of drawing a new one.
    Modules::listCodeTerrain.clear();
  }
}

TEST_F(WorldTest, TheBonusRoadIsLaidBackwardsThenTurnsRound) {
  std::vector<std::string> normal{"N0", "N1", "N2", "N3", "N4"};
  std::vector<std::string> bonus;
  for (int i = 0; i < 12; ++i) bonus.push_back("B" + std::to_string(i));
  std::vector<GameObject*> templates;
  for (auto& c : normal) templates.push_back(PieceTemplate(c, 10));
  for (auto& c : bonus) templates.push_back(PieceTemplate(c, 10));
  World w = Build({normal, bonus}, templates, {0}, {1});
  Modules::statusGame = StatusGame::bonusEffect;
  // A speed other than 0 is needed here: SetBonusScene stops the game, and the value has to be
  // seen coming back once the road has turned.
  Modules::speedGame = 1;
  w.chain->ResetTerrain();
  // Lays five pieces from the end of the road towards its start, each 10 further back: B11 at 0,
  // B10 at -10.
  w.chain->SetBonusScene();
  EXPECT_EQ(RowCodes(w.chain), (std::vector<std::string>{"B11", "B10", "B9", "B8", "B7"}));
  EXPECT_FLOAT_EQ(w.chain->listShowTerrain[0]->transform()->position().z, 0);
  EXPECT_FLOAT_EQ(w.chain->listShowTerrain[1]->transform()->position().z, -10);
  EXPECT_EQ(Modules::speedGame, 0);
  // The fly-back: the chain recycles its oldest piece and lays the next.
  auto recycle = [&] {
    // Does by hand what the chain does with a piece left behind. It calls front(), so the row must
    // not be empty.
    w.chain->listShowTerrain.front()->SetActive(false);
    w.chain->listShowTerrain.erase(w.chain->listShowTerrain.begin());
    w.chain->AddNewTerrain(true);
  };
  // Five pieces are down and seven recyclings lay seven more, which makes twelve: B0 has just been
  // laid and nothing is left before it.
  for (int i = 0; i < 7; ++i) recycle();
  EXPECT_EQ(RowCodes(w.chain), (std::vector<std::string>{"B4", "B3", "B2", "B1", "B0"}));
  // The eighth recycling removes B4 and finds no earlier piece. The row is then laid forwards from
  // B0 with B4 back in it, and runCodeTerrain is 5, the next position to lay.
  recycle();
  EXPECT_EQ(RowCodes(w.chain), (std::vector<std::string>{"B0", "B1", "B2", "B3", "B4"})) << "turned round";
  EXPECT_EQ(w.chain->runCodeTerrain, 5);
  EXPECT_TRUE(Modules::startBonusRoad);
  EXPECT_FLOAT_EQ(Modules::speedGame, 1) << "the old speed comes back";
  Modules::useBonus = true;
  // Only B5 to B11 are still to come. Seven recyclings lay them and the last three just shorten
  // the row, from five pieces to two, because the bonus road does not wrap.
  for (int i = 0; i < 10; ++i) recycle();
  EXPECT_TRUE(w.chain->listShowTerrain.empty() || RowCodes(w.chain).back() == "B11") << "nothing after the road's end";
  EXPECT_LT(w.chain->listShowTerrain.size(), 5u);
  // Leaving returns to the scene the road was entered from.
  Modules::useBonus = false;
  // With -1 the chain picks the scene itself. After a bonus road that is the scene it came from,
  // here 0.
  w.chain->SetNewScene(-1);
  EXPECT_EQ(w.chain->indexScenesNow, 0);
}

TEST_F(WorldTest, TheBalloonAlwaysMovesToAnotherNormalScene) {
  std::vector<GameObject*> templates{PieceTemplate("A", 10), PieceTemplate("B", 10), PieceTemplate("C", 10)};
  World w = Build({{"A", "A"}, {"B", "B"}, {"C", "C"}}, templates, {0, 1, 2});
  w.chain->ResetTerrain();
  // The pick is random, so a single try could differ from the current scene by luck; twenty in a
  // row make a repeat likely to show.
  for (int i = 0; i < 20; ++i) {
    int before = w.chain->indexScenesNow;
    w.chain->SetNewScene(-1);
    EXPECT_NE(w.chain->indexScenesNow, before);
  }
  World one = Build({{"A", "A"}}, {PieceTemplate("A", 10)}, {0});
  one.chain->ResetTerrain();
  one.chain->SetNewScene(-1);
  EXPECT_EQ(one.chain->indexScenesNow, 0) << "a single normal scene keeps the current one";
}

TEST_F(WorldTest, ResumePointFallsBackToAPieceThatCarriesTheMenu) {
  std::vector<std::string> codes{"A", "B", "U", "C", "D", "E"};
  std::vector<GameObject*> templates;
  for (const char* c : {"A", "B", "C", "D", "E"}) templates.push_back(PieceTemplate(c, 10));
  GameObject* under = PieceTemplate("U", 40);
  // Marks U as a piece on which a run cannot be resumed. It is also four times as long as its
  // neighbours.
  under->GetComponent<TerrainInformation>()->supportMenu = false;
  templates.push_back(under);
  World w = Build({codes}, templates);
  Modules::indexRunTerrain = 1;
  w.chain->ResetTerrain();  // row B, U, C, D: U is close ahead
  // The second component is the position to resume from. The row starts at B, which carries the
  // menu, so the answer is position 1 and the row's codes are saved with it.
  Vector4 v = w.chain->GetPointRunTerrain();
  EXPECT_EQ(v, (Vector4{0, 1, 0, 0}));
  EXPECT_EQ(w.chain->listCodeTerrain, "B;U;C;D");

  // Now the row starts at U, so the search steps back from position 2 to B at 1. The codes of the
  // row are dropped, since they begin at U and would not fit a row that starts at B.
  Modules::indexRunTerrain = 2;
  w.chain->ResetTerrain();  // row U, C, D, E: U itself cannot carry the menu
  v = w.chain->GetPointRunTerrain();
  EXPECT_EQ(v, (Vector4{0, 1, 0, 0})) << "the nearest earlier position that can";
  EXPECT_EQ(w.chain->listCodeTerrain, "");
}

TEST_F(WorldTest, TheTrackMovesScoresAndRecyclesInPlay) {
  std::vector<std::string> codes{"A", "B", "C", "D", "E", "F"};
  std::vector<GameObject*> templates;
  for (auto& c : codes) templates.push_back(PieceTemplate(c, 10));
  World w = Build({codes}, templates);
  w.chain->ResetTerrain();
  Modules::statusGame = StatusGame::play;
  Modules::speedGame = 1;
  Modules::xPointPlayer = 2;
  float z0 = w.chain->listShowTerrain[0]->transform()->position().z;
  Engine::Tick(0.1f);
  // The track moves 0.075 in this tick. The score is that distance times xPointPlayer, 0.15; the
  // multiplier does not affect the movement.
  float d = 0.75f * 1 * 1 * 0.1f;
  EXPECT_NEAR(w.chain->listShowTerrain[0]->transform()->position().z, z0 - d, 1e-4);
  EXPECT_NEAR(Modules::scorePlayer, d * 2, 1e-4);
  // Far enough behind: the first piece goes and the next is laid.
  w.chain->listShowTerrain[0]->transform()->SetPosition({0, 0, -20.5f});
  Engine::Tick(0.01f);
  EXPECT_EQ(RowCodes(w.chain), (std::vector<std::string>{"B", "C", "D", "E"}));

  // Scores are padded to seven digits and halves go to the even neighbour: 2.5 gives 2 but 3.5
  // gives 4. A longer number is written in full, not cut.
  EXPECT_EQ(TerrainController::ScoreText(123), "0000123");
  EXPECT_EQ(TerrainController::ScoreText(2.5f), "0000002");
  EXPECT_EQ(TerrainController::ScoreText(3.5f), "0000004");
  EXPECT_EQ(TerrainController::ScoreText(12345678), "12345678");
}

TEST_F(WorldTest, BarriersDecideTheirAppearanceByStateAndFlight) {
  GameObject* near = GameObject::Create("Near");
  auto* bn = near->AddComponent<BarrierController>();
  // Exactly 30 still counts as too close, so this one is hidden while the one at 31 stays.
  near->transform()->SetPosition({0, 0, 30});
  GameObject* far = GameObject::Create("Far");
  auto* bf = far->AddComponent<BarrierController>();
  far->transform()->SetPosition({0, 0, 31});
  Modules::statusGame = StatusGame::menu;
  bn->CallStart();
  bf->CallStart();
  EXPECT_FALSE(near->activeSelf()) << "no barrier within 30 units of the start";
  EXPECT_TRUE(far->activeSelf());

  Modules::statusGame = StatusGame::play;
  Modules::useRocket = true;
  // During a flight the length decides: a barrier of 3 is hidden and one of 3.5 stays.
  struct {
    float length;
    bool shown;
  } flight[] = {{3, false}, {3.5f, true}};
  for (auto c : flight) {
    GameObject* g = GameObject::Create("B");
    auto* b = g->AddComponent<BarrierController>();
    b->lengthBarrier = c.length;
    b->CallStart();
    EXPECT_EQ(g->activeSelf(), c.shown) << c.length;
  }
  // The flight must be over before the next cases, or the length rule would decide them instead of
  // the chance.
  Modules::useRocket = false;

  GameObject* alt = GameObject::Create("Alt");
  alt->SetActive(false);
  alt->AddComponent<ItemInformation>()->transform()->SetPosition({0, 0, 60});
  for (int percent : {0, 100}) {
    GameObject* g = GameObject::Create("B");
    auto* b = g->AddComponent<BarrierController>();
    b->percentShow = percent;
    b->objectOther = alt;
    // The round with chance 0 switches the alternate on, so it is put back before each start;
    // otherwise the round with 100 would find it already showing.
    alt->SetActive(false);
    b->CallStart();
    EXPECT_EQ(alt->activeSelf(), percent == 0);
    EXPECT_EQ(g->activeSelf(), percent == 100);
  }
}

TEST_F(WorldTest, MovingBarriersDriveOnlyWithinRangeAndHonkInTheirLane) {
  Modules::statusGame = StatusGame::play;
  Modules::speedGame = 1;
  GameObject* hero = GameObject::Create("Hero");
  Modules::mainCharacter = hero;
  GameObject* train = GameObject::Create("Train");
  auto* b = train->AddComponent<BarrierController>();
  b->speedMove = -1;
  b->lengthBarrier = 20;
  // Distance is measured to the near end, which is z minus half the length: 130 - 10 = 120 is out
  // of range, and 105 - 10 = 95 further down is within it.
  train->transform()->SetPosition({0, 0, 130});  // near end 120
  b->CallStart();
  for (int i = 0; i < 5; ++i) Engine::Tick(0.02f);
  EXPECT_FLOAT_EQ(train->transform()->position().z, 130) << "stands still beyond 100";
  train->transform()->SetPosition({0, 0, 105});  // near end 95
  Engine::Tick(0.02f);
  EXPECT_FLOAT_EQ(train->transform()->position().z, 104) << "speedMove x game speed per fixed step";

  // The lights stand in for the horn, which a test cannot hear: CallStart switches them off and
  // they come on when the barrier sounds.
  GameObject* lights = GameObject::Create("Lights");
  b->listLights = lights;
  b->CallStart();
  EXPECT_FALSE(lights->activeSelf());
  // Lanes are 5 apart. The train at 70 is close enough to set statusPlay, but as the hero is at x
  // = 5 the lights stay off.
  hero->transform()->SetPosition({5, 0, 0});  // the next lane
  train->transform()->SetPosition({0, 0, 70});
  Engine::Tick(0.02f);
  EXPECT_TRUE(b->statusPlay);
  EXPECT_FALSE(lights->activeSelf()) << "a barrier in the next lane never sounds";
  // The approach above has already set statusPlay, so the barrier is started again before the same
  // approach is tried in the hero's own lane.
  b->CallStart();
  hero->transform()->SetPosition({0, 0, 0});
  train->transform()->SetPosition({0, 0, 70});
  Engine::Tick(0.02f);
  EXPECT_TRUE(lights->activeSelf());
}

TEST_F(WorldTest, CoinsPopUpWhenCloseAndStayHiddenOncePassedOrDuringFlight) {
  Modules::statusGame = StatusGame::play;
  GameObject* hero = GameObject::Create("Hero");
  Modules::mainCharacter = hero;
  GameObject* coin = GameObject::Create("Coin");
  auto* item = coin->AddComponent<ItemInformation>();
  GameObject* model = GameObject::Create("Model");
  // What gets hidden and shown is the child; the coin object itself stays active while it waits to
  // come closer.
  model->transform()->SetParent(coin->transform());
  coin->transform()->SetPosition({0, 0, 60});
  item->CallStart();
  Engine::Tick(0.02f);
  EXPECT_FALSE(model->activeSelf()) << "60 ahead: still hidden";
  coin->transform()->SetPosition({0, 0, 50});
  Engine::Tick(0.02f);
  EXPECT_TRUE(model->activeSelf());

  // Starts the coin afresh after its model has been shown, then puts it behind the hero, where it
  // must not pop up although it is near.
  item->CallStart();
  coin->transform()->SetPosition({0, 0, -1});
  Engine::Tick(0.02f);
  EXPECT_FALSE(model->activeSelf()) << "already passed";

  Modules::useRocket = true;
  GameObject* high = GameObject::Create("High");
  auto* hi = high->AddComponent<ItemInformation>();
  hi->heightItem = true;
  GameObject* hm = GameObject::Create("Model");
  hm->transform()->SetParent(high->transform());
  high->transform()->SetPosition({0, 27, 40});
  hi->CallStart();
  // At 40 this coin would show on the ground. Because it is started during the flight, the whole
  // object goes off, not just its model; the item marked heightItem at the same distance shows.
  coin->transform()->SetPosition({0, 0, 40});
  item->CallStart();
  Engine::Tick(0.02f);
  EXPECT_FALSE(coin->activeSelf()) << "a ground coin started during a jetpack flight stays off";
  EXPECT_TRUE(hm->activeSelf()) << "a high item shows";
}

TEST_F(WorldTest, TheSkyTrailLaysGroupsAheadAndChangesLaneHalfway) {
  Modules::statusGame = StatusGame::play;
  GameObject* poolObj = GameObject::Create("PoolOthers");
  auto* high = poolObj->AddComponent<HighItemsController>();
  for (int i = 0; i < 40; ++i) {
    GameObject* g = GameObject::Create("Group");
    g->AddComponent<ItemInformation>()->heightItem = true;
    g->SetActive(false);
    high->listCoins.emplace_back(g);
  }
  Engine::Tick(0.02f);
  EXPECT_FALSE(high->listCoins[0]->activeSelf()) << "nothing without a flight";
  Modules::useRocket = true;
  Engine::Tick(0.02f);
  GameObject* first = high->listCoins[0].Get();
  EXPECT_TRUE(first->activeSelf());
  // The trail starts in the middle lane at height 27, 50 ahead of the hero.
  EXPECT_EQ(first->transform()->position(), (Vector3{0, 27, 50}));
  Engine::Tick(0.02f);
  EXPECT_FALSE(high->listCoins[1]->activeSelf()) << "the next waits until the last came 5 closer";
  // From 50 to 45 is exactly the gap of 5 at which the next group is laid.
  first->transform()->SetPosition({0, 27, 45});
  Engine::Tick(0.02f);
  EXPECT_TRUE(high->listCoins[1]->activeSelf());

  // Forces a change of lane instead of waiting for one. Lane 0 is at x = 0 and lane 1 at x = 5, so
  // the first group after the change goes to 2.5 and the one after it to 5.
  high->indexLane = 1;
  high->oldLane = 0;
  // Brings the last group well past the gap, so that the next tick lays another one.
  high->listCoins[1]->transform()->SetPosition({0, 27, 40});
  Engine::Tick(0.02f);
  EXPECT_FLOAT_EQ(high->listCoins[2]->transform()->position().x, 2.5f) << "halfway after a change 0 -> 1";
  high->listCoins[2]->transform()->SetPosition({0, 27, 40});
  Engine::Tick(0.02f);
  EXPECT_FLOAT_EQ(high->listCoins[3]->transform()->position().x, 5.0f);

  Modules::useRocket = false;
  Engine::Tick(0.02f);
  for (auto& g : high->listCoins) EXPECT_FALSE(g->activeSelf()) << "the flight's end clears the trail";
}

TEST_F(WorldTest, OnTheTrampolineTwoPowerUpsComeBesideTheTrail) {
  Modules::statusGame = StatusGame::play;
  Modules::useJumper = true;
  GameObject* poolObj = GameObject::Create("PoolOthers");
  auto* high = poolObj->AddComponent<HighItemsController>();
  for (int i = 0; i < 20; ++i) {
    GameObject* g = GameObject::Create("Group");
    g->AddComponent<ItemInformation>()->heightItem = true;
    g->SetActive(false);
    high->listCoins.emplace_back(g);
  }
  for (TypeItems k : {TypeItems::jetpack, TypeItems::hoverbike}) {
    GameObject* g = GameObject::Create("PowerUp");
    auto* info = g->AddComponent<ItemInformation>();
    info->typeItem = k;
    info->heightItem = true;
    g->SetActive(false);
    high->listItems.emplace_back(g);
  }
  // A lane longer than the eight groups laid below, so the trail does not reach the end of its
  // lane during the test.
  high->totalCoinLane = 20;
  Engine::Tick(0.02f);
  // Counts from 1 because the tick above has laid the first group. Each round pulls the latest
  // group, found through oldIndexCoins, closer so that one more follows, which makes eight.
  for (int i = 1; i < 8; ++i) {
    high->listCoins[size_t(high->oldIndexCoins)]->transform()->SetPosition({0, 27, 40});
    Engine::Tick(0.02f);
  }
  EXPECT_EQ(high->runCoinLane, 8);
  EXPECT_TRUE(high->listItems[0]->activeSelf() && high->listItems[1]->activeSelf())
      << "jetpacks and hoverbikes are candidates on the trampoline";
  float x0 = high->listItems[0]->transform()->position().x, x1 = high->listItems[1]->transform()->position().x;
  // The trail runs at x = 0, so two values that differ from 0 and from each other mean that the
  // power-ups stand in separate lanes beside it.
  EXPECT_NE(x0, 0);
  EXPECT_NE(x1, 0);
  EXPECT_NE(x0, x1);
}

TEST_F(WorldTest, ABonusRoadPlatformDipsRisesWaitsAndDropsOnce) {
  GameObject* platform = GameObject::Create("Platform");
  auto* down = platform->AddComponent<BonusRoadDown>();
  // The platform is its own parentTran, so the movement can be read from its own position.
  down->parentTran = platform;
  down->statusRun = true;
  down->startRunStart = true;
  // Four seconds in steps of 0.01, enough for the dip, the rise, the wait and a long drop. Both
  // run flags must be off by then, so the sequence does not start over.
  for (int i = 0; i < 400; ++i) Engine::Tick(0.01f);
  float y = platform->transform()->position().y;
  EXPECT_FALSE(down->startRunStart || down->startRunEnd);
  EXPECT_LT(y, -100) << "dropped away after the dip and the rise";
  EXPECT_FALSE(down->GetStatusTrap());
  // Pieces are reused by switching them off and on, so this has to clear statusRun or the platform
  // would not work the next time it is laid.
  platform->SetActive(false);
  platform->SetActive(true);
  EXPECT_FALSE(down->statusRun) << "switching off and on makes it ready again";
}

}  // namespace

#include "engine/render/CurvedWorldController.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "game/Scripts/MainGame/ChangeHeightFog.h"
#include "game/Scripts/MainGame/ChangeLightFence.h"
#include "game/Scripts/MainGame/CurvedController.h"

namespace {

TEST_F(WorldTest, BalloonFogClosesInWithHeight) {
  GameObject* hero = GameObject::Create("Hero");
  Modules::mainCharacter = hero;
  Modules::statusGame = StatusGame::flyScene;
  Material city;
  GameObject* cam = GameObject::Create("Camera");
  auto* fog = cam->AddComponent<ChangeHeightFog>();
  fog->matBGFakeCity = &city;
  // The values scale with 1 - height / 50, held at 0 from 50 upwards. At 25 the factor is 0.5:
  // start 70 x 0.5 = 35, end 130 x 0.5 = 65, alpha 0.5. The end does not go below 30, so at 50 and
  // at 80 some view remains.
  struct {
    float height, start, end, alpha;
  } cases[] = {{0, 70, 130, 1}, {25, 35, 65, 0.5f}, {50, 0, 30, 0}, {80, 0, 30, 0}};
  for (auto c : cases) {
    hero->transform()->SetPosition({0, c.height, 0});
    Engine::Tick(0.02f);
    EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance, c.start) << c.height;
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance, c.end) << c.height;
    EXPECT_FLOAT_EQ(city.color.a, c.alpha) << c.height;
  }
  // Puts the ground values back and switches the component off, so that later ticks do not set the
  // fog by height again.
  fog->ResetValue();
  EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance, 70);
  EXPECT_FALSE(fog->enabled());
}

TEST_F(WorldTest, TrafficLightsCycleAndTheWorldSwaysOnlyWhileRunning) {
  Material red, green, yellow;
  GameObject* light = GameObject::Create("Light");
  auto* mesh = light->AddComponent<MeshRenderer>();
  auto* fence = light->AddComponent<ChangeLightFence>();
  fence->lightRed = &red;
  fence->lightGreen = &green;
  fence->myMesh = mesh;
  Engine::Tick(0);
  std::vector<Material*> seen;
  // The first change gives green, so the light counts as red to begin with. Four changes show the
  // pair twice.
  for (int i = 0; i < 4; ++i) {
    fence->UpdateNewLight();
    seen.push_back(mesh->material.Get());
  }
  EXPECT_EQ(seen, (std::vector<Material*>{&green, &red, &green, &red})) << "no yellow: red and green alternate";
  // The last change left the light on red, so the next three run through one full round, with
  // yellow between green and red.
  fence->lightYellow = &yellow;
  seen.clear();
  for (int i = 0; i < 3; ++i) {
    fence->UpdateNewLight();
    seen.push_back(mesh->material.Get());
  }
  EXPECT_EQ(seen, (std::vector<Material*>{&green, &yellow, &red}));

  GameObject* world = GameObject::Create("Curved");
  auto* shader = world->AddComponent<CurvedWorldController>();
  auto* sway = world->AddComponent<CurvedController>();
  sway->maxXBend = 5;
  sway->minXBend = -5;
  Modules::speedGame = 100;  // large steps, so a few show
  // One tick for the scripts to start, then ten more outside play, in which the bend must stay at
  // exactly 0.
  Engine::Tick(0.02f);
  for (int i = 0; i < 10; ++i) Engine::Tick(0.02f);
  EXPECT_EQ(shader->horizontalBend, 0) << "outside a run the world stands still";
  Modules::statusGame = StatusGame::play;
  for (int i = 0; i < 10; ++i) Engine::Tick(0.02f);
  // The exact bend depends on random targets, so the test asks only that it has moved and lies
  // between minXBend and maxXBend.
  EXPECT_NE(shader->horizontalBend, 0);
  EXPECT_LE(shader->horizontalBend, 5);
  EXPECT_GE(shader->horizontalBend, -5);

  // The setting is read when the script starts, so a new object is used; the one above is already
  // running. It switches its whole object off.
  Modules::curvedWorld = 0;
  GameObject* off = GameObject::Create("CurvedOff");
  off->AddComponent<CurvedWorldController>();
  off->AddComponent<CurvedController>();
  Engine::Tick(0.02f);
  EXPECT_FALSE(off->activeSelf()) << "with the setting off the sway never starts";
}

}  // namespace
