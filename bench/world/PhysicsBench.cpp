// Box physics on a run's track at top speed: 2,000 colliders (ground pieces,
// barriers, coins) all moved every step, one hero under gravity running,
// changing lanes, jumping, landing and bumping into barriers. Prints one JSON
// object per line.
//
// Heap allocations are counted for the whole process (bench/common).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "engine/physics/PhysicsWorld.h"


namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

constexpr int kColliders = 2000;
constexpr int kGroundPieces = 20;
constexpr float kPieceLength = 30;
constexpr float kTrackLength = kGroundPieces * kPieceLength;  // 600
constexpr float kTrackStart = -20;
constexpr float kTopSpeed = 120;  // units per second
constexpr float kStep = 0.02f;
// A step moves the track 120 * 0.02 = 2.4 units, so 300 steps cover 720, more than one lap of 600.
// Every collider has thus been wrapped at least once before measuring starts.
constexpr int kWarmUp = 300;
constexpr int kMeasured = 5000;
constexpr int kHeroLayer = 8, kTerrainLayer = 9, kBarrierLayer = 10, kCoinLayer = 11;

void Print(const char* metric, double value, const char* unit) {
  std::printf("{\"metric\":\"%s\",\"value\":%.3f,\"unit\":\"%s\"}\n", metric, value, unit);
}

// Takes a copy, so sorting leaves the caller's list in order. The index is rounded down: of 5000
// values, q = 0.5 picks number 2499 and q = 0.99 number 4949, counting from 0. The list must not
// be empty.
double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[size_t(q * double(v.size() - 1))];
}

// Three parallel lists: one index means the same collider in each, and it is also that collider's
// userData.
struct Track {
  std::vector<ColliderHandle> colliders;
  std::vector<Vector3> centers;
  std::vector<Vector3> halves;
};

Track BuildTrack(PhysicsWorld& w) {
  Track t;
  // The fixed seed repeats the same track. The draws below are used in sequence, so adding or
  // moving one changes every barrier after it.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> uni(0, 1);
  auto add = [&](Vector3 c, Vector3 h, int layer, bool trigger) {
    ColliderDef d;
    d.center = c;
    d.halfExtents = h;
    d.layer = layer;
    d.isTrigger = trigger;
    d.userData = t.colliders.size();
    t.colliders.push_back(w.CreateCollider(d));
    t.centers.push_back(c);
    t.halves.push_back(h);
  };
  for (int i = 0; i < kGroundPieces; ++i) {
    // Centres lie half a piece in, so the first spans z = -20 to 10 and the next begins where it
    // ends. The top is at y = 0.
    add({0, -0.5f, kTrackStart + kPieceLength * (float(i) + 0.5f)}, {8, 0.5f, kPieceLength / 2}, kTerrainLayer, false);
  }
  const int barriers = 380;
  for (int i = 0; i < barriers; ++i) {
    float z = kTrackStart + 40 + (kTrackLength - 40) * float(i) / barriers;
    float lane = float(int(uni(rng) * 3) - 1) * 5;
    // This is the full height, halved for both centre and half extent so that the barrier stands
    // on the ground. The depth below is already a half extent: 0.1 makes a barrier 0.2 thick.
    float height = uni(rng) < 0.3f ? 0.5f : 1 + 2 * uni(rng);    // low ones to land on
    float depth = uni(rng) < 0.3f ? 0.1f : 0.5f + 4 * uni(rng);  // some only 0.2 thick
    add({lane, height / 2, z}, {1.2f, height / 2, depth}, kBarrierLayer, false);
  }
  // Whatever the others leave of the total: 2000 - 20 - 380 = 1600.
  const int coins = kColliders - kGroundPieces - barriers;
  for (int i = 0; i < coins; ++i) {
    float z = kTrackStart + kTrackLength * float(i) / coins;
    // Eight coins in a row share a lane: 0 to 7 lie at x = -5, 8 to 15 at 0, 16 to 23 at 5, and
    // then it starts over.
    float lane = float(i / 8 % 3 - 1) * 5;
    add({lane, 1, z}, {0.3f, 0.3f, 0.1f}, kCoinLayer, true);
  }
  return t;
}

