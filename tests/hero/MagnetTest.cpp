// The coin magnet and its sneaker and hoverboard kinds, and pulled coins.
#include <gtest/gtest.h>

#include "game/Scripts/MainGame/MagnetController.h"
#include "game/Scripts/MainGame/MoveToMagnet.h"
#include "tests/common/AllocationCounter.h"
#include "tests/hero/HeroTestSupport.h"

using namespace velmora;
using namespace velmora::hero_test;

namespace {

// The hero here is a bare object with no controller, so the coin counts in these tests come from
// the magnet code itself, except in the last test, which builds a full hero rig.
class MagnetTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    Modules::statusGame = StatusGame::play;
    hero = GameObject::Create("Hero");
    hero->transform()->SetPosition({0, 1, 0});
    Modules::mainCharacter = hero;
  }
  // The magnet hangs under the hero with no offset of its own, so its distances to coins are
  // measured from (0, 1, 0). The kind is set before the next tick, so the component never updates
  // with a default kind.
  MagnetController* Magnet(TypeMagnet kind) {
    GameObject* g = GameObject::Create("Magnet");
    g->transform()->SetParent(hero->transform(), false);
    auto* m = g->AddComponent<MagnetController>();
    m->typeMagnet = kind;
    return m;
  }
  static GameObject* Coin(Vector3 at) { return Item("Coin", TypeItems::coin, at)->gameObject(); }
  // A pull exists exactly as long as the coin carries a MoveToMagnet component, so its presence is
  // the whole test.
  static bool Pulled(GameObject* coin) { return coin->GetComponent<MoveToMagnet>() != nullptr; }

  GameObject* hero = nullptr;
};

