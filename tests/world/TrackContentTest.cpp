// The track's content as the game loads it. Every piece of every scene,
// laid with every roll its barriers can make, leaves a runner at top speed a
// way through; the catalogue holds every kind of barrier and pick-up; the
// colliders sit where the hero's collision handling looks for them.
//
// The runner's abilities used by the fairness check are the ones written
// down in docs/track.md (kept in step with the constants below).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/ContentLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/BoxCollider.h"
#include "engine/scene/Physics.h"
#include "engine/scene/Rigidbody.h"
#include "game/App/GameRunner.h"
#include "game/Scripts/Generals/CreatePoolTerrains.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/BarrierController.h"
#include "game/Scripts/MainGame/BarrierInformation.h"
#include "game/Scripts/MainGame/BonusRoadDown.h"
#include "game/Scripts/MainGame/HighItemsController.h"
#include "game/Scripts/MainGame/ItemInformation.h"
#include "game/Scripts/MainGame/PlayParticle.h"
#include "game/Scripts/MainGame/TerrainController.h"
#include "game/Scripts/MainGame/TerrainInformation.h"
#include "game/Scripts/MainGame/WorldPreview.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- the runner

// The chain's distance factor in the scenes: 20 x game speed units a second,
// so 30 at the top speed 1.5.
constexpr float kNumEditSpeed = 20;
constexpr float kCell = 0.25f;          // resolution of the check along the track
constexpr float kLaneHalfWidth = 0.4f;  // the hero's collider is 0.8 wide
constexpr float kStandHeight = 1.6f;
constexpr float kRollClearance = 1.0f;  // rolling the hero is 0.8 high; 0.2 to spare
constexpr float kJumpableTop = 1.2f;
constexpr float kJumpHeadroom = 4.1f;  // feet at 2.5, head 1.6 above them
constexpr float kStepUp = 0.25f;       // what the physics lifts the hero onto
constexpr float kMaxFloor = 4.5f;      // higher terrain is a ceiling, not a floor
// Distances at top speed (30 units a second).
constexpr float kLaneChange = 8;                        // 0.2 s, plus a little to spare
constexpr float kJumpLength = 18;                       // take-off to landing, 0.6 s
constexpr float kJumpClearFrom = 3.5f, kJumpClearTo = 13.5f;  // feet above kJumpableTop
constexpr float kRollLength = 15;                       // 0.5 s
constexpr float kRollLowFrom = 1;
constexpr float kLanding = 6;  // after running off a roof

int Cells(float units) { return int(std::lround(units / kCell)); }

// A solid box of a laid piece, in the piece's own frame. A moving barrier's
// box is given where the runner meets it: its near end comes closer earlier
// and it passes faster than a standing one.
struct Solid {
  Vector3 lo, hi;
  bool support = false;  // ground, a platform, a ramp step or a roof
  bool defaultLayer = false;
  std::string name;
};

std::vector<Solid> SolidsOf(GameObject* piece) {
  std::vector<BoxCollider*> colliders;
  piece->GetComponentsInChildren(colliders, false);
  const Vector3 origin = piece->transform()->position();
  const int terrain = LayerMask::NameToLayer("VAV-Terrain");
  std::vector<Solid> out;
  for (BoxCollider* c : colliders) {
    if (!c->enabled() || c->isTrigger) continue;
    Vector3 centre, half;
    c->WorldBox(centre, half);
    GameObject* g = c->gameObject();
    Solid s;
    s.lo = centre - half - origin;
    s.hi = centre + half - origin;
    s.name = g->parentObject() ? g->parentObject()->name() + "/" + g->name() : g->name();
    s.defaultLayer = g->layer() == 0;
    auto* info = g->GetComponent<BarrierInformation>();
    s.support = (!info && g->layer() == terrain && s.hi.y <= kMaxFloor) ||
                (info && info->typeBarrier == TypeBarrier::neverFall);
    if (auto* b = g->GetComponentInParent<BarrierController>(); b && b->speedMove < 0) {
      // Both the track and the barrier move in proportion to the game speed,
      // so the ratio of their speeds is the same at every speed.
      float own = -b->speedMove / Time::fixedDeltaTime();
      float r = kNumEditSpeed / (kNumEditSpeed + own);
      float nearEnd = b->NearEnd() - origin.z;
      float shift = (1 - r) * Modules::rangeRunObj;  // the most it gains before the runner meets it
      s.lo.z = nearEnd - shift + (s.lo.z - nearEnd) * r;
      s.hi.z = nearEnd + (s.hi.z - nearEnd) * r;
    }
    out.push_back(s);
  }
  return out;
}

enum CellFlag : unsigned { kLow = 1, kHigh = 2, kBlock = 4, kCeiling = 8, kHole = 16 };

// What stands in each lane along a laid piece, and whether a runner who
// enters the piece in any lane can leave it at its far end.
class Runway {
 public:
  Runway(std::vector<Solid> solids, float length) : solids_(std::move(solids)), length_(length) {
    n_ = Cells(length);
    for (int l = 0; l < 3; ++l) {
      floor_[l].assign(size_t(n_), 0);
      flags_[l].assign(size_t(n_), 0);
      for (int i = 0; i < n_; ++i) Classify(l, i);
    }
  }

