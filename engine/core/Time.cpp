/*
 * Holds the clock's shared values and their defaults; ResetForTests repeats the initialisers, so
 * both must change together.
 */
#include "engine/core/Time.h"

namespace velmora {

// Double, because a float past 131072 seconds can only step by 1/64.
double Time::time_ = 0;
double Time::unscaledTime_ = 0;
double Time::fixedTime_ = 0;
float Time::deltaTime_ = 0;
float Time::unscaledDeltaTime_ = 0;
float Time::fixedDeltaTime_ = 0.02f;
float Time::timeScale_ = 1;
float Time::maximumDeltaTime_ = 1.0f / 3.0f;
int64_t Time::frameCount_ = 0;
bool Time::inFixedStep_ = false;

void Time::ResetForTests() {
  time_ = unscaledTime_ = fixedTime_ = 0;
  deltaTime_ = unscaledDeltaTime_ = 0;
  fixedDeltaTime_ = 0.02f;
  timeScale_ = 1;
  maximumDeltaTime_ = 1.0f / 3.0f;
  frameCount_ = 0;
  inFixedStep_ = false;
}

}  // namespace velmora