TEST_F(MagnetTest, EachKindTakesTheCoinsItShould) {
  struct Case {
    const char* name;
    TypeMagnet kind;
    bool* standDown;
    Vector3 coin;
    bool pulled;
  };
  // The positions are chosen around the hero at (0, 1, 0). A coin at (5, 1, 6) is about 7.8 away
  // and must be taken, while one 12 ahead must not. The sneaker and hoverboard coins sit one unit
  // behind the hero, and the rejected ones differ in one respect, such as height, lane or a
  // running power-up.
  const Case cases[] = {
      {"magnet, coin in reach", TypeMagnet::magnet, nullptr, {5, 1, 6}, true},
      {"magnet, coin out of reach", TypeMagnet::magnet, nullptr, {0, 1, 12}, false},
      {"magnet with sneakers on", TypeMagnet::magnet, &Modules::usePower, {5, 1, 6}, true},
      {"sneaker, coin just passed over", TypeMagnet::sneaker, nullptr, {0.3f, 0.5f, -1}, true},
      {"sneaker, coin ahead", TypeMagnet::sneaker, nullptr, {0, 0.5f, 2}, false},
      {"sneaker, coin in another lane", TypeMagnet::sneaker, nullptr, {5, 0.5f, -1}, false},
      {"sneaker, coin above", TypeMagnet::sneaker, nullptr, {0, 2, -1}, false},
      {"sneaker while the magnet runs", TypeMagnet::sneaker, &Modules::useMagnet, {0, 0.5f, -1}, false},
      {"hoverboard, coin just passed over", TypeMagnet::hoverboard, nullptr, {0, 0.5f, -1}, true},
      {"hoverboard while sneakers run", TypeMagnet::hoverboard, &Modules::usePower, {0, 0.5f, -1}, false},
      {"hoverboard while the magnet runs", TypeMagnet::hoverboard, &Modules::useMagnet, {0, 0.5f, -1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MagnetController* m = Magnet(c.kind);
    GameObject* coin = Coin(c.coin);
    // The flag is global state, so it is set before the tick in which the magnet looks and cleared
    // again below, or it would leak into the next case.
    if (c.standDown) *c.standDown = true;
    Tick(0.15f);
    EXPECT_EQ(Pulled(coin), c.pulled);
    if (c.standDown) *c.standDown = false;
    // Magnet and coin both go before the next case starts, otherwise an old magnet could pull the
    // next coin and hide a failure.
    Destroy(m->gameObject());
    Destroy(coin);
    Tick(kFrame);
  }
}

TEST_F(MagnetTest, APulledCoinFliesToItsTargetAndCountsOnceOnArrival) {
  GameObject* row = GameObject::Create("Row");
  GameObject* coin = Coin({3, 1, 0});
  coin->transform()->SetParent(row->transform(), true);
  // This coin is 20 away and must stay untouched to the end, which shows that arrival affects the
  // pulled coin alone.
  GameObject* other = Coin({-20, 1, 0});
  MagnetController* m = Magnet(TypeMagnet::magnet);
  Tick(0.15f);
  ASSERT_TRUE(Pulled(coin));
  EXPECT_EQ(coin->transform()->parent(), nullptr) << "leaves its piece";
  EXPECT_FALSE(coin->GetComponent<Collider>()->enabled()) << "the hero's trigger no longer sees it";
  // A second magnet does not take it again.
  MagnetController* second = Magnet(TypeMagnet::magnet);
  // Placed on the coin's starting point, the second magnet certainly has it in reach, so only the
  // existing pull can keep it from adding another.
  second->transform()->SetPosition({3, 1, 0});
  Tick(0.2f);
  int pulls = 0;
  // GetComponent returns a single match and would not reveal a duplicate, so the components are
  // counted one by one.
  for (Component* comp : coin->components()) pulls += dynamic_cast<MoveToMagnet*>(comp) != nullptr;
  EXPECT_EQ(pulls, 1);
  Tick(1.5f);  // 3 m at 0.1 m per step
  EXPECT_EQ(Modules::coinPlayer, 1);
  // Arrival has to undo the whole pull as well as count the coin: component gone, old parent back,
  // collider on. Otherwise a reused row would come back with a coin missing or impossible to
  // collect.
  EXPECT_FALSE(coin->activeSelf());
  EXPECT_FALSE(Pulled(coin));
  EXPECT_EQ(coin->transform()->parent(), row->transform());
  EXPECT_TRUE(coin->GetComponent<Collider>()->enabled());
  EXPECT_TRUE(other->activeSelf());
  (void)m;
}

TEST_F(MagnetTest, PullingReadiedCoinsAllocatesNothing) {
  // The engine's own lists first grow to what a game holds anyway.
  std::vector<GameObject*> crowd;
  for (int i = 0; i < 200; ++i) crowd.push_back(GameObject::Create("Crowd"));
  for (GameObject* g : crowd) g->AddComponent<MagnetController>()->typeMagnet = TypeMagnet::sneaker;
  Tick(kFrame);
  for (GameObject* g : crowd) Destroy(g);
  Tick(kFrame);
  // A piece's worth of coins, readied as the pool readies its pieces; none
  // has been pulled before, so nothing is left over from earlier pulls.
  GameObject* row = GameObject::Create("Row");
  std::vector<GameObject*> coins;
  for (int i = 0; i < 40; ++i) {
    // The integer division i / 4 makes ten rows of four, with x from -1.5 to 1.5 and z from 40 to
    // 44.5. Coin 39, for example, lands at x 1.5, z 44.5.
    GameObject* coin = Coin({float(i % 4) - 1.5f, 1, 40 + float(i / 4) * 0.5f});
    coin->transform()->SetParent(row->transform(), true);
    coins.push_back(coin);
  }
  // The call receives only the row, so the coins must already be its children.
  MagnetController::KeepRoomOnCoins(row);
  Magnet(TypeMagnet::magnet);
  Tick(0.3f);  // the magnet looks a few times and finds nothing in reach
  ASSERT_FALSE(Pulled(coins[0]));
  // Moving the row by -45 brings the coins to z -5 to -0.5. The farthest is then about 5.2 from
  // the magnet, so all forty come into reach together.
  row->transform()->SetPosition({0, 0, -45});
  // Counting starts only after all setup and stops before the checks, so it covers nothing but the
  // ticks in which the pulls begin.
  testalloc::allocations = 0;
  testalloc::counting = true;
  Tick(0.15f);
  testalloc::counting = false;
  int pulled = 0;
  for (GameObject* coin : coins) pulled += Pulled(coin);
  EXPECT_EQ(pulled, 40);
  EXPECT_EQ(testalloc::allocations, 0);
}

// At 0.1 m per step a coin 8 m away needs about 80 steps, so it is still far from the hero when
// the run ends.
TEST_F(MagnetTest, CoinsInFlightWhenTheRunEndsVanishUncounted) {
  GameObject* coin = Coin({8, 1, 0});
  Magnet(TypeMagnet::magnet);
  Tick(0.15f);
  ASSERT_TRUE(Pulled(coin));
  Modules::statusGame = StatusGame::over;
  Tick(0.05f);
  EXPECT_FALSE(coin->activeSelf());
  EXPECT_EQ(Modules::coinPlayer, 0);
}

TEST_F(MagnetTest, TheHeroDoesNotCountACoinTheMagnetIsPulling) {
  Destroy(hero);
  Ground();
  HeroRig r = MakeHero();
  StartRun(r);
  GameObject* coin = Coin({0, 1, 0});
  // The component is added by hand and no tick follows, so the trigger handler has to recognise
  // the pull from the component itself.
  coin->AddComponent<MoveToMagnet>()->myMagnet = r.root;
  r.hero->OnTriggerEnter(coin->GetComponent<Collider>());
  EXPECT_EQ(Modules::coinPlayer, 0);
  GameObject* hidden = Coin({0, 1, 0});
  hidden->childObject(0)->SetActive(false);
  r.hero->OnTriggerEnter(hidden->GetComponent<Collider>());
  EXPECT_EQ(Modules::coinPlayer, 0) << "a coin not yet shown";
  // This ordinary coin is the control: it shows that the two zero counts above come from the
  // coin's state and not from a handler that never counts.
  GameObject* plain = Coin({0, 1, 0});
  r.hero->OnTriggerEnter(plain->GetComponent<Collider>());
  EXPECT_EQ(Modules::coinPlayer, 1);
  EXPECT_FALSE(plain->activeSelf());
}

}  // namespace