  // -1 when the runner gets through from every lane; otherwise the distance
  // from the piece's start at which the runner from `lane` is stuck.
  float StuckAt(int& lane) const {
    for (lane = 0; lane < 3; ++lane) {
      int stuck = Run(lane);
      if (stuck >= 0) return float(stuck) * kCell;
    }
    return -1;
  }

  // One row per lane, one character per unit: '.' free, 'j' jump, 'r' roll,
  // '#' blocked, 'o' hole, '^' raised floor.
  std::string Map() const {
    std::ostringstream out;
    for (int l = 0; l < 3; ++l) {
      out << "lane " << (l - 1 < 0 ? "" : "+") << l - 1 << " ";
      for (int i = 0; i < n_; i += Cells(1)) {
        unsigned f = 0;
        bool raised = false;
        for (int k = i; k < std::min(n_, i + Cells(1)); ++k) {
          f |= flags_[l][size_t(k)];
          raised = raised || floor_[l][size_t(k)] > kStepUp;
        }
        out << ((f & kHole) ? 'o' : (f & kBlock) ? '#' : (f & kHigh) ? 'r' : (f & kLow) ? 'j' : raised ? '^' : '.');
      }
      out << "\n";
    }
    return out.str();
  }

 private:
  static float LaneX(int l) { return 5.0f * float(l - 1); }
  float CellZ(int i) const { return -length_ / 2 + float(i) * kCell; }

  static bool Overlaps(const Solid& s, float x0, float x1, float z0, float z1) {
    return s.lo.x < x1 && s.hi.x > x0 && s.lo.z < z1 - 1e-3f && s.hi.z > z0 + 1e-3f;
  }

  void Classify(int l, int i) {
    const float x0 = LaneX(l) - kLaneHalfWidth, x1 = LaneX(l) + kLaneHalfWidth;
    const float z0 = CellZ(i), z1 = z0 + kCell;
    float floor = -1e9f;
    for (const Solid& s : solids_)
      if (s.support && Overlaps(s, x0, x1, z0, z1)) floor = std::max(floor, s.hi.y);
    unsigned f = 0;
    if (floor < -1e8f) {
      f |= kHole;
      floor = 0;
    }
    for (const Solid& s : solids_) {
      if (!Overlaps(s, x0, x1, z0, z1) || (s.support && s.hi.y <= floor + 1e-3f)) continue;
      float bottom = s.lo.y - floor, top = s.hi.y - floor;
      if (top <= 0.01f || bottom >= kJumpHeadroom) continue;
      if (bottom >= kStandHeight)
        f |= kCeiling;
      else if (bottom >= kRollClearance)
        f |= kHigh;
      else if (top <= kJumpableTop && !s.support)
        f |= kLow;
      else
        f |= kBlock;
    }
    floor_[l][size_t(i)] = floor;
    flags_[l][size_t(i)] = f;
  }

  unsigned Flags(int l, int i) const { return flags_[l][size_t(i)]; }
  float Floor(int l, int i) const { return floor_[l][size_t(i)]; }
  bool Free(int l, int i) const { return (Flags(l, i) & (kLow | kHigh | kBlock | kHole)) == 0; }

  // Nothing in the way of a lane change from lane a (standing at height h)
  // to lane b over cells i+1 .. i+kLaneChange, including the space between.
  bool CanChange(int a, int b, int i) const {
    int end = i + Cells(kLaneChange);
    if (end >= n_) return false;
    float h = Floor(a, i);
    for (int k = i + 1; k <= end; ++k) {
      if (!Free(a, k) || !Free(b, k)) return false;
      if (std::fabs(Floor(a, k) - h) > kStepUp || Floor(b, k) > h + kStepUp) return false;
    }
    float x0 = std::min(LaneX(a), LaneX(b)) - kLaneHalfWidth, x1 = std::max(LaneX(a), LaneX(b)) + kLaneHalfWidth;
    for (const Solid& s : solids_)
      if (Overlaps(s, x0, x1, CellZ(i + 1), CellZ(end) + kCell) && s.hi.y > h + kStepUp && s.lo.y < h + kStandHeight)
        return false;
    return true;
  }

  // States: 0 running; jumping, rolling and landing count cells since they began.
  int JumpCells() const { return Cells(kJumpLength); }
  int RollCells() const { return Cells(kRollLength); }
  int LandCells() const { return Cells(kLanding); }
  int StateCount() const { return 1 + JumpCells() + RollCells() + LandCells(); }
  int Jump(int t) const { return 1 + t; }
  int Roll(int t) const { return 1 + JumpCells() + t; }
  int Land(int t) const { return 1 + JumpCells() + RollCells() + t; }

  // Whether the runner in state `s` may be in cell i of lane l.
  bool Allowed(int l, int i, int s) const {
    unsigned f = Flags(l, i);
    if (f & (kHole | kBlock)) return false;
    if (s == 0 || s >= Land(0)) return (f & (kLow | kHigh)) == 0;
    if (s < Roll(0)) {
      int t = s - Jump(0);
      bool clear = t >= Cells(kJumpClearFrom) && t <= Cells(kJumpClearTo);
      return (f & (kHigh | kCeiling)) == 0 && (clear || (f & kLow) == 0);
    }
    int t = s - Roll(0);
    return (f & kLow) == 0 && (t >= Cells(kRollLowFrom) || (f & kHigh) == 0);
  }

