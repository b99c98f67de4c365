// Lane changes, jumps, rolls, the ground tests and the buffered move.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "game/Scripts/MainGame/BonusRoadDown.h"
#include "tests/hero/HeroTestSupport.h"

using namespace velmora;
using namespace velmora::hero_test;

namespace {

// Moves are called directly and the result is read from the hero's fields between ticks. Lanes are
// numbered -1, 0 and 1, with centres 5 units apart. Loops that need an empty world initialise the
// engine and physics again themselves.
class HeroMovementTest : public HeroTest {};

TEST_F(HeroMovementTest, LaneChangeTakesAFractionOfASecondAndEndsOnTheLaneCentre) {
  Ground();
  HeroRig r = MakeHero();
  StartRun(r);
  r.hero->MoveRight(false);
  float t = 0;
  while (r.hero->mesStartMove && t < 1) {
    Engine::Tick(kFrame);
    t += kFrame;
  }
  EXPECT_LT(t, 0.2f);
  EXPECT_EQ(r.hero->numberLaneOld, 1);
  EXPECT_FLOAT_EQ(r.pos().x, 5);
  EXPECT_FLOAT_EQ(r.pos().z, 0);
  EXPECT_EQ(r.hero->oldPointBefore.x, 5);
}

// addMoreMove holds one waiting move: 0 for none, 1 for left, 2 for right. It is a single slot and
// not a queue, so the newest refused swipe replaces the one before.
TEST_F(HeroMovementTest, ASwipeDuringALaneChangeIsBufferedAndTheLastRefusedOneWins) {
  Ground();
  HeroRig r = MakeHero();
  StartRun(r);
  r.hero->MoveLeft(true);
  r.hero->MoveLeft(true);
  EXPECT_EQ(r.hero->addMoreMove, 1);
  r.hero->MoveRight(true);
  EXPECT_EQ(r.hero->addMoreMove, 2) << "a second refused swipe replaces the first";
  // Long enough for two lane changes of under 0.2 s each: the one under way and the buffered one
  // that follows it.
  Tick(0.5f);
  // The change to lane -1 ended and the buffered right move took the hero back.
  EXPECT_EQ(r.hero->numberLaneOld, 0);
  EXPECT_EQ(r.hero->addMoreMove, 0);

  // A buffered move over the edge from the outer lane stays buffered.
  r.hero->MoveLeft(false);
  // The first move takes the hero from lane 0 to the outer lane -1; the second, made during that
  // change, would lead to -2.
  r.hero->MoveLeft(true);
  Tick(0.3f);
  EXPECT_EQ(r.hero->numberLaneOld, -1);
  EXPECT_EQ(r.hero->addMoreMove, 1);
  EXPECT_FALSE(r.hero->mesStartMove);
}

TEST_F(HeroMovementTest, AMoveOverTheEdgeIsRefusedDuringTheGuideTheBonusRoadAndFlights) {
  struct Case {
    const char* name;
    bool* flag;
    bool guide;
    bool accepted;
  };
  const Case cases[] = {
      {"free", nullptr, false, true},           {"guide", nullptr, true, false},
      {"bonus road", &Modules::useBonus, false, false}, {"trampoline", &Modules::useJumper, false, false},
      {"jetpack", &Modules::useRocket, false, false},   {"hoverbike", &Modules::useCable, false, false},
  };
  Ground();
  HeroRig r = MakeHero({-5, 0, 0});
  StartRun(r);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.hero->ResetStatus();
    // The accepted row starts a move towards lane -2, so the lane numbers are put back to the left
    // lane before each row.
    r.hero->numberLaneOld = r.hero->numberLaneNew = -1;
    Modules::gameGuide = c.guide ? "YES" : "NO";
    // Beyond the steps that wait for a move, so the swipe can't count as the guide's own move and
    // is refused as a move over the edge.
    Modules::stepGuide = 9;
    if (c.flag) *c.flag = true;
    r.hero->MoveLeft(false);
    EXPECT_EQ(r.hero->mesStartMove, c.accepted);
    if (c.accepted) {
      EXPECT_EQ(r.hero->numberLaneNew, -2) << "heads beyond the track's edge";
    }
    if (c.flag) *c.flag = false;
  }
}

TEST_F(HeroMovementTest, AJumpClearsTwoAndAHalfMetresAndLandsWithinEightTenthsOfASecond) {
  Ground();
  HeroRig r = MakeHero();
  StartRun(r);
  r.hero->MoveUp(false);
  EXPECT_EQ(r.hero->statusHero, StatusHero::jump);
  float top = 0, t = 0;
  // Follows the rise and the fall together, and takes the highest point after each frame, since
  // the apex lies somewhere between take-off and landing.
  do {
    Engine::Tick(kFrame);
    t += kFrame;
    top = std::max(top, r.pos().y);
  } while ((r.hero->mesStartJump || r.hero->checkFalling) && t < 2);
  EXPECT_GE(top, 2.5f);
  EXPECT_LT(t, 0.8f);
  EXPECT_EQ(r.hero->statusHero, StatusHero::run) << "landed";
  EXPECT_TRUE(r.hero->doneJumpHero);
}

