// The clip player: plays one named clip at a time on its object and the
// objects below it.
//
// Each clip of `clips` (and the default `clip`) has an AnimationState under
// the clip's name. Play(name) starts that state and stops the one that was
// playing, which rewinds; a state that is already playing goes on from its
// time. Playback follows game time: it advances in LateUpdate, after every
// Update, delayed call and routine of the frame, so what an Update sets
// (speed, time, Play) shows in the same frame and what it reads
// (isPlaying) is the state the last frame left. A time scale of 0 holds
// the pose. Events of the clip call methods by name on this object.
//
// A clip that is missing, or a path of a track that names no object, is
// skipped: nothing is played or moved, and nothing fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationState.h"
#include "engine/anim/EventDelivery.h"
#include "engine/core/Component.h"

namespace velmora {

class Animation final : public Component {
 public:
  Ref<AnimationClip> clip;  // the default clip
  std::vector<Ref<AnimationClip>> clips;
  bool playAutomatically = true;  // plays the default clip whenever the component is switched on

  static void Reflect(TypeBuilder<Animation>& t);

  // Plays the default clip.
  bool Play();
  // False (and nothing changes) when there is no playable state of that name.
  bool Play(std::string_view name);
  void Stop();
  void Stop(std::string_view name);
  bool IsPlaying(std::string_view name) const;
  bool isPlaying() const;

  // The state of a clip by its name; null when there is none.
  AnimationState* operator[](std::string_view name) { return GetState(name); }
  AnimationState* GetState(std::string_view name);
  // Adds a clip under a name of its own (replacing a state of that name).
  void AddClip(Ref<AnimationClip> newClip, std::string name);
  // The state of that clip under its own name, made when there is none.
  AnimationState* StateFor(const Ref<AnimationClip>& clip);
  int GetClipCount();

  // Finds the animated objects again (after the hierarchy below changed).
  void Rebind();
  // Writes the pose of the playing clip at its current time, now.
  void Sample();

  void OnEnable() override;
  void LateUpdate() override;

 private:
  void EnsureStates();
  AnimationState* Find(std::string_view name) const;
  void Bind(AnimationState& s);
  void StopState(AnimationState& s);
  void Step(AnimationState& s, float delta);

  std::vector<std::unique_ptr<AnimationState>> states_;
  size_t seenClips_ = SIZE_MAX;  // clips.size() when the states were last brought up to date
  uint64_t seenDefault_ = 0;
  AnimationState* current_ = nullptr;
  uint32_t playSerial_ = 0;  // bumped by Play and Stop, so an event handler that changes the clip ends the step
  EventDelivery events_;
};

}  // namespace velmora
