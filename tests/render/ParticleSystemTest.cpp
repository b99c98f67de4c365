/*
 * Steps particle systems by hand with Simulate, or through Engine::Tick, and checks their counts
 * and particle values against emission rate, lifetime and gravity. Make supplies a system with 50
 * particles per second and lifetimes of 0.5 to 1 second, and the tests override what they need.
 * Engine and Random are global, so the fixture starts them afresh for each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"

using namespace velmora;

namespace {

class ParticleSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogQuiet(true);
    TypeRegistry::Register<ParticleSystem>("ParticleSystem");
    Engine::Init();
    Random::InitState(42);
  }
  void TearDown() override { Engine::Shutdown(); }

  // A seed of 0 makes the system draw its seed from the game's Random when it wakes, while other
  // values are used as they are. That is why the seed must be set while the object is still
  // inactive.
  static ParticleSystem* Make(int seed = 0, bool play = true) {
    GameObject* g = GameObject::Create("Fx");
    g->SetActive(false);  // configure before it wakes
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->randomSeed = seed;
    ps->playOnAwake = play;
    ps->emissionRate = 50;
    ps->startLifetime = {0.5f, 1.0f};
    ps->startSpeed = {2, 4};
    ps->gravityModifier = 1;
    g->SetActive(true);
    return ps;
  }
  // Flattens seven values per particle in list order, so comparing two snapshots demands exactly
  // equal floats and the same order.
  static std::vector<float> Snapshot(const ParticleSystem& ps) {
    std::vector<float> v;
    for (const Particle& p : ps.particles()) {
      v.insert(v.end(), {p.position.x, p.position.y, p.position.z, p.velocity.y, p.lifetime, p.size, p.color.a});
    }
    return v;
  }
};

TEST_F(ParticleSystemTest, SameSeedSameParticlesAndEmittingDoesNotShiftTheGameRandom) {
  ParticleSystem* a = Make(7);
  ParticleSystem* b = Make(7);
  ParticleSystem* c = Make(8);
  for (int i = 0; i < 30; ++i) {
    a->Simulate(1.0f / 60);
    b->Simulate(1.0f / 60);
    c->Simulate(1.0f / 60);
  }
  // Half a second at 50 per second gives about 25 particles. Without this check, two empty
  // snapshots would pass as equal.
  ASSERT_GT(a->particleCount(), 10);
  EXPECT_EQ(Snapshot(*a), Snapshot(*b));
  EXPECT_NE(Snapshot(*a), Snapshot(*c));

  // Seeded from the game's generator: one draw when it wakes, none per particle.
  Random::InitState(5);
  ParticleSystem* d = Make(0);
  // Waking `d` took the first number after InitState(5), so this is the second. If emitting drew
  // from the same generator, the 60 steps of `e` would move the sequence on and the comparison
  // below would fail.
  uint32_t afterWake = Random::NextUInt();
  Random::InitState(5);
  ParticleSystem* e = Make(0);
  for (int i = 0; i < 60; ++i) e->Simulate(1.0f / 60);
  EXPECT_EQ(Random::NextUInt(), afterWake);
  // `d` got the same first draw as its seed, so the same 60 steps must lead to the same particles.
  for (int i = 0; i < 60; ++i) d->Simulate(1.0f / 60);
  EXPECT_EQ(Snapshot(*d), Snapshot(*e));
}

TEST_F(ParticleSystemTest, ParticlesLiveTheirLifetimeAndFallWithGravity) {
  ParticleSystem* ps = Make(3);
  // Ends the emission by rate, so the 20 emitted by hand are the whole population.
  ps->Stop();
  ps->Emit(20);
  ASSERT_EQ(ps->particleCount(), 20);
  float vy = ps->particles()[0].velocity.y;
  ps->Simulate(0.25f);
  EXPECT_EQ(ps->particleCount(), 20);  // lifetimes are at least 0.5 s
  EXPECT_NEAR(ps->particles()[0].velocity.y, vy - 9.81f * 0.25f, 1e-3f);
  EXPECT_LT(ps->particles()[0].color.a, 1.0f);  // fading towards the end colour
  for (const Particle& p : ps->particles()) {
    EXPECT_GE(p.lifetime, 0.5f);
    EXPECT_LE(p.lifetime, 1.0f);
  }
  ps->Simulate(0.3f);  // 0.55 s: some have died, none of those over 0.55 s
  for (const Particle& p : ps->particles()) EXPECT_GT(p.lifetime, 0.55f);
  // 0.25 + 0.3 + 0.5 = 1.05 s, past the longest lifetime of 1 s.
  ps->Simulate(0.5f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, EmissionRateBurstCapAndPlayStopClear) {
  ParticleSystem* ps = Make(1, false);
  EXPECT_FALSE(ps->isPlaying());
  ps->Simulate(1);
  EXPECT_EQ(ps->particleCount(), 0);  // not playing, nothing emitted

  ps->burstCount = 5;
  // Ten seconds outlast the whole test, so no particle dies and the counts show emission alone.
  ps->startLifetime = {10, 10};
  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  // The burst is emitted by Play itself, before any time has passed.
  EXPECT_EQ(ps->particleCount(), 5);
  for (int i = 0; i < 50; ++i) ps->Simulate(0.02f);  // one second at 50 per second
  EXPECT_NEAR(ps->particleCount(), 55, 1);

  ps->maxParticles = 60;
  // Another second would add 50 and bring the count to about 105, so the cap is what stops it at
  // 60.
  ps->Simulate(1);
  EXPECT_EQ(ps->particleCount(), 60);

  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->IsAlive());  // what is in flight lives on
  ps->Simulate(1);
  EXPECT_EQ(ps->particleCount(), 60);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, OneShotSystemStopsPlayingWhenItsLastParticleDies) {
  ParticleSystem* ps = Make(2, false);
  ps->looping = false;
  ps->duration = 0.5f;
  ps->startLifetime = {1, 1};
  ps->Play();
  for (int i = 0; i < 30; ++i) ps->Simulate(0.02f);  // 0.6 s: emission over
  // Emission ends at 0.5 s with about 0.5 * 50 = 25 particles out. They live for 1 s, and the
  // system counts as playing until they are gone.
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying());
  int n = ps->particleCount();
  EXPECT_NEAR(n, 25, 1);
  // Another 1.2 s brings the total to 1.8 s, while the last particle, born near 0.5 s, dies near
  // 1.5 s.
  for (int i = 0; i < 60; ++i) ps->Simulate(0.02f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, RunsInUpdateOnGameTimeAndCopiesStartFresh) {
  ParticleSystem* ps = Make(4);
  Engine::Tick(0.1f);
  // 0.1 s of game time at 50 per second.
  EXPECT_EQ(ps->particleCount(), 5);
  Time::SetTimeScale(0);
  Engine::Tick(0.1f);
  EXPECT_EQ(ps->particleCount(), 5);  // paused with the game
  Time::SetTimeScale(1);
  GameObject* copy = Instantiate(ps->gameObject());
  // A copy takes over the settings but none of the live particles.
  EXPECT_EQ(copy->GetComponent<ParticleSystem>()->particleCount(), 0);
  EXPECT_EQ(copy->GetComponent<ParticleSystem>()->emissionRate, 50);
}

}  // namespace
