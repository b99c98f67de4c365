// Ten simulated minutes of the track at top speed: pieces moved every
// frame, recycled behind the hero and restarted ahead, with their barriers
// and coin rows rolling again. Prints microseconds per frame and heap
// allocations per frame once the pool is built, as JSON lines.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/BoxCollider.h"
#include "engine/scene/Physics.h"
#include "game/GameTypes.h"
#include "game/Scripts/Generals/CreatePoolTerrains.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/BarrierController.h"
#include "game/Scripts/MainGame/ItemInformation.h"
#include "game/Scripts/MainGame/TerrainController.h"
#include "game/Scripts/MainGame/TerrainInformation.h"

#include "bench/common/AllocationCounter.h"

using velmora::bench::Allocations;

using namespace velmora;

// Builds one track piece as a template: a root with a ground box, three lanes of eight coins and
// one barrier per lane. The containers hang under the root and are also handed to
// TerrainInformation at the end. Apart from the code, and the root's name made from it, the pieces
// are alike.
static GameObject* Piece(const std::string& code) {
  GameObject* root = GameObject::CreateTemplate("Piece" + code);
  auto* info = root->AddComponent<TerrainInformation>();
  info->codeTerrain = code;
  info->lengthTerrain = 40;
  GameObject* ground = GameObject::CreateTemplate("Ground");
  ground->transform()->SetParent(root->transform(), false);
  auto* g = ground->AddComponent<BoxCollider>();
  // The box's 40 matches lengthTerrain, so the ground spans the piece's stated length.
  g->size = {15, 1, 40};
  GameObject* coins = GameObject::CreateTemplate("Coins");
  GameObject* insteads = GameObject::CreateTemplate("Insteads");
  GameObject* displays = GameObject::CreateTemplate("Displays");
  for (GameObject* c : {coins, insteads, displays}) c->transform()->SetParent(root->transform(), false);
  for (int lane = -1; lane <= 1; ++lane) {
    GameObject* row = GameObject::CreateTemplate("Row");
    row->transform()->SetParent(coins->transform(), false);
    for (int i = 0; i < 8; ++i) {
      GameObject* coin = GameObject::CreateTemplate("Coin");
      coin->AddComponent<ItemInformation>()->percentShow = 60;
      auto* t = coin->AddComponent<BoxCollider>();
      t->isTrigger = true;
      coin->transform()->SetParent(row->transform(), false);
      // Lanes -1, 0 and 1 stand at x = -5, 0 and 5. Coins are 4 apart, from z = -16 for i = 0 to z
      // = 12 for i = 7.
      coin->transform()->SetLocalPosition({5.0f * float(lane), 1, -16 + 4.0f * float(i)});
      GameObject* model = GameObject::CreateTemplate("Model");
      model->transform()->SetParent(coin->transform(), false);
    }
    GameObject* barrier = GameObject::CreateTemplate("Barrier");
    auto* b = barrier->AddComponent<BarrierController>();
    b->lengthBarrier = 2;
    b->percentShow = 40;
    // Only the centre lane's barrier gets a speed; the outer two have 0.
    b->speedMove = lane == 0 ? -0.2f : 0;
    barrier->AddComponent<BoxCollider>()->size = {2.5f, 2, 2};
    barrier->transform()->SetParent(displays->transform(), false);
    barrier->transform()->SetLocalPosition({5.0f * float(lane), 1, 10});
  }
  info->coinDisplays = coins;
  info->coinInsteads = insteads;
  info->containDisplays = displays;
  return root;
}

int main() {
  SetLogQuiet(true);
  RegisterGameTypes();
  Engine::Init();
  Physics::Init();
  // Reset first, so that the Modules values set further down are the ones the run uses.
  Modules::ResetToDefaults();
  Modules::gameGuide = "NO";
  // The fixed seed keeps the random rolls comparable from run to run.
  Random::InitState(3);

  GameObject* poolObj = GameObject::Create("PoolTerrains");
  auto* pool = poolObj->AddComponent<CreatePoolTerrains>();
  std::vector<std::string> codes;
  for (int i = 0; i < 14; ++i) {
    codes.push_back("P" + std::to_string(i));
    pool->listTypeTerrain.emplace_back(Piece(codes.back()));
  }
  // Three scenes, each with the same 14 codes, P0 to P13.
  pool->listSceneTerrain = {ListCodeTerrain(codes), ListCodeTerrain(codes), ListCodeTerrain(codes)};
  Modules::poolTerrains = poolObj;
  // Building the pool can take many frames: the loop below ticks until runTime reaches
  // totalObject, which keeps that work out of the timed part.
  pool->CallStart();
  while (pool->runTime < pool->totalObject) Engine::Tick(0.02f);

  GameObject* cam = GameObject::Create("MainCamera");
  auto* chain = cam->AddComponent<TerrainController>();
  chain->listIndexScenesNormal = {0, 1, 2};
  chain->numEditSpeed = 20;  // a playable track speed: 30 units a second at the top
  Engine::Tick(0.0f);
  chain->ResetTerrain();
  Modules::statusGame = StatusGame::play;
  Modules::speedGame = Modules::maxSpeedGame;
  chain->CancelInvoke();  // hold the top speed

  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 600; ++i) Engine::Tick(dt);  // warm-up: every instance laid once
  const int frames = 60 * 600;                     // ten minutes
  // Both baselines are taken after the warm-up, so the pool's building and the first laying of
  // pieces do not count.
  long long before = Allocations();
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    Engine::Tick(dt);
    // Set again after each tick, so a change of speed made during one frame does not last into the
    // next.
    Modules::speedGame = Modules::maxSpeedGame;
  }
  auto t1 = std::chrono::steady_clock::now();
  // A mean over all 36,000 frames, so a rare slow frame is spread out and not shown by itself.
  double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / frames;
  std::printf("{\"metric\":\"track_frame_us\",\"value\":%.2f,\"unit\":\"us\"}\n", us);
  std::printf("{\"metric\":\"track_allocations_per_frame\",\"value\":%.3f,\"unit\":\"allocations\"}\n",
              double(Allocations() - before) / frames);
  // The total is not reset here between warm-up and measurement, so it is not the distance of the
  // timed frames alone.
  std::printf("{\"metric\":\"track_distance\",\"value\":%.0f,\"unit\":\"units\"}\n", Modules::scorePlayer);
  Engine::Shutdown();
  return 0;
}
