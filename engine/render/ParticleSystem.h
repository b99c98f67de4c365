// Small effects made of many short-lived points: sparks, dust, coin
// glitter. Simulated on the CPU in Update (with or without a window), drawn
// as camera-facing soft dots.
//
// Each system draws its randomness from its own generator, seeded once
// from the game's generator when it wakes (or from randomSeed): a run
// replays the same particles, and how many particles fly never shifts the
// random numbers the game itself draws.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/EnabledList.h"

namespace velmora {

struct Particle {
  Vector3 position;
  Vector3 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 1;
  Color color = Color::white();
};

class ParticleSystem final : public Component {
 public:
  bool playOnAwake = true;
  bool looping = true;
  float duration = 5;           // seconds of emission per cycle
  float emissionRate = 10;      // particles per second while emitting
  int burstCount = 0;           // emitted at once when playing starts (and each cycle)
  Vector2 startLifetime{1, 1};  // seconds, drawn between x and y
  Vector2 startSpeed{5, 5};
  Vector2 startSize{0.2f, 0.2f};
  Color startColor = Color::white();
  Color endColor{1, 1, 1, 0};  // colour at the end of life, blended from startColor
  float gravityModifier = 0;   // times 9.81 downwards
  float shapeAngle = 25;       // cone about the object's forward axis, degrees
  float shapeRadius = 0;       // emission disc radius
  int maxParticles = 500;
  bool simulateInWorldSpace = true;
  int randomSeed = 0;  // 0: seeded from the game's generator

  static void Reflect(TypeBuilder<ParticleSystem>& t);

  void Awake() override;
  void OnEnable() override;
  void ResetForReuse() override;
  void OnDisable() override;
  void Update() override;

  void Play();
  // Stops emitting; the particles in flight live out their lives.
  void Stop();
  // Removes every particle in flight.
  void Clear();
  // From Play until Stop, or until a system that does not loop has
  // finished emitting and its last particle has died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  // Playing or still has particles in flight.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  void Emit(int count);
  // Advances the simulation by dt seconds (Update does it with the frame time).
  void Simulate(float dt);

  // Positions are in world space when simulateInWorldSpace, else local.
  const std::vector<Particle>& particles() const { return particles_; }
  int particleCount() const { return int(particles_.size()); }

  static const std::vector<ParticleSystem*>& allSystems() { return list_.items(); }

 private:
  float RandomRange(float a, float b);
  void Seed();

  std::vector<Particle> particles_;
  uint64_t rngState_ = 0;
  bool seeded_ = false;
  bool playing_ = false;
  bool emitting_ = false;
  float cycleTime_ = 0;
  float emitDebt_ = 0;
  static inline EnabledList<ParticleSystem> list_;
  int32_t listIndex_ = -1;
};

}  // namespace velmora