  // First cell the runner from `start` cannot reach, or -1.
  int Run(int start) const {
    const int states = StateCount();
    std::vector<std::vector<char>> now(3, std::vector<char>(size_t(states), 0)), next = now;
    // Lane changes land a fixed number of cells ahead.
    std::vector<std::vector<std::vector<char>>> pending(
        size_t(n_ + Cells(kLaneChange) + 1), std::vector<std::vector<char>>(3, std::vector<char>(size_t(states), 0)));
    if (!Allowed(start, 0, 0)) return 0;
    now[size_t(start)][0] = 1;
    for (int i = 0; i + 1 < n_; ++i) {
      for (auto& lane : next) std::fill(lane.begin(), lane.end(), 0);
      bool any = false;
      for (int l = 0; l < 3; ++l) {
        for (int s = 0; s < states; ++s) {
          if (!now[size_t(l)][size_t(s)]) continue;
          any = true;
          auto go = [&](int ns) {
            float step = Floor(l, i + 1) - Floor(l, i);
            if (step > kStepUp) return;
            if (step < -kStepUp) {
              // Off the end of a roof: only while running.
              if (ns != 0) return;
              ns = Land(0);
            }
            if (Allowed(l, i + 1, ns)) next[size_t(l)][size_t(ns)] = 1;
          };
          if (s == 0) {
            go(0);
            go(Jump(0));
            go(Roll(0));
            for (int b : {l - 1, l + 1})
              if (b >= 0 && b < 3 && CanChange(l, b, i)) {
                int end = i + Cells(kLaneChange);
                pending[size_t(end)][size_t(b)][Floor(b, end) < Floor(l, i) - kStepUp ? size_t(Land(0)) : 0] = 1;
              }
          } else if (s < Roll(0)) {
            int t = s - Jump(0);
            go(t + 1 < JumpCells() ? Jump(t + 1) : 0);
            if (t >= Cells(kJumpClearTo)) go(Roll(0));
          } else if (s < Land(0)) {
            int t = s - Roll(0);
            go(t + 1 < RollCells() ? Roll(t + 1) : 0);
            go(Jump(0));
          } else {
            int t = s - Land(0);
            go(t + 1 < LandCells() ? Land(t + 1) : 0);
          }
        }
      }
      if (!any) {
        // A runner in the middle of a lane change is on its way, not stuck.
        bool changing = false;
        for (int k = i + 1; k < n_ && k <= i + Cells(kLaneChange); ++k)
          for (int l = 0; l < 3 && !changing; ++l)
            changing = std::find(pending[size_t(k)][size_t(l)].begin(), pending[size_t(k)][size_t(l)].end(), 1) !=
                       pending[size_t(k)][size_t(l)].end();
        if (!changing) return i;
      }
      for (int l = 0; l < 3; ++l)
        for (int s = 0; s < states; ++s)
          if (pending[size_t(i + 1)][size_t(l)][size_t(s)]) next[size_t(l)][size_t(s)] = 1;
      std::swap(now, next);
    }
    for (int l = 0; l < 3; ++l)
      if (now[size_t(l)][0]) return -1;
    return n_ - 1;
  }

  std::vector<Solid> solids_;
  float length_;
  int n_ = 0;
  std::vector<float> floor_[3];
  std::vector<unsigned> flags_[3];
};

// ---------------------------------------------------------------- the rolls

bool HasBarrier(GameObject* g) {
  if (!g) return false;
  std::vector<BarrierController*> found;
  g->GetComponentsInChildren(found, true);
  return !found.empty();
}

// The dressing objects whose roll can change which barriers stand: barriers
// that may or may not show, and pick-ups that give way to barriers.
struct Roll {
  BarrierController* barrier = nullptr;
  ItemInformation* item = nullptr;
  int original = 100;
  int& percent() { return barrier ? barrier->percentShow : item->percentShow; }
};

std::vector<Roll> RollsOf(TerrainInformation* info) {
  std::vector<Roll> out;
  for (auto* list : {&info->listDisplays, &info->listInsteads})
    for (auto& r : *list) {
      GameObject* g = r.Get();
      if (!g) continue;
      Roll roll;
      if (auto* b = g->GetComponent<BarrierController>(); b && b->percentShow > 0 && b->percentShow < 100) {
        roll.barrier = b;
      } else if (auto* i = g->GetComponent<ItemInformation>();
                 i && i->percentShow > 0 && i->percentShow < 100 && HasBarrier(i->objectOther.Get())) {
        roll.item = i;
      } else {
        continue;
      }
      roll.original = roll.percent();
      out.push_back(roll);
    }
  return out;
}