TEST_F(HeroMovementTest, SneakersJumpHigherUnlessAnOverhangIsWithinReach) {
  struct Case {
    const char* name;
    float underside;  // 0: no overhang
    float expectedHeight;
  };
  // Normal 3, sneakers 7, reach of the check 7 + 3.6 above the hero.
  const Case cases[] = {{"open sky", 0, 7}, {"overhang at the limit", 10.6f, 3}, {"overhang above it", 10.8f, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Init();
    Physics::Init();
    Ground();
    // The box is 2 high, so its centre lies 1 above the wanted underside.
    if (c.underside > 0) Box("Overhang", {0, c.underside + 1, 0}, {16, 2, 10});
    HeroRig r = MakeHero();
    r.hero->jumpPowerHeight = 7;
    StartRun(r);
    Modules::usePower = true;
    float y = r.pos().y;
    r.hero->MoveUp(false);
    // Read before any tick: the height is chosen once, at take-off, and is stored as a world
    // height, so the starting y is taken off.
    EXPECT_NEAR(r.hero->maxHeightJump - y, c.expectedHeight, 1e-4f);
    Modules::usePower = false;
  }
}

TEST_F(HeroMovementTest, TheRiseSlowsPerFrameSoALowerFrameRateRisesFaster) {
  float rise[2];
  const float frames[2] = {1.0f / 60, 1.0f / 30};
  for (int i = 0; i < 2; ++i) {
    Engine::Init();
    Physics::Init();
    Ground();
    HeroRig r = MakeHero();
    r.hero->jumpNormalHeight = 50;  // the apex is never reached here
    StartRun(r);
    float y = r.pos().y;
    r.hero->MoveUp(false);
    Tick(0.5f, frames[i]);
    rise[i] = r.pos().y - y;
    int n = int(0.5f / frames[i] + 0.5f);
    // The slowdown grows by 0.01 a frame, not by time. Half a second is 30 frames at 60 per second
    // and gives 1.30, but only 15 frames at 30 per second and gives 1.15. The cap of 1.5 would
    // take 50 frames.
    EXPECT_NEAR(r.hero->timeBeginJump, std::min(1 + 0.01f * float(n), 1.5f), 1e-4f);
  }
  EXPECT_GT(rise[1], rise[0] * 1.05f);
}

TEST_F(HeroMovementTest, ARollInTheAirEndsTheJumpAndSlamsTheHeroDown) {
  Ground();
  HeroRig r = MakeHero();
  StartRun(r);
  r.hero->MoveUp(false);
  Tick(0.1f);
  ASSERT_TRUE(r.hero->mesStartJump);
  r.hero->MoveDown(false);
  EXPECT_TRUE(r.hero->isDown);
  EXPECT_TRUE(r.hero->doneJumpHero);
  EXPECT_FALSE(r.hero->mesStartJump);
  // The downward speed is set by the call itself, before any tick, and grows with the game speed:
  // at 0.78 with numSpeedAct 1 it is -15.6.
  EXPECT_NEAR(r.body->velocity().y, -20 * Modules::speedGame * r.hero->numSpeedAct, 1e-3f);
  EXPECT_FLOAT_EQ(r.collider->transform()->localScale().y, 0.8f);
  EXPECT_FLOAT_EQ(r.collider->transform()->localPosition().y, 0.4f);
  Tick(0.3f);
  EXPECT_NEAR(r.pos().y, 0, 0.02f) << "down on the ground, still rolling";
  EXPECT_TRUE(r.hero->isDown);
}

TEST_F(HeroMovementTest, TheGroundTestCountsNoGroundAndLiveBonusPlatformsAsNear) {
  struct Case {
    const char* name;
    float groundTop;  // NAN: nothing below
    bool platform;
    bool trapped;
    bool near;
  };
  // With a reach of 5.5, ground at -2.6 is near and ground at -7.6 is not. A bonus platform counts
  // as near at that same depth until startRunTrap is set, and having nothing below counts as near
  // as well.
  const Case cases[] = {
      {"nothing below", NAN, false, false, true},        {"ground 3 below", -2.6f, false, false, true},
      {"ground 8 below", -7.6f, false, false, false},    {"bonus platform far below", -7.6f, true, false, true},
      {"dropping bonus platform", -7.6f, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Init();
    Physics::Init();
    // NAN is unequal even to itself, so the row without ground can only be recognised with isnan.
    if (!std::isnan(c.groundTop)) {
      GameObject* g = Ground(c.groundTop);
      if (c.platform) g->AddComponent<BonusRoadDown>()->startRunTrap = c.trapped;
    }
    HeroRig r = MakeHero();
    Engine::Tick(0);
    EXPECT_EQ(r.hero->CheckNearGround(5.5f), c.near);
  }
}

TEST_F(HeroMovementTest, GroundUnderTheCentreLaneSkipsBarriersAndPickUpsAboveTheTerrain) {
  struct Case {
    const char* name;
    int boxesAbove;       // solid non-terrain boxes stacked over the terrain
    bool neverDestroyTop;  // the top box is a train the hero can stand on
    float expected;
  };
  const Case cases[] = {{"two barriers", 2, false, 0},
                        {"five barriers", 5, false, 0},
                        {"six barriers: no terrain in six casts", 6, false, 0},
                        {"a standing train", 2, true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Init();
    Physics::Init();
    // With six boxes the terrain lies at -5, so the expected 0 can't be a terrain height: it is
    // the answer given when the casts run out before reaching terrain.
    Ground(c.boxesAbove == 6 ? -5 : 0);
    for (int i = 0; i < c.boxesAbove; ++i) {
      // The boxes are 1 high and 2 apart, with tops at 2, 4, 6 and so on. Of two boxes the upper
      // one ends at 4, which is the height expected when it is a train.
      BarrierInformation* b = Barrier("B" + std::to_string(i), {0, 1.5f + 2 * float(i), 0}, {2, 1, 2});
      b->neverDestroy = c.neverDestroyTop && i == c.boxesAbove - 1;
    }
    HeroRig r = MakeHero({0, 20, 0});
    Engine::Tick(0);
    EXPECT_FLOAT_EQ(r.hero->GetGroundNear(), c.expected);
  }
}

TEST_F(HeroMovementTest, RunningOffARaisedBlockStartsAFallAndTheLandingEndsIt) {
  Ground();
  // A low platform under the hero that ends just ahead.
  GameObject* block = Box("Block", {0, 3, 0}, {4, 6, 4}, "VAV-Terrain");
  HeroRig r = MakeHero({0, 6, 0});
  StartRun(r);
  ASSERT_NEAR(r.pos().y, 6, 0.05f);
  for (int i = 0; i < 120 && !r.hero->checkFalling; ++i) {
    // The track moves and the hero stays: the block's end starts at z 2 and comes 0.2 closer each
    // frame, so it passes under the hero after about 10 frames.
    block->transform()->SetPosition(block->transform()->position() + Vector3{0, 0, -0.2f});
    Engine::Tick(kFrame);
  }
  EXPECT_TRUE(r.hero->checkFalling) << "left the block with nothing near below";
  EXPECT_EQ(r.hero->statusHero, StatusHero::fall);
  Tick(1.0f);
  EXPECT_FALSE(r.hero->checkFalling);
  EXPECT_EQ(r.hero->statusHero, StatusHero::run);
  EXPECT_NEAR(r.pos().y, 0, 0.05f);
}

// The steps wait for left, right, up, down and then the hoverboard, counted from 0 to 4. A wrong
// move still moves the hero but leaves the step where it is.
TEST_F(HeroMovementTest, TheGuideAdvancesOnlyOnItsOwnMoveAndEndsWithTheHoverboard) {
  Ground();
  HeroRig r = MakeHero();
  StartRun(r);
  Modules::gameGuide = "YES";
  Modules::stepGuide = 0;
  Modules::totalSkis = 3;
  r.hero->MoveRight(false);  // not the move of step 0
  Tick(0.3f);
  EXPECT_EQ(Modules::stepGuide, 0);
  r.hero->MoveLeft(false);
  Tick(0.3f);
  EXPECT_EQ(Modules::stepGuide, 1);
  // Three hoverboards are in stock, so it is the guide's step 1 and not the stock that refuses
  // this one.
  r.hero->UseSkis();
  EXPECT_FALSE(Modules::useSkis) << "no hoverboard before step 4";
  r.hero->MoveRight(false);
  Tick(0.3f);
  r.hero->MoveUp(false);
  Tick(1.0f);
  r.hero->MoveDown(false);
  // Read straight after MoveDown, without a tick: the step advances when the move is accepted, not
  // when the roll is over.
  EXPECT_EQ(Modules::stepGuide, 4);
  Tick(1.0f);
  r.hero->UseSkis();
  EXPECT_EQ(Modules::stepGuide, 5);
  EXPECT_EQ(Modules::gameGuide, "NO") << "no head starts owned: the guide ends";
  EXPECT_TRUE(Modules::useSkis);
}

}  // namespace
