// Contact classification and what each side of contact does: landings,
// stumbles and the chaser, bounce-backs, crashes and the hoverboard.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "game/Scripts/MainGame/BarrierController.h"
#include "engine/render/ParticleSystem.h"
#include "game/Scripts/MainGame/EnemyController.h"
#include "game/Scripts/MainGame/PlaySparksSkis.h"
#include "tests/hero/HeroTestSupport.h"

using namespace velmora;
using namespace velmora::hero_test;

namespace {

// Most tests call OnCollisionEnter directly through Touch, so the contact point can be placed
// exactly and the outcome read without waiting for physics. The test on a moving track is the
// exception: there engine ticks have to produce the contact.
class HeroCollisionTest : public HeroTest {
 protected:
  // Sends the hero a solid contact with `other` at the world point `p`.
  static void Touch(HeroRig& r, GameObject* other, Vector3 p) {
    // The normal is straight up for side and head-on contacts too, so the tests tell sides apart
    // by the position of the point and by the object hit.
    ContactPoint cp{p, {0, 1, 0}};
    Collision c;
    c.gameObject = other;
    c.collider = other->GetComponent<Collider>();
    // The span refers to the local cp, so the contact list is valid only until Touch returns.
    c.contacts = std::span<const ContactPoint>(&cp, 1);
    r.hero->OnCollisionEnter(c);
  }
  // Tests that loop over cases call this at the start of a pass, so objects and flags of one case
  // don't reach the next. The guide is switched off after the reset, because a stumble has milder
  // effects while it is on.
  static void Fresh() {
    Engine::Init();
    Physics::Init();
    Modules::ResetToDefaults();
    Modules::gameGuide = "NO";
  }
  // A side hit on the right while changing lanes from the centre.
  static void SideHit(HeroRig& r) {
    // The wall covers x from 4.5 to 5.5, around the right lane. The hero need not have reached it:
    // the contact is placed 0.4 to the right of wherever the hero is now.
    GameObject* wall = Barrier("Wall", {5, 1, 10}, {1, 2, 40})->gameObject();
    Vector3 p = r.pos();
    Touch(r, wall, {p.x + 0.4f, 0.8f, 0});
  }
};

TEST_F(HeroCollisionTest, ContactsAreClassifiedBySideAndByWhatWasHit) {
  struct Case {
    const char* name;
    float heroX;
    bool rolling;
    Vector3 otherCenter, otherSize;
    // When false, the object gets the "Default" tag and no BarrierInformation, so kind and the two
    // wall flags of the row have no effect.
    bool barrier;
    TypeBarrier kind;
    bool wallLeft, wallRight;
    Vector3 point;
    TypeCollider expected;
    // A front contact ends the run only in the rows with barrier information; against plain
    // scenery the same classification leaves the game in play.
    StatusGame after;
  };
  using TB = TypeBarrier;
  using TC = TypeCollider;
  const StatusGame play = StatusGame::play, over = StatusGame::over;
  // Height decides the first rows: with the contact at y 0, a block reaching 0.5 is ground, while
  // one reaching 3 is a crash unless it is neverFall. In the side rows the hero is at 2.5, having
  // left lane 0: a hit at 2.9 lies ahead of the move and is a stumble, a hit at 2.1 lies on the
  // side of the old lane and is a crash.
  const Case cases[] = {
      {"feet on a low block", 0, false, {0, 0.25f, 0}, {2, 0.5f, 4}, true, TB::normal, false, false, {0, 0, 0},
       TC::bottom, play},
      {"feet low on a tall block", 0, false, {0, 1.5f, 2}, {2, 3, 4}, true, TB::normal, false, false, {0, 0, 0.4f},
       TC::front, over},
      {"feet low on a tall train", 0, false, {0, 1.5f, 2}, {2, 3, 4}, true, TB::neverFall, false, false,
       {0, 0, 0.4f}, TC::bottom, play},
      {"side hit away from the old lane", 2.5f, false, {5, 1, 5}, {1, 2, 20}, true, TB::normal, false, false,
       {2.9f, 0.8f, 0}, TC::right, play},
      {"side hit by the lane being left", 2.5f, false, {1, 1, 5}, {1, 2, 20}, true, TB::normal, false, false,
       {2.1f, 0.8f, 0}, TC::front, over},
      {"head-on with something behind", 0, false, {0, 1, -1}, {2, 2, 1}, true, TB::normal, false, false,
       {0, 0.8f, 0.4f}, TC::bottom, play},
      {"head-on with a train in the own lane", 0, false, {0, 1, 5}, {2, 2, 8}, true, TB::neverFall, false, false,
       {0, 0.8f, 0.4f}, TC::bottom, play},
      {"head-on with a barrier", 0, false, {0, 1, 5}, {2, 2, 8}, true, TB::normal, false, false, {0, 0.8f, 0.4f},
       TC::front, over},
      {"head-on with scenery", 0, false, {0, 1, 5}, {2, 2, 8}, false, TB::normal, false, false, {0, 0.8f, 0.4f},
       TC::front, play},
      {"rolling: 0.2 below the centre is ground", 0, true, {0, 0, 0}, {2, 0.5f, 4}, false, TB::normal, false, false,
       {0, 0.24f, 0}, TC::bottom, play},
      {"standing: 0.2 below the centre is not", 0, false, {0, 0, 0}, {2, 0.5f, 4}, false, TB::normal, false, false,
       {0, 0.48f, 0}, TC::front, play},
      {"slowing obstacle", 0, false, {0, 1, 5}, {2, 2, 8}, true, TB::slowSpeed, false, false, {0, 0.8f, 0.4f},
       TC::slower, play},
      {"always-fall wall on the left", 0, false, {0, 1, 5}, {2, 2, 8}, true, TB::alwaysFall, true, false,
       {0, 0.8f, 0.4f}, TC::left, play},
      {"head-on with a wall marked right", 0, false, {0, 1, 5}, {2, 2, 8}, true, TB::normal, false, true,
       {0, 0.8f, 0.4f}, TC::right, play},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Ground();
    HeroRig r = MakeHero();
    StartRun(r);
    // At 2 the chaser has room for one stumble, so the rows that end in left, right or slower stay
    // in play.
    Modules::distanceEnemy = 2;
    // Setting the position bypasses MoveRight: the hero stands between two lanes while its lane
    // numbers stay as StartRun left them, which is what gives it an old lane to compare the hit
    // with.
    r.root->transform()->SetPosition({c.heroX, 0, 0});
    // The roll lowers the hit box before the contact, so the low point is judged against a lower
    // centre than in the standing row.
    if (c.rolling) r.hero->MoveDown(false);
    GameObject* other = Box("Other", c.otherCenter, c.otherSize, c.barrier ? "VAV-Barrier" : "Default");
    if (c.barrier) {
      auto* info = other->AddComponent<BarrierInformation>();
      info->typeBarrier = c.kind;
      info->isWallLeft = c.wallLeft;
      info->isWallRight = c.wallRight;
    }
    Touch(r, other, c.point);
    EXPECT_EQ(r.hero->typeCollider, c.expected);
    EXPECT_EQ(Modules::statusGame, c.after);
    // A contact from below must also leave the id of the object in the hero, so it is known what
    // the hero stands on.
    if (c.expected == TC::bottom) {
      EXPECT_EQ(r.hero->checkEnterExitCol, other->InstanceId());
    }
  }
}

// Follows one bounce-back from the hit to the lane: the chaser goes from 2 to 1 at once, the track
// factor is 0 until the hero is back at x 0 and then 1, and the chaser returns to 2 later by time
// alone.
TEST_F(HeroCollisionTest, AStumbleThrowsTheHeroBackToItsLaneWithTheTrackStopped) {
  Ground();
  HeroRig r = MakeHero();
  StartRun(r);
  Modules::distanceEnemy = 2;
  r.hero->MoveRight(false);
  // Short enough to leave the hero between the lanes, so the hit interrupts a lane change that has
  // somewhere to go back to.
  Tick(0.05f);
  SideHit(r);
  EXPECT_EQ(Modules::distanceEnemy, 1) << "the chaser comes near";
  EXPECT_EQ(Modules::speedAddMoreUse, 0) << "the track stands still";
  EXPECT_FALSE(r.hero->doneBackHero);
  // The frame limit turns a bounce that doesn't end into a failed check below instead of an
  // endless loop.
  for (int i = 0; i < 30 && !r.hero->doneBackHero; ++i) Engine::Tick(kFrame);
  EXPECT_TRUE(r.hero->doneBackHero);
  EXPECT_FLOAT_EQ(r.pos().x, 0);
  EXPECT_EQ(r.hero->numberLaneOld, 0);
  EXPECT_EQ(Modules::speedAddMoreUse, 1);
  // Either look to the side is accepted, as the test doesn't depend on which one is chosen.
  EXPECT_TRUE(r.hero->mesAniRunNow == TypeAniRun::seeSideLeft || r.hero->mesAniRunNow == TypeAniRun::seeSideRight);
  Tick(5.0f);
  EXPECT_EQ(Modules::distanceEnemy, 2) << "drops back after timeFarEnemy";
}

// The state is read right after the contact and again half a second later. One slowdown only
// brings the chaser from 2 to 1, so the run must still be in play.
TEST_F(HeroCollisionTest, ASlowingObstacleHoldsTheTrackOnlyAMoment) {
  Ground();
  HeroRig r = MakeHero();
  StartRun(r);
  Modules::distanceEnemy = 2;
  GameObject* slow = Box("Slow", {0, 1, 5}, {2, 2, 8}, "VAV-Barrier");
  slow->AddComponent<BarrierInformation>()->typeBarrier = TypeBarrier::slowSpeed;
  Touch(r, slow, {0, 0.8f, 0.4f});
  EXPECT_EQ(Modules::distanceEnemy, 1) << "the chaser closes in";
  EXPECT_EQ(Modules::speedAddMoreUse, 0) << "the track stands still";
  // No move of the player's: the pace still comes back.
  Tick(0.5f);
  EXPECT_EQ(Modules::speedAddMoreUse, 1);
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
}

// Far apart, the chaser goes from 2 to 1, drops back to 2 during the 6 s and ends at 1. Close
// together it goes 2, 1, 0, which is the catch. On the hoverboard the second stumble costs the
// board instead and puts the chaser back to 2.
TEST_F(HeroCollisionTest, TwoStumblesWithinTheChaserTimeAreACatchUnlessTheHoverboardPays) {
  struct Case {
    const char* name;
    // Seconds between the first and the second stumble.
    float gap;
    bool hoverboard;
    StatusGame after;
    int distance;
  };
  const Case cases[] = {{"far apart", 6, false, StatusGame::play, 1},
                        {"close together", 1, false, StatusGame::over, 0},
                        {"close together on the hoverboard", 1, true, StatusGame::play, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Ground();
    MakeHud();
    // The offer starts hidden, so finding it active later shows that the hero's timer opened it.
    GameObject* saveMe = GameObject::Create("SaveMe");
    saveMe->SetActive(false);
    Modules::mesSaveMeBox = saveMe;
    HeroRig r = MakeHero();
    StartRun(r);
    Modules::distanceEnemy = 2;
    if (c.hoverboard) {
      Modules::totalSkis = 1;
      r.hero->UseSkis();
      // Without the board the row would only repeat the one before it, so the test stops here if
      // the board was not taken.
      ASSERT_TRUE(Modules::useSkis);
      Tick(0.5f);
    }
    for (int i = 0; i < 2; ++i) {
      r.hero->MoveRight(false);
      Tick(0.05f);
      SideHit(r);
      // There is no wait after the second stumble: its outcome is read at once, before timers can
      // change the chaser's distance again.
      if (i == 0) Tick(c.gap);
    }
    EXPECT_EQ(Modules::statusGame, c.after);
    EXPECT_EQ(Modules::distanceEnemy, c.distance);
    if (c.hoverboard) Tick(0.35f);  // the board goes with its closing timer panel
    EXPECT_FALSE(Modules::useSkis);
    if (c.after == StatusGame::over) {
      EXPECT_EQ(r.hero->statusHero, StatusHero::fallC);
      // The two checks bracket the delay: still hidden at 2.9 s, open at 3.1 s.
      Tick(2.9f);
      EXPECT_FALSE(saveMe->activeSelf());
      Tick(0.2f);
      EXPECT_TRUE(saveMe->activeSelf()) << "the save-me offer 3 s after the catch";
    }
  }
}

// The chaser starts at 1, where an ordinary stumble would be a catch. That the distance stays 1
// and the track factor stays 1 shows that the guide skips both penalties, while doneBackHero still
// turns false because the bounce itself happens.
TEST_F(HeroCollisionTest, DuringTheGuideAStumbleOnlyBouncesTheHeroBack) {
  Ground();
  HeroRig r = MakeHero();
  StartRun(r);
  Modules::gameGuide = "YES";
  Modules::distanceEnemy = 1;
  r.hero->MoveRight(false);
  Tick(0.05f);
  SideHit(r);
  EXPECT_EQ(Modules::distanceEnemy, 1);
  EXPECT_EQ(Modules::speedAddMoreUse, 1);
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
  EXPECT_FALSE(r.hero->doneBackHero);
}

// Unlike the two stumbles separated by time, the second hit here comes before the hero is back in
// its lane. It counts as a crash with the fallB pose, not as a catch with fallC.
TEST_F(HeroCollisionTest, ASecondSideHitDuringTheBounceBackIsACrashOrCostsTheHoverboard) {
  for (bool hoverboard : {false, true}) {
    SCOPED_TRACE(hoverboard ? "hoverboard" : "running");
    Fresh();
    Ground();
    MakeHud();
    HeroRig r = MakeHero();
    StartRun(r);
    Modules::distanceEnemy = 2;
    if (hoverboard) {
      Modules::totalSkis = 1;
      r.hero->UseSkis();
      Tick(0.5f);
    }
    r.hero->MoveRight(false);
    Tick(0.05f);
    SideHit(r);
    // No tick runs between the two hits, so the hero is certainly still bouncing back from the
    // first.
    SideHit(r);
    EXPECT_EQ(Modules::statusGame, hoverboard ? StatusGame::play : StatusGame::over);
    if (!hoverboard) {
      EXPECT_EQ(r.hero->statusHero, StatusHero::fallB);
    } else {
      EXPECT_TRUE(Modules::useSkis) << "until its timer panel has closed";
      Tick(0.35f);
    }
    EXPECT_FALSE(Modules::useSkis);
  }
}

// The same head-on contact is repeated with a different typeFalling on the barrier; that field
// alone selects the pose, the animation state and the delay.
TEST_F(HeroCollisionTest, EachCrashKindHasItsPoseAndItsWaitBeforeTheSaveMeOffer) {
  struct Case {
    TypeFalling kind;
    StatusHero status;
    TypeAniRun state;
    // Seconds from the crash to the offer. It is checked 0.1 s before and 0.1 s after, so a delay
    // of 1 means hidden at 0.9 and open at 1.1.
    float delay;
  };
  const Case cases[] = {{TypeFalling::front, StatusHero::fallA, TypeAniRun::dieFront, 1},
                        {TypeFalling::back, StatusHero::fallA, TypeAniRun::dieBack, 1},
                        {TypeFalling::backScene, StatusHero::fallB, TypeAniRun::dieBackScene, 2},
                        {TypeFalling::policeCatch, StatusHero::fallC, TypeAniRun::dieCatch, 3}};
  for (const Case& c : cases) {
    // The name table is indexed by the enum's number, so its entries must stay in the order of the
    // enum.
    SCOPED_TRACE(EnumNames<TypeFalling>::names[int(c.kind)]);
    Fresh();
    Ground();
    CameraController* cam = MakeCamera();
    GameObject* saveMe = GameObject::Create("SaveMe");
    saveMe->SetActive(false);
    Modules::mesSaveMeBox = saveMe;
    GameObject* crack = GameObject::Create("CrackGlass");
    crack->SetActive(false);
    Modules::panelCrackGlass = crack;
    GameObject* chaser = GameObject::Create("Chaser");
    // The near position is given a value of its own, so the catch row can tell that the chaser was
    // really moved there.
    chaser->AddComponent<EnemyController>()->pointZNear = -4;
    HeroRig r = MakeHero();
    StartRun(r);
    BarrierInformation* b = Barrier("Block", {0, 1, 5}, {2, 2, 8});
    b->typeFalling = c.kind;
    Touch(r, b->gameObject(), {0, 0.8f, 0.4f});
    EXPECT_EQ(Modules::statusGame, StatusGame::over);
    EXPECT_EQ(r.hero->statusHero, c.status);
    EXPECT_EQ(r.hero->mesAniRunNow, c.state);
    // The short follow time is required only of the scenery crash; the other rows leave the camera
    // unchecked.
    if (c.kind == TypeFalling::backScene) {
      EXPECT_FLOAT_EQ(cam->timeFollow, 0.01f);
    }
    if (c.kind == TypeFalling::policeCatch) {
      EXPECT_EQ(Modules::distanceEnemy, 0);
      EXPECT_FLOAT_EQ(chaser->transform()->position().z, -4) << "the chaser is put next to the hero";
    }
    Tick(c.delay - 0.1f);
    EXPECT_FALSE(saveMe->activeSelf());
    // The hero flew back against the screen once the scenery crash clip ends.
    EXPECT_EQ(crack->activeSelf(), c.kind == TypeFalling::backScene);
    Tick(0.2f);
    EXPECT_TRUE(saveMe->activeSelf());
  }
}

// Distance and kind decide what goes. Within the reach of 78, the barrier at z 50 and the coin at
// 30 are switched off, while the train at 20, the gate and both tunnel ends stay although they are
// as near. The barrier at 90 stays because it is out of reach.
TEST_F(HeroCollisionTest, ACrashOnTheHoverboardClearsTheWayButKeepsGatesTunnelsAndTrains) {
  Ground();
  MakeHud();
  HeroRig r = MakeHero();
  StartRun(r);
  Modules::totalSkis = 1;
  Modules::distanceEnemy = 1;
  r.hero->UseSkis();
  Tick(0.5f);
  ASSERT_TRUE(Modules::useSkis);
  // 100 x 0.78 = 78 around the hero.
  auto barrierWithOwner = [](const char* name, float z, bool neverDestroy) {
    GameObject* owner = GameObject::Create(std::string(name) + "Owner");
    auto* controller = owner->AddComponent<BarrierController>();
    // Set so that the test can see the clearing switch it off along with the object.
    controller->startNow = true;
    BarrierInformation* b = Barrier(name, {5, 1, z}, {1, 2, 2});
    b->gameObject()->transform()->SetParent(owner->transform(), true);
    b->parentBarrier = owner;
    b->neverDestroy = neverDestroy;
    return owner;
  };
  GameObject* nearBarrier = barrierWithOwner("Near", 50, false);
  GameObject* farBarrier = barrierWithOwner("Far", 90, false);
  GameObject* train = barrierWithOwner("Train", 20, true);
  ItemInformation* coin = Item("Coin", TypeItems::coin, {-5, 1, 30});
  ItemInformation* gate = Item("Gate", TypeItems::nextGate, {0, 1, 30});
  ItemInformation* tunnelIn = Item("TunnelIn", TypeItems::startTunner, {0, 1, 40});
  ItemInformation* tunnelOut = Item("TunnelOut", TypeItems::endTunner, {0, 1, 60});
  Tick(0.05f);
  BarrierInformation* block = Barrier("Block", {0, 1, 2}, {2, 2, 2});
  // The block is its own parent, so the obstacle that was hit is itself what gets switched off.
  block->parentBarrier = block->gameObject();
  Touch(r, block->gameObject(), {0, 0.8f, 0.4f});

  EXPECT_EQ(Modules::statusGame, StatusGame::play) << "the run goes on";
  EXPECT_EQ(Modules::distanceEnemy, 2);
  EXPECT_EQ(r.hero->statusHero, StatusHero::run);
  EXPECT_FALSE(nearBarrier->activeSelf());
  EXPECT_FALSE(nearBarrier->GetComponent<BarrierController>()->startNow);
  EXPECT_FALSE(block->gameObject()->activeSelf());
  EXPECT_TRUE(farBarrier->activeSelf());
  EXPECT_TRUE(train->activeSelf());
  EXPECT_FALSE(coin->gameObject()->activeSelf());
  EXPECT_TRUE(gate->gameObject()->activeSelf());
  EXPECT_TRUE(tunnelIn->gameObject()->activeSelf());
  EXPECT_TRUE(tunnelOut->gameObject()->activeSelf());
  Tick(0.35f);  // the board goes with its closing timer panel
  EXPECT_FALSE(Modules::useSkis);
  // Not only the flag goes: the worn model must also be gone from under the hero.
  EXPECT_EQ(Modules::GetChildObject(r.root, "Skis"), nullptr);
}

TEST_F(HeroCollisionTest, FlightsGoThroughEverything) {
  Ground();
  HeroRig r = MakeHero();
  StartRun(r);
  // One flight is on at a time and is switched off at the end of the pass, so each flag has to
  // protect the hero by itself.
  for (bool* flight : {&Modules::useJumper, &Modules::useRocket, &Modules::useCable}) {
    *flight = true;
    BarrierInformation* b = Barrier("Block", {0, 1, 5}, {2, 2, 8});
    Touch(r, b->gameObject(), {0, 0.8f, 0.4f});
    // The contact is still classified in flight; only its consequences are left out.
    EXPECT_EQ(r.hero->typeCollider, TypeCollider::front);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    GameObject* wall = Barrier("Wall", {5, 1, 10}, {1, 2, 40})->gameObject();
    Touch(r, wall, {0.4f, 0.8f, 0});
    EXPECT_TRUE(r.hero->doneBackHero) << "no stumble";
    *flight = false;
  }
}

// Here the engine finds the contacts while it ticks, which checks that the points physics reports
// lead to the same classes as the hand-placed ones.
TEST_F(HeroCollisionTest, RealContactsOnAMovingTrack) {
  // A barrier drives at the hero in its lane; another stands in the right
  // lane beside the hero's path.
  struct Case {
    const char* name;
    float laneX;
    bool moveRight;
    StatusGame after;
    TypeCollider side;
  };
  const Case cases[] = {{"head-on", 0, false, StatusGame::over, TypeCollider::front},
                        {"side", 5, true, StatusGame::play, TypeCollider::right}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Ground();
    HeroRig r = MakeHero();
    StartRun(r);
    Modules::distanceEnemy = 2;
    // Head-on, the block's face starts at z 7 and comes 0.4 nearer a frame, so it arrives after
    // about 18 of the 60 frames. In the side case the block stays put, its left face at x 3.8, and
    // is long enough to be beside the hero for the whole lane change.
    BarrierInformation* b = Barrier("Block", {c.laneX, 1, c.moveRight ? 0.0f : 8.0f}, {2.4f, 2, c.moveRight ? 30.0f : 2.0f});
    b->typeFalling = TypeFalling::front;
    if (c.moveRight) r.hero->MoveRight(false);
    // The loop ends at the crash, at the start of a bounce-back or after 60 frames, so the result
    // is read before a later contact can replace it.
    for (int i = 0; i < 60 && Modules::statusGame == StatusGame::play && r.hero->doneBackHero; ++i) {
      if (!c.moveRight) {
        Transform* t = b->gameObject()->transform();
        t->SetPosition(t->position() + Vector3{0, 0, -0.4f});
      }
      Engine::Tick(kFrame);
    }
    EXPECT_EQ(Modules::statusGame, c.after);
    EXPECT_EQ(r.hero->typeCollider, c.side);
  }
}

TEST_F(HeroCollisionTest, OnTheHoverboardASideHitOnARideableWallIsAWallRide) {
  Ground();
  MakeHud();
  HeroRig r = MakeHero();
  GameObject* board = WornTemplate("Board");
  auto* sparks = board->AddComponent<PlaySparksSkis>();
  for (bool left : {true, false}) {
    GameObject* p = GameObject::CreateTemplate(left ? "SparksL" : "SparksR");
    p->transform()->SetParent(board->transform(), false);
    auto* ps = p->AddComponent<ParticleSystem>();
    // If the sparks started by themselves, finding the right side playing would prove nothing
    // about the wall ride.
    ps->playOnAwake = false;
    (left ? sparks->parLeft : sparks->parRight) = ps;
  }
  r.hero->mySkis = board;
  StartRun(r);
  Modules::totalSkis = 1;
  r.hero->UseSkis();
  Tick(0.5f);
  r.hero->MoveRight(false);
  Tick(0.05f);
  BarrierInformation* wall = Barrier("Wall", {5, 1, 10}, {1, 2, 40});
  // This flag alone separates the ride from the stumble that the same hit causes in the other
  // tests.
  wall->supportSkis = true;
  Touch(r, wall->gameObject(), {r.pos().x + 0.4f, 0.8f, 0});
  // 2 stands for a ride on the right wall here; the value is back to 0 when the ride has ended.
  EXPECT_EQ(r.hero->handleJumpSkisWall, 2);
  EXPECT_EQ(r.hero->mesAniRunNow, TypeAniRun::wallRightSkis);
  EXPECT_TRUE(r.hero->mesStartJump) << "up the wall";
  EXPECT_TRUE(r.hero->stopMoveLeftRight);
  // The sparks are read from the board the hero is wearing, since `board` is only the template it
  // comes from.
  auto* skis = r.hero->skisNow->GetComponent<PlaySparksSkis>();
  EXPECT_TRUE(skis->parRight->isPlaying());
  EXPECT_FALSE(skis->parLeft->isPlaying());
  float x = r.pos().x;
  r.hero->MoveRight(false);
  EXPECT_FLOAT_EQ(r.pos().x, x) << "a move into the ridden wall is dropped";
  EXPECT_EQ(Modules::distanceEnemy, 1) << "no stumble";
  // The ride ends by itself at the top, which shows as the start of a bounce-back; the frame limit
  // keeps a ride without an end from hanging the test.
  for (int i = 0; i < 120 && r.hero->doneBackHero; ++i) Engine::Tick(kFrame);
  EXPECT_FALSE(r.hero->doneBackHero) << "from the top of the ride back to the lane";
  EXPECT_EQ(r.hero->handleJumpSkisWall, 0);
  // The way back from a wall ride runs at half of speedMoveBack, scaled by numSpeedAct.
  EXPECT_FLOAT_EQ(r.hero->speedBack, r.hero->numSpeedAct * r.hero->speedMoveBack * 0.5f);
  Tick(1);
  EXPECT_FLOAT_EQ(r.pos().x, 0);
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
}

}  // namespace