// Lays the piece with every combination of forced rolls, then with random
// rolls from many seeds; `check` sees each arrangement.
void ForEachArrangement(GameObject* piece, const std::function<void(const std::string&)>& check) {
  auto* info = piece->GetComponent<TerrainInformation>();
  piece->transform()->SetPosition({0, 0, 1000});
  piece->SetActive(true);
  std::vector<Roll> rolls = RollsOf(info);
  const size_t combos = size_t(1) << rolls.size();
  for (size_t mask = 0; mask < combos; ++mask) {
    for (size_t k = 0; k < rolls.size(); ++k) rolls[k].percent() = (mask >> k) & 1 ? 100 : 0;
    info->Restart(false);
    check("rolls " + std::to_string(mask) + " of " + std::to_string(combos));
  }
  for (Roll& r : rolls) r.percent() = r.original;
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    Random::InitState(seed);
    info->Restart(false);
    check("seed " + std::to_string(seed));
  }
  piece->SetActive(false);
}

std::string CodeOf(GameObject* piece) { return piece->GetComponent<TerrainInformation>()->codeTerrain; }
float LengthOf(GameObject* piece) { return piece->GetComponent<TerrainInformation>()->lengthTerrain; }

// ---------------------------------------------------------------- the game

class TrackContentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dataDir_ = fs::temp_directory_path() / ("velmora-track-" + std::to_string(::getpid()));
    fs::remove_all(dataDir_);
    RunOptions o;
    o.headless = true;
    o.dataDir = dataDir_.string();
    o.seed = 7;
    o.startScene = "WorldPreview";
    o.server = "http://127.0.0.1:9";  // no score service is needed here
    runner_ = new GameRunner();
    started_ = runner_->Start(o, error_);
  }
  static void TearDownTestSuite() {
    if (started_) runner_->Finish();
    delete runner_;
    fs::remove_all(dataDir_);
  }
  void SetUp() override {
    ASSERT_TRUE(started_) << error_;
    Modules::statusGame = StatusGame::play;
    Modules::gameGuide = "NO";
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) runner_->Frame(1.0 / 60.0);
  }

  // The preview's run, started once its pool is built.
  static WorldPreview* RunningPreview() {
    GameObject* g = GameObject::Find("Preview");
    WorldPreview* preview = g ? g->GetComponent<WorldPreview>() : nullptr;
    for (int i = 0; preview && i < 600 && !preview->running(); ++i) Frames(1);
    return preview && preview->running() ? preview : nullptr;
  }

  // A pool of its own, built from the template as the loading scene builds it.
  static CreatePoolTerrains* Pool() {
    if (!pool_) {
      GameObject* tpl = ContentLoader::FindTemplate("PoolTerrains");
      if (!tpl) return nullptr;
      pool_ = Instantiate(tpl)->GetComponent<CreatePoolTerrains>();
      pool_->CallStart();
      for (int guard = 0; pool_->runTime < pool_->totalObject && guard < 100000; ++guard) runner_->Frame(0.02);
    }
    return pool_;
  }

  static std::vector<GameObject*> AllPieces() {
    std::vector<GameObject*> out;
    if (CreatePoolTerrains* pool = Pool())
      for (auto& scene : pool->listUseTerrain)
        for (auto& r : scene.listTerrain) out.push_back(r.Get());
    return out;
  }

  static inline GameRunner* runner_ = nullptr;
  static inline bool started_ = false;
  static inline std::string error_;
  static inline fs::path dataDir_;
  static inline CreatePoolTerrains* pool_ = nullptr;
};

TEST_F(TrackContentTest, ThePreviewBuildsThePoolAndRunsEveryScene) {
  WorldPreview* preview = RunningPreview();
  ASSERT_NE(preview, nullptr) << "the pool was never built";
  TerrainController* chain = preview->terrainController.Get();
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->numEditSpeed, kNumEditSpeed) << "docs/track.md and the fairness check assume this speed";

  std::set<int> shown;
  float score = Modules::scorePlayer;
  const int frames = int(60 * preview->timeShowScene * float(preview->listIndexScenes.size() + 1));
  for (int i = 0; i < frames; ++i) {
    Frames(1);
    shown.insert(chain->indexScenesNow);
    ASSERT_EQ(int(chain->listShowTerrain.size()), chain->maxShowTerrainFront);
    for (size_t k = 1; k < chain->listShowTerrain.size(); ++k) {
      GameObject* a = chain->listShowTerrain[k - 1].Get();
      GameObject* b = chain->listShowTerrain[k].Get();
      ASSERT_TRUE(a && b && a->activeSelf() && b->activeSelf());
      float gap = b->transform()->position().z - a->transform()->position().z;
      ASSERT_NEAR(gap, (LengthOf(a) + LengthOf(b)) / 2, 0.01) << "pieces of the row must touch";
    }
  }
  EXPECT_EQ(shown, (std::set<int>{0, 1, 2, 3}));
  EXPECT_GT(Modules::scorePlayer, score);
}

TEST_F(TrackContentTest, EveryRollOfEveryPieceLeavesAWayThroughAtTopSpeed) {
  std::vector<GameObject*> pieces = AllPieces();
  ASSERT_FALSE(pieces.empty());
  int arrangements = 0;
  for (GameObject* piece : pieces) {
    ForEachArrangement(piece, [&](const std::string& how) {
      ++arrangements;
      Runway way(SolidsOf(piece), LengthOf(piece));
      int lane = 0;
      float stuck = way.StuckAt(lane);
      EXPECT_LT(stuck, 0) << CodeOf(piece) << " (" << how << "): a runner entering in lane " << lane - 1 << " is stuck "
                          << stuck << " units in\n"
                          << way.Map();
    });
  }
  EXPECT_GT(arrangements, int(pieces.size()));
}

