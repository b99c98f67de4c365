// Frame cost of the engine: 5,000 objects, 2,000 of them with a component
// whose Update does nothing. Prints nanoseconds per component update and
// heap allocations per frame in the steady state, as JSON lines.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include "bench/common/AllocationCounter.h"

using velmora::bench::Allocations;

using namespace velmora;

namespace {

class Empty : public Component {
 public:
  void Update() override {}
};

}  // namespace

int main() {
  SetLogQuiet(true);
  Engine::Init();
  constexpr int kObjects = 5000, kComponents = 2000;
  std::vector<GameObject*> roots;
  for (int i = 0; i < kObjects; ++i) {
    GameObject* g = GameObject::Create("o");
    // A realistic shape: objects in small trees under a few roots.
    if (i % 10 != 0 && !roots.empty()) g->transform()->SetParent(roots.back()->transform(), false);
    else roots.push_back(g);
  }
  int added = 0;
  for (GameObject* r : roots) {
    for (int k = 0; k < 2 && added < kComponents; ++k, ++added) r->AddComponent<Empty>();
  }
  // Children carry the rest.
  for (GameObject* r : roots)
    for (int c = 0; c < r->childCount() && added < kComponents; ++c, ++added)
      r->childObject(c)->AddComponent<Empty>();

  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 120; ++i) Engine::Tick(dt);  // warm up: Starts, list growth

  constexpr int kFrames = 20000;
  long long before = Allocations();
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) Engine::Tick(dt);
  auto t1 = std::chrono::steady_clock::now();
  long long allocs = Allocations() - before;
  double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
  std::printf("{\"metric\":\"engine_objects\",\"value\":%zu,\"unit\":\"objects\"}\n", Engine::LiveObjectCount());
  std::printf("{\"metric\":\"engine_update_components\",\"value\":%zu,\"unit\":\"components\"}\n",
              Engine::UpdateListSize());
  std::printf("{\"metric\":\"engine_frame_ns\",\"value\":%.1f,\"unit\":\"ns\"}\n", ns / kFrames);
  std::printf("{\"metric\":\"engine_ns_per_update\",\"value\":%.2f,\"unit\":\"ns\"}\n",
              ns / kFrames / double(Engine::UpdateListSize()));
  std::printf("{\"metric\":\"engine_allocations_per_frame\",\"value\":%.3f,\"unit\":\"allocations\"}\n",
              double(allocs) / kFrames);
  Engine::Shutdown();
  return 0;
}
