/*
 * Simulates short-lived particles for one component. Update passes the frame time to Simulate,
 * which ages and moves what is in flight, then advances the emission cycle and calls Emit for
 * bursts and for the steady rate. Play, Stop and the cycle's end steer this through two flags:
 * emitting_ gates new particles, while playing_ can outlast it until the last particle dies.
 * Random draws come from rngState_, so Seed has to run first, and Awake, Play and Emit each see to
 * that.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace velmora {

// Registers the settings and the three control methods; the running state (generator, flags, cycle
// time, debt) stays out.
void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
  t.Field<&ParticleSystem::playOnAwake>("playOnAwake");
  t.Field<&ParticleSystem::looping>("looping");
  t.Field<&ParticleSystem::duration>("duration");
  t.Field<&ParticleSystem::emissionRate>("emissionRate");
  t.Field<&ParticleSystem::burstCount>("burstCount");
  t.Field<&ParticleSystem::startLifetime>("startLifetime");
  t.Field<&ParticleSystem::startSpeed>("startSpeed");
  t.Field<&ParticleSystem::startSize>("startSize");
  t.Field<&ParticleSystem::startColor>("startColor");
  t.Field<&ParticleSystem::endColor>("endColor");
  t.Field<&ParticleSystem::gravityModifier>("gravityModifier");
  t.Field<&ParticleSystem::shapeAngle>("shapeAngle");
  t.Field<&ParticleSystem::shapeRadius>("shapeRadius");
  t.Field<&ParticleSystem::maxParticles>("maxParticles");
  t.Field<&ParticleSystem::simulateInWorldSpace>("simulateInWorldSpace");
  t.Field<&ParticleSystem::randomSeed>("randomSeed");
  t.Method<&ParticleSystem::Play>("Play");
  t.Method<&ParticleSystem::Stop>("Stop");
  t.Method<&ParticleSystem::Clear>("Clear");
}

void ParticleSystem::Seed() {
  // The cast through uint32_t keeps a negative seed from being sign-extended: -1 becomes
  // 4294967295.
  uint64_t seed = randomSeed != 0 ? uint64_t(uint32_t(randomSeed)) : uint64_t(Random::NextUInt());
  rngState_ = seed * 6364136223846793005ull + 1442695040888963407ull;
  seeded_ = true;
}

float ParticleSystem::RandomRange(float a, float b) {
  // PCG32 step; the top 24 bits give a float in [0, 1].
  uint64_t old = rngState_;
  rngState_ = old * 6364136223846793005ull + 1442695040888963407ull;
  uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = uint32_t(old >> 59u);
  // Rotates right by rot. Masking the left shift with 31 turns the 32 that rot = 0 would give into
  // 0, since shifting a 32-bit value by 32 is undefined.
  uint32_t r = (xorshifted >> rot) | (xorshifted << ((~rot + 1u) & 31u));
  float u = float(r >> 8) / float(0xffffff);
  return a + (b - a) * u;
}

void ParticleSystem::Awake() {
  // Made once here so that emitting never allocates during a run.
  particles_.reserve(size_t(std::max(0, maxParticles)));
  if (!seeded_) Seed();
  if (playOnAwake) Play();
}

void ParticleSystem::ResetForReuse() {
  // Seeded again by Awake, from the shared random numbers as a new one is.
  particles_.clear();
  rngState_ = 0;
  // Clearing seeded_ is what makes the next Awake draw a fresh seed.
  seeded_ = playing_ = emitting_ = false;
  cycleTime_ = emitDebt_ = 0;
}

void ParticleSystem::OnEnable() { list_.Add(this, listIndex_); }
void ParticleSystem::OnDisable() { list_.Remove(listIndex_); }

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Play() {
  // A system that has finished emitting still counts as playing while particles fly, so Play does
  // nothing until the last one dies or Stop is called.
  if (playing_) return;
  if (!seeded_) Seed();
  playing_ = emitting_ = true;
  cycleTime_ = 0;
  emitDebt_ = 0;
  if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Stop() { playing_ = emitting_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  if (!seeded_) Seed();
  const Transform* t = transform();
  Vector3 origin = t ? t->position() : Vector3::zero();
  Quaternion rot = t ? t->rotation() : Quaternion::identity();
  // At maxParticles the rest of the request is dropped, not postponed. Each particle takes six
  // draws in a fixed order; changing that order changes what a given seed replays.
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
    Particle p;
    // A direction inside the cone about forward, and a start point on the disc.
    float spin = RandomRange(0, 2 * Mathf::PI);
    float tilt = RandomRange(0, shapeAngle) * Mathf::Deg2Rad;
    Vector3 dir{std::sin(tilt) * std::cos(spin), std::sin(tilt) * std::sin(spin), std::cos(tilt)};
    // The square root spreads points evenly over the disc's area: a draw of 0.25 lands at half the
    // radius. Sharing spin with dir makes particles fly outwards from where they start.
    float rr = shapeRadius * std::sqrt(RandomRange(0, 1));
    Vector3 offset{rr * std::cos(spin), rr * std::sin(spin), 0};
    float speed = RandomRange(startSpeed.x, startSpeed.y);
    if (simulateInWorldSpace) {
      p.position = origin + rot * offset;
      p.velocity = rot * dir * speed;
    } else {
      p.position = offset;
      p.velocity = dir * speed;
    }
    // The floor keeps age / lifetime in Simulate from dividing by zero.
    p.lifetime = std::max(1e-3f, RandomRange(startLifetime.x, startLifetime.y));
    p.size = RandomRange(startSize.x, startSize.y);
    p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  // Age and move what is in flight; the dead are swapped out.
  Vector3 gravity{0, -9.81f * gravityModifier, 0};
  // Gravity pulls down in the world, also on particles kept in local space.
  if (!simulateInWorldSpace && transform()) gravity = transform()->InverseTransformDirection(gravity);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      p = particles_.back();
      particles_.pop_back();
      // No ++i here: the particle swapped into this slot still needs its own step.
      continue;
    }
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    p.color = Color::Lerp(startColor, endColor, p.age / p.lifetime);
    ++i;
  }
  if (!emitting_) {
    if (particles_.empty()) playing_ = false;
    return;
  }
  cycleTime_ += dt;
  if (cycleTime_ >= duration) {
    if (looping) {
      // Keeps the overshoot so cycles don't drift: 5.02 s into a 5 s cycle restarts at 0.02.
      cycleTime_ = std::fmod(cycleTime_, std::max(duration, 1e-3f));
      if (burstCount > 0) Emit(burstCount);
    } else {
      emitting_ = false;
      if (particles_.empty()) playing_ = false;
      return;
    }
  }
  // Carries the fraction of a particle over between steps. At 10 per second and 0.016 s steps the
  // debt grows by 0.16, so the seventh step reaches 1.12, emits one and keeps 0.12.
  emitDebt_ += emissionRate * dt;
  int n = int(emitDebt_);
  emitDebt_ -= float(n);
  Emit(n);
}

}  // namespace velmora