TEST_F(TrackContentTest, CoinsNeverSitInsideABarrier) {
  for (GameObject* piece : AllPieces()) {
    ForEachArrangement(piece, [&](const std::string& how) {
      std::vector<Solid> solids = SolidsOf(piece);
      std::vector<ItemInformation*> items;
      piece->GetComponentsInChildren(items, false);
      const Vector3 origin = piece->transform()->position();
      for (ItemInformation* item : items) {
        auto* box = item->GetComponent<BoxCollider>();
        if (item->typeItem != TypeItems::coin || !box) continue;
        Vector3 c, h;
        box->WorldBox(c, h);
        Vector3 lo = c - h - origin, hi = c + h - origin;
        for (const Solid& s : solids) {
          bool inside = lo.x < s.hi.x && hi.x > s.lo.x && lo.y < s.hi.y - 0.05f && hi.y > s.lo.y + 0.05f &&
                        lo.z < s.hi.z && hi.z > s.lo.z;
          EXPECT_FALSE(inside) << CodeOf(piece) << " (" << how << "): coin "
                               << item->gameObject()->parentObject()->name() << "/" << item->name() << " is inside "
                               << s.name;
        }
      }
    });
  }
}

// The check itself, on small pieces made of the real barriers.
TEST_F(TrackContentTest, TheWayThroughCheckFindsStuckRunners) {
  struct Case {
    const char* name;
    const char* barriers;  // {"instance": ..., "position": ...} entries
    int stuckLane;         // -2: a way through from every lane
  };
  const Case cases[] = {
      {"TrackCheckAllLanesBlocked",
       R"({"instance": "BarrierYardTrain1", "position": [-5, 0, 0]}, {"instance": "BarrierYardTrain1", "position": [0, 0, 0]},
          {"instance": "BarrierYardTrain1", "position": [5, 0, 0]})",
       -1},
      {"TrackCheckTwoChangesTooLate",  // from lane -1 two lane changes are needed in 14 units
       R"({"instance": "BarrierYardTrain1", "position": [-5, 0, 0]}, {"instance": "BarrierYardTrain1", "position": [0, 0, 0]})",
       -1},
      {"TrackCheckTwoChangesInTime",
       R"({"instance": "BarrierYardTrain1", "position": [-5, 0, 8]}, {"instance": "BarrierYardTrain1", "position": [0, 0, 8]})",
       -2},
      {"TrackCheckJumpsAndRolls",
       R"({"instance": "BarrierYardLow", "position": [0, 0, -5]}, {"instance": "BarrierYardHigh", "position": [0, 0, 6]},
          {"instance": "BarrierYardTrain1", "position": [-5, 0, 0]}, {"instance": "BarrierYardTrain1", "position": [5, 0, 0]})",
       -2},
      {"TrackCheckLowThenHighTooClose",  // nobody can jump and roll 0.5 units apart
       R"({"instance": "BarrierYardLow", "position": [0, 0, 0]}, {"instance": "BarrierYardHigh", "position": [0, 0, 0.6]},
          {"instance": "BarrierYardTrain2", "position": [-5, 0, 0]}, {"instance": "BarrierYardTrain2", "position": [5, 0, 0]})",
       -1},
      {"TrackCheckRampOntoTheRoof",
       R"({"instance": "BarrierYardRamp1", "position": [0, 0, 0]}, {"instance": "BarrierYardTrain2", "position": [-5, 0, 4]},
          {"instance": "BarrierYardTrain2", "position": [5, 0, 4]})",
       -2},
      {"TrackCheckTrainDrivingAtTheRunner",  // it meets a runner in its lane before the piece begins
       R"({"instance": "BarrierYardMoving", "position": [0, 0, 0]}, {"instance": "BarrierYardTrain2", "position": [5, 0, -4]})",
       0},
  };
  for (const Case& c : cases) {
    std::string text = std::string(R"({"name": ")") + c.name +
                       R"(", "components": [{"type": "TerrainInformation", "lengthTerrain": 40,
          "containDisplays": {"ref": ")" +
                       c.name + R"(/Displays"}, "coinDisplays": {"ref": ")" + c.name +
                       R"(/Coins"}, "coinInsteads": {"ref": ")" + c.name + R"(/Coins"}}],
        "children": [{"name": "Ground", "layer": "VAV-Terrain", "position": [0, -0.5, 0], "scale": [16, 1, 40],
                      "components": [{"type": "BoxCollider"}]},
                     {"name": "Displays", "children": [)" +
                       c.barriers + R"(]}, {"name": "Coins"}]})";
    std::string error;
    ASSERT_TRUE(ContentLoader::AddTemplateFromText(c.name, text, error)) << error;
    GameObject* piece = Instantiate(ContentLoader::FindTemplate(c.name));
    piece->GetComponent<TerrainInformation>()->GetStart();
    ForEachArrangement(piece, [&](const std::string&) {
      Runway way(SolidsOf(piece), 40);
      int lane = 0;
      float stuck = way.StuckAt(lane);
      if (c.stuckLane == -2) {
        EXPECT_LT(stuck, 0) << c.name << ": stuck in lane " << lane - 1 << " at " << stuck << "\n" << way.Map();
      } else {
        EXPECT_GE(stuck, 0) << c.name << "\n" << way.Map();
        EXPECT_EQ(lane - 1, c.stuckLane) << c.name << "\n" << way.Map();
      }
    });
    Destroy(piece);
  }
}

TEST_F(TrackContentTest, TheCatalogueHoldsEveryKindOfBarrierAndPickUp) {
  std::vector<GameObject*> roots = AllPieces();
  ASSERT_NE(Modules::poolOthers.Get(), nullptr);
  roots.push_back(Modules::poolOthers.Get());
  std::set<int> items, barriers, fallings;
  std::map<std::string, bool> features;
  for (GameObject* root : roots) {
    std::vector<ItemInformation*> is;
    root->GetComponentsInChildren(is, true);
    for (auto* i : is) items.insert(int(i->typeItem));
    std::vector<BarrierInformation*> bs;
    root->GetComponentsInChildren(bs, true);
    for (auto* b : bs) {
      barriers.insert(int(b->typeBarrier));
      fallings.insert(int(b->typeFalling));
      features["a ramp the hero runs up"] |= b->typeBarrier == TypeBarrier::neverFall && b->neverDestroy;
      features["a left wall for the wall ride"] |= b->isWallLeft && b->supportSkis;
      features["a right wall for the wall ride"] |= b->isWallRight && b->supportSkis;
    }
    std::vector<BarrierController*> cs;
    root->GetComponentsInChildren(cs, true);
    for (auto* c : cs) features["a train driving at the hero with headlights"] |= c->speedMove < 0 && c->listLights;
    std::vector<BonusRoadDown*> ds;
    root->GetComponentsInChildren(ds, true);
    features["bonus-road platforms that drop"] |= !ds.empty();
  }
  for (int k = 0; k <= int(TypeItems::endTunner); ++k) EXPECT_TRUE(items.count(k)) << "no pick-up of kind " << k;
  for (int k = 0; k <= int(TypeBarrier::slowSpeed); ++k) EXPECT_TRUE(barriers.count(k)) << "no barrier of kind " << k;
  for (int k = 0; k <= int(TypeFalling::policeCatch); ++k) EXPECT_TRUE(fallings.count(k)) << "no crash of kind " << k;
  for (const char* f : {"a ramp the hero runs up", "a left wall for the wall ride", "a right wall for the wall ride",
                        "a train driving at the hero with headlights", "bonus-road platforms that drop"})
    EXPECT_TRUE(features[f]) << "missing: " << f;
}

TEST_F(TrackContentTest, ScenesAndPiecesFollowTheTrackConventions) {
  CreatePoolTerrains* pool = Pool();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->CheckCatalogue(), "");
  EXPECT_GE(pool->listTypeTerrain.size(), 30u);
  TerrainController* chain = GameObject::Find("MainCamera")->GetComponent<TerrainController>();
  ASSERT_EQ(chain->listIndexScenesNormal, (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(chain->listIndexScenesBonus, (std::vector<int>{3}));
  ASSERT_EQ(pool->listSceneTerrain.size(), 4u);
  for (int s = 0; s < 3; ++s) EXPECT_GE(pool->listSceneTerrain[size_t(s)].listTerrain.size(), 14u) << "scene " << s;
  EXPECT_GE(pool->listSceneTerrain[3].listTerrain.size(), 12u);

  std::set<std::string> codes;
  int noMenu = 0, withAlternates = 0;
  for (auto& r : pool->listTypeTerrain) {
    auto* info = r->GetComponent<TerrainInformation>();
    ASSERT_NE(info, nullptr) << r->name();
    EXPECT_TRUE(codes.insert(info->codeTerrain).second) << "two templates carry " << info->codeTerrain;
    EXPECT_GT(info->lengthTerrain, 0);
    EXPECT_EQ(std::fmod(info->lengthTerrain, 10.0f), 0)
        << info->codeTerrain << " is " << info->lengthTerrain << " long";
    EXPECT_TRUE(info->coinDisplays && info->coinInsteads) << info->codeTerrain;
    noMenu += !info->supportMenu;
    if (info->listTerrainRan.empty()) continue;
    ++withAlternates;
    EXPECT_GT(info->percentRan, 0) << info->codeTerrain;
    // The chain borrows an alternate from the same scene's sequence: a code
    // found nowhere in it is never used.
    for (auto& scene : pool->listSceneTerrain) {
      auto& seq = scene.listTerrain;
      if (std::find(seq.begin(), seq.end(), info->codeTerrain) == seq.end()) continue;
      for (auto& alt : info->listTerrainRan)
        EXPECT_NE(std::find(seq.begin(), seq.end(), alt), seq.end())
            << info->codeTerrain << " names the alternate " << alt << " that its scene never lays";
    }
  }
  EXPECT_GT(noMenu, 0);
  EXPECT_GE(withAlternates, 3);

  const int terrain = LayerMask::NameToLayer("VAV-Terrain"), barrier = LayerMask::NameToLayer("VAV-Barrier");
  ASSERT_GE(terrain, 0);
  ASSERT_GE(barrier, 0);
  ASSERT_GE(LayerMask::NameToLayer("VAV-Hero"), 0);
  for (size_t s = 0; s < pool->listUseTerrain.size(); ++s)
    for (auto& r : pool->listUseTerrain[s].listTerrain) {
      GameObject* piece = r.Get();
      const std::string code = CodeOf(piece);
      const float half = LengthOf(piece) / 2;
      piece->transform()->SetPosition({0, 0, 0});
      std::vector<BoxCollider*> colliders;
      piece->GetComponentsInChildren(colliders, true);
      bool ground = s == 3;  // the bonus road stands on its platforms
      for (BoxCollider* c : colliders) {
        GameObject* g = c->gameObject();
        Vector3 centre, h;
        c->WorldBox(centre, h);
        auto* info = g->GetComponent<BarrierInformation>();
        auto* item = g->GetComponent<ItemInformation>();
        if (item) {
          EXPECT_TRUE(c->isTrigger) << code << ": pick-up " << g->name() << " must be a trigger";
        } else {
          EXPECT_FALSE(c->isTrigger) << code << ": " << g->name();
        }
        if (info) {
          EXPECT_EQ(g->layer(), barrier) << code << ": barrier collider " << g->name();
          GameObject* parent = info->parentBarrier.Get();
          ASSERT_NE(parent, nullptr) << code << ": " << g->name();
          EXPECT_TRUE(parent->GetComponent<BarrierController>() || (parent == g && info->neverDestroy))
              << code << ": " << g->name() << " clears " << parent->name();
        }
        if (g->layer() == terrain && !info && std::fabs(centre.y + h.y) < 1e-3f && centre.x - h.x <= -7.5f &&
            centre.x + h.x >= 7.5f && centre.z - h.z <= -half + 1e-3f && centre.z + h.z >= half - 1e-3f)
          ground = true;
      }
      EXPECT_TRUE(ground) << code << ": no ground on \"VAV-Terrain\" with its top at 0 under all three lanes";

      std::vector<ItemInformation*> items;
      piece->GetComponentsInChildren(items, true);
      float tunnelFrom = 1e9f, tunnelTo = -1e9f;
      for (ItemInformation* i : items) {
        float z = i->transform()->position().z;
        EXPECT_TRUE(i->GetComponent<BoxCollider>()) << code << ": pick-up " << i->name() << " has no trigger";
        if (i->typeItem == TypeItems::coin) {
          GameObject* model = i->gameObject()->childCount() > 0 ? i->gameObject()->childObject(0) : nullptr;
          EXPECT_TRUE(model && model->GetComponent<MeshRenderer>()) << code << ": a coin's first child is its model";
        }
        if (i->typeItem == TypeItems::nextGate) {
          EXPECT_TRUE(i->pointFllow) << code << ": a camera gate needs its point";
        }
        if (i->typeItem == TypeItems::startTunner) tunnelFrom = z;
        if (i->typeItem == TypeItems::endTunner) tunnelTo = z;
      }
      if (tunnelTo < tunnelFrom) continue;
      // The hero's ceiling test casts up and must meet the roof on a layer
      // other than "Default" all through the tunnel.
      piece->SetActive(true);
      std::vector<Solid> solids = SolidsOf(piece);
      for (float z = tunnelFrom + 1; z < tunnelTo - 1; z += 1)
        for (float x : {-5.0f, 0.0f, 5.0f}) {
          const Solid* lowest = nullptr;
          for (const Solid& sd : solids)
            if (sd.lo.x <= x && sd.hi.x >= x && sd.lo.z <= z && sd.hi.z >= z && sd.lo.y >= kJumpHeadroom &&
                (!lowest || sd.lo.y < lowest->lo.y))
              lowest = &sd;
          EXPECT_TRUE(lowest && !lowest->defaultLayer)
              << code << ": no ceiling off \"Default\" at x " << x << ", z " << z;
        }
      piece->SetActive(false);
    }
}

TEST_F(TrackContentTest, TheSkyTrailNeverRunsOutOfGroupsDuringAFlight) {
  WorldPreview* preview = RunningPreview();
  ASSERT_NE(preview, nullptr);
  GameObject* others = Modules::poolOthers.Get();
  ASSERT_NE(others, nullptr);
  auto* high = others->GetComponent<HighItemsController>();
  ASSERT_NE(high, nullptr);
  for (auto& r : high->listCoins) {
    auto* i = r->GetComponent<ItemInformation>();
    ASSERT_TRUE(i && i->heightItem) << r->name() << " must show only to an airborne hero";
  }
  for (auto& r : high->listItems) {
    auto* i = r->GetComponent<ItemInformation>();
    ASSERT_TRUE(i && i->heightItem && r->GetComponent<BoxCollider>()) << r->name();
  }
  for (auto& r : high->listParCoins) ASSERT_TRUE(r->GetComponent<ParticleSystem>()) << r->name();
  for (auto* list : {&high->listParEatCoins, &high->listParEatItems})
    for (auto& r : *list) {
      ASSERT_TRUE(r->GetComponent<PlayParticle>() && r->childCount() > 0) << r->name();
      ASSERT_TRUE(r->childObject(0)->GetComponent<ParticleSystem>()) << r->name();
    }

  // A jetpack flight at the top speed: the track runs twice as fast. Runs do
  // not change scene during a flight, so neither does the preview here.
  const float showScene = preview->timeShowScene;
  preview->timeShowScene = 0;
  Modules::speedGame = Modules::maxSpeedGame;
  Modules::useRocket = true;
  Modules::speedAddMoreUse = Modules::speedAddUseRocket;
  int laid = 0, fewestFree = int(high->listCoins.size());
  std::set<GameObject*> seen;
  for (int frame = 0; frame < 60 * 8; ++frame) {
    Frames(1);
    int free = 0;
    for (auto& r : high->listCoins) {
      free += !r->activeSelf();
      if (r->activeSelf() && seen.insert(r.Get()).second) ++laid;
    }
    fewestFree = std::min(fewestFree, free);
  }
  Modules::useRocket = false;
  Modules::speedAddMoreUse = 1;
  preview->timeShowScene = showScene;
  Frames(2);
  EXPECT_GT(laid, 0);
  EXPECT_GE(fewestFree, 1) << "every sky group was out: the trail had a gap";
  for (auto& r : high->listCoins) EXPECT_FALSE(r->activeSelf()) << "the flight's end clears the trail";
}

// The ramp is a staircase of boxes because every collider is an
// axis-aligned box: each step must be low enough for the physics to lift a
// hero-sized body onto it rather than push it back, at the start speed and at
// the top speed, at the game's frame rate and at half of it. A low barrier
// must not work as a step: it is there to be jumped.
TEST_F(TrackContentTest, ARampLiftsAHeroSizedBodyOntoTheRoofButALowBarrierDoesNot) {
  Physics::Init();
  struct Case {
    const char* barrier;
    float unitsPerSecond, fps;
  };
  const int terrain = LayerMask::NameToLayer("VAV-Terrain");
  const Case cases[] = {{"BarrierYardRamp1", 15.6f, 60},
                        {"BarrierYardRamp1", 30, 60},
                        {"BarrierYardRamp1", 30, 30},
                        {"BarrierYardLow", 15.6f, 60},
                        {"BarrierYardLow", 30, 30}};
  for (const Case& c : cases) {
    const std::string what = std::string(c.barrier) + " at " + std::to_string(int(c.unitsPerSecond)) + " units/s, " +
                             std::to_string(int(c.fps)) + " fps";
    const bool ramp = std::string(c.barrier).find("Ramp") != std::string::npos;
    // Far to the side of the preview's own track, in the same world.
    const float x = 1000;
    GameObject* track = GameObject::Create("BarrierTrack");
    GameObject* ground = GameObject::Create("Ground");
    ground->SetLayer(terrain);
    ground->transform()->SetParent(track->transform(), false);
    ground->transform()->SetLocalPosition({x, -0.5f, 40});
    ground->transform()->SetLocalScale({16, 1, 120});
    ground->AddComponent<BoxCollider>();
    GameObject* barrier = Instantiate(ContentLoader::FindTemplate(c.barrier), track->transform());
    barrier->transform()->SetLocalPosition({x, 0, 30});  // a ramp's steps from 19.5, its roof from 28.5 to 40.5
    GameObject* hero = GameObject::Create("Hero");
    hero->SetLayer(LayerMask::NameToLayer("VAV-Hero"));
    hero->transform()->SetPosition({x, 0, 0});
    auto* body = hero->AddComponent<BoxCollider>();
    body->center = {0, 0.8f, 0};
    body->size = {0.8f, 1.6f, 0.8f};
    hero->AddComponent<Rigidbody>();

    const float dt = 1 / c.fps;
    float moved = 0, onRoof = -1, worstDrift = 0, highest = 0;
    for (int frame = 0; moved < 75; ++frame) {
      if (frame > 10) {  // settled on the ground first
        track->transform()->Translate({0, 0, -c.unitsPerSecond * dt});
        moved += c.unitsPerSecond * dt;
      }
      runner_->Frame(dt);
      Vector3 p = hero->transform()->position();
      worstDrift = std::max(worstDrift, std::fabs(p.z));
      highest = std::max(highest, p.y);
      if (moved > 31 && moved < 38) onRoof = onRoof < 0 ? p.y : std::min(onRoof, p.y);
    }
    if (ramp) {
      EXPECT_NEAR(onRoof, 3.6f, 0.15f) << what << ": not on the roof";
      EXPECT_LT(worstDrift, 1.0f) << what << ": pushed along the track";
      EXPECT_NEAR(hero->transform()->position().y, 0, 0.15f) << what << ": not back on the ground";
    } else {
      EXPECT_LT(highest, 0.5f) << what << ": a standing body was lifted onto it";
    }
    DestroyImmediate(hero);
    DestroyImmediate(track);
  }
}

}  // namespace
