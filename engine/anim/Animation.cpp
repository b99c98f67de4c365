/*
 * Plays one clip at a time: it advances the state's time each frame, writes the pose through the
 * state's binding and then delivers the events passed. States are built lazily from the clip list
 * and found by name; current_ points at one of them, so code that stops or drops the current state
 * also clears or replaces that pointer. LateUpdate drives Step, which binds when needed and runs
 * events last. Play, Stop and AddClip bump playSerial_ when they take effect, and Step compares it
 * after each event.
 */
#include "engine/anim/Animation.h"

#include "engine/anim/ClipTimeline.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace velmora {

void Animation::Reflect(TypeBuilder<Animation>& t) {
  t.Field<&Animation::clip>("clip");
  t.Field<&Animation::clips>("clips");
  t.Field<&Animation::playAutomatically>("playAutomatically");
}

// States are made on first use rather than in Awake: other components may
// ask for a state in their own Awake, before this one has woken.
void Animation::EnsureStates() {
  const uint64_t def = clip ? clip->InstanceId() : 0;
  // Only the list's length and the default clip's id are compared, with 0 for no default.
  // seenClips_ starts at SIZE_MAX, so the first call gets through.
  if (seenClips_ == clips.size() && seenDefault_ == def) return;
  seenClips_ = clips.size();
  seenDefault_ = def;
  auto add = [&](const Ref<AnimationClip>& r) {
    AnimationClip* c = r.Get();
    if (!c || Find(c->name())) return;
    states_.push_back(std::make_unique<AnimationState>(r, c->name()));
  };
  // The default goes first and a name already taken is skipped, so a default that is also in clips
  // gets one state.
  add(clip);
  for (const Ref<AnimationClip>& r : clips) add(r);
}

// Does not build states, so IsPlaying and Stop by name see only those already made.
AnimationState* Animation::Find(std::string_view name) const {
  for (const auto& s : states_)
    if (s->name_ == name) return s.get();
  return nullptr;
}

AnimationState* Animation::GetState(std::string_view name) {
  EnsureStates();
  return Find(name);
}

void Animation::AddClip(Ref<AnimationClip> newClip, std::string name) {
  if (!newClip) return;
  EnsureStates();
  for (auto it = states_.begin(); it != states_.end(); ++it)
    if ((*it)->name_ == name) {
      // current_ would dangle after the erase. Pointers that callers hold to the replaced state
      // end here too.
      if (current_ == it->get()) current_ = nullptr;
      states_.erase(it);
      break;
    }
  states_.push_back(std::make_unique<AnimationState>(newClip, std::move(name)));
  ++playSerial_;
}

// Matches by name alone, so a state already under the clip's name is returned even if it was added
// for another clip.
AnimationState* Animation::StateFor(const Ref<AnimationClip>& c) {
  AnimationClip* clipNow = c.Get();
  if (!clipNow) return nullptr;
  if (AnimationState* s = GetState(clipNow->name())) return s;
  AddClip(c, clipNow->name());
  return GetState(clipNow->name());
}

int Animation::GetClipCount() {
  EnsureStates();
  return int(states_.size());
}

void Animation::Bind(AnimationState& s) {
  if (AnimationClip* c = s.clip()) s.binding_.Bind(*c, transform());
}

void Animation::Rebind() {
  seenClips_ = SIZE_MAX;
  EnsureStates();
  for (auto& s : states_) Bind(*s);
}

bool Animation::Play() { return clip ? Play(clip->name()) : false; }

bool Animation::Play(std::string_view name) {
  EnsureStates();
  AnimationState* s = Find(name);
  if (!s || !s->clip()) {
    LogWarningOnce("animation \"" + std::string(name) + "\" on \"" + this->name() + "\" cannot be played: no such clip");
    return false;
  }
  if (current_ && current_ != s) StopState(*current_);
  if (!s->playing_) {
    s->playing_ = true;
    s->fromStart_ = true;
  }
  current_ = s;
  ++playSerial_;
  return true;
}

// Rewinds one state but leaves current_ and playSerial_ to the caller.
void Animation::StopState(AnimationState& s) {
  s.playing_ = false;
  s.time = 0;
  s.lastTime_ = 0;
  s.fromStart_ = true;
}

void Animation::Stop() {
  for (auto& s : states_) StopState(*s);
  current_ = nullptr;
  ++playSerial_;
}

void Animation::Stop(std::string_view name) {
  AnimationState* s = Find(name);
  if (!s) return;
  StopState(*s);
  if (current_ == s) current_ = nullptr;
  ++playSerial_;
}

bool Animation::IsPlaying(std::string_view name) const {
  const AnimationState* s = Find(name);
  return s && s->playing_;
}

bool Animation::isPlaying() const { return current_ && current_->playing_; }

void Animation::Sample() {
  if (!current_) return;
  AnimationClip* c = current_->clip();
  if (!c) return;
  if (!current_->binding_.IsBoundTo(*c) || current_->binding_.HasLostTargets()) Bind(*current_);
  current_->binding_.Apply(*c, timeline::LocalTime(current_->time, c->length(), current_->wrapMode));
}

void Animation::OnEnable() {
  if (playAutomatically && clip) Play();
}

void Animation::LateUpdate() {
  if (!current_) return;
  const float dt = Time::deltaTime();
  if (dt <= 0) return;
  Step(*current_, dt * current_->speed);
}

void Animation::Step(AnimationState& s, float delta) {
  AnimationClip* c = s.clip();
  if (!c) {
    // The clip asset went away: nothing left to play.
    StopState(s);
    current_ = nullptr;
    return;
  }
  if (!s.binding_.IsBoundTo(*c) || s.binding_.HasLostTargets()) Bind(s);
  // A time set from outside since the last step counts as a new start, so an event exactly at that
  // time is included.
  if (s.time != s.lastTime_) s.fromStart_ = true;

  const float length = c->length();
  const WrapMode wrap = s.wrapMode;
  const double from = s.time;
  const double to = from + double(delta);
  const bool includeFrom = s.fromStart_;
  bool ended = false;
  // With length 1, time 0.95 and delta 0.1, to is 1.05: the clip has ended and the pose is held at
  // 1. Playing backwards, it ends at 0.
  if (wrap == WrapMode::Once) ended = delta > 0 ? to >= length : to <= 0;
  const float at = ended ? (delta > 0 ? length : 0.0f) : timeline::LocalTime(to, length, wrap);

  // The state is brought up to date before any event runs, so a handler
  // sees the clip as ended and may play it (or another) again.
  if (ended) {
    StopState(s);
    current_ = nullptr;
  } else {
    // The time is stored unwrapped and LocalTime folds it for the pose. lastTime_ copies the
    // rounded float, so the comparison above is exact next step.
    s.time = float(to);
    s.lastTime_ = s.time;
    s.fromStart_ = false;
  }
  s.binding_.Apply(*c, at);

  if (delta <= 0 || !isActiveAndEnabled()) return;
  // A handler may destroy this component, so self is tested before any member is read.
  Ref<Animation> self = this;
  const uint32_t serial = playSerial_;
  timeline::ForEachEventCrossed(c->events(), length, wrap, from, to, includeFrom, [&](const AnimationEvent& e) {
    events_.Deliver(gameObject(), e);
    return self && playSerial_ == serial && isActiveAndEnabled();
  });
}

}  // namespace velmora