void MoveTrack(PhysicsWorld& w, Track& t, float dz) {
  for (size_t i = 0; i < t.colliders.size(); ++i) {
    // A reference, so the new position is kept for the next step. A centre at -21 wraps to 579.
    Vector3& c = t.centers[i];
    c.z += dz;
    if (c.z < kTrackStart) {
      // Behind the hero: laid again at the far end, without a sweep.
      c.z += kTrackLength;
      w.SetColliderBox(t.colliders[i], c, t.halves[i], ColliderMove::Teleport);
    } else {
      w.SetColliderBox(t.colliders[i], c, t.halves[i]);
    }
  }
}

}  // namespace

int main() {
  PhysicsWorld w;
  w.Reserve(kColliders + 16, 256, 4);
  Track track = BuildTrack(w);

  BodyDef bd;
  bd.interpolate = true;
  BodyHandle hero = w.CreateBody(bd);
  ColliderDef cd;
  cd.body = hero;
  cd.center = {0, 1, 0};
  cd.halfExtents = {0.5f, 1, 0.5f};
  cd.layer = kHeroLayer;
  w.CreateCollider(cd);

  std::vector<double> stepUs, moveUs, queryUs;
  stepUs.reserve(kMeasured);
  moveUs.reserve(kMeasured);
  queryUs.reserve(kMeasured);
  std::vector<ColliderHandle> overlap(256);
  long contactBegins = 0, triggerEnters = 0;
  long allocationsMeasured = 0;
  float laneTarget = 0;

  for (int step = 0; step < kWarmUp + kMeasured; ++step) {
    bool measured = step >= kWarmUp;
    long allocationsBefore = velmora::bench::Allocations();

    // What the hero does in its frame update: lane changes as move steps
    // (teleports back to z = 0), jumps and the push-down force.
    Vector3 p = w.GetPosition(hero);
    if (step % 90 == 0) laneTarget = float((step / 90) % 3 - 1) * 5;
    float x = p.x + std::clamp(laneTarget - p.x, -0.3f, 0.3f);
    if (p.y < -5) p.y = 3;  // fell off the side: put it back
    w.SetPosition(hero, {x, p.y, 0});
    if (step % 60 == 30) w.AddVelocityChange(hero, {0, 9, 0});
    if (step % 60 == 0) w.AddVelocityChange(hero, {0, -21, 0});

    auto t0 = Clock::now();
    MoveTrack(w, track, -kTopSpeed * kStep);
    auto t1 = Clock::now();
    w.Step(kStep);
    auto t2 = Clock::now();
    // The hero's ground test, the ground search under the centre lane and the magnet.
    RaycastHit hit;
    w.Raycast(p + Vector3{0, 1, 0}, {0, -1, 0}, 100, ~0u, hit);
    float height = p.y + 1;
    for (int i = 0; i < 6; ++i) {
      if (!w.Raycast({0, height, 0}, {0, -1, 0}, 100, ~0u, hit)) break;
      height = hit.point.y - 0.1f;
    }
    w.OverlapSphere(p, 10, 1u << kCoinLayer, overlap);
    auto t3 = Clock::now();

    for (const ContactEvent& e : w.ContactEvents()) contactBegins += e.kind == ContactEventKind::Begin;
    for (const TriggerEvent& e : w.TriggerEvents()) triggerEnters += e.kind == TriggerEventKind::Enter;
    if (measured) {
      allocationsMeasured += velmora::bench::Allocations() - allocationsBefore;
      moveUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      stepUs.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
      queryUs.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
    }
  }

  Print("physics_step_us", Percentile(stepUs, 0.5), "us");
  Print("physics_step_p99_us", Percentile(stepUs, 0.99), "us");
  Print("physics_track_move_us", Percentile(moveUs, 0.5), "us");
  Print("physics_frame_queries_us", Percentile(queryUs, 0.5), "us");
  Print("physics_allocations_per_step", double(allocationsMeasured) / kMeasured, "count");
  Print("physics_colliders", w.ColliderCount(), "count");
  Print("physics_contact_begins_per_1000_steps", 1000.0 * double(contactBegins) / (kWarmUp + kMeasured), "count");
  Print("physics_trigger_enters_per_1000_steps", 1000.0 * double(triggerEnters) / (kWarmUp + kMeasured), "count");
  return 0;
}
