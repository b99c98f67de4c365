// The playback state of one clip in an Animation: its speed, time and wrap.
//
// `time` counts seconds of clip time since the clip started and is not
// wrapped: a looped clip's time goes past its length (normalizedTime then
// counts the loops). Setting `time` jumps: events at the new time fire on
// the next step. A clip played once stops when its time reaches the
// length, keeps its last pose and rewinds its time to 0.
#pragma once

#include <string>
#include <utility>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipBinding.h"
#include "engine/anim/WrapMode.h"

namespace velmora {

class AnimationState {
 public:
  AnimationState(Ref<AnimationClip> clip, std::string name)
      : wrapMode(clip ? clip->wrapMode : WrapMode::Once), clip_(clip), name_(std::move(name)) {}

  float speed = 1;
  float time = 0;
  WrapMode wrapMode;

  const std::string& name() const { return name_; }
  AnimationClip* clip() const { return clip_.Get(); }
  float length() const { return clip_ ? clip_->length() : 0.0f; }
  float normalizedTime() const {
    float l = length();
    return l > 0 ? time / l : 0.0f;
  }
  void SetNormalizedTime(float v) { time = v * length(); }
  bool isPlaying() const { return playing_; }

 private:
  friend class Animation;
  Ref<AnimationClip> clip_;
  std::string name_;
  ClipBinding binding_;
  bool playing_ = false;
  bool fromStart_ = true;  // the next step starts a pass: events at its first instant fire
  float lastTime_ = 0;     // time after the last step, to notice a time set from outside
};

}  // namespace velmora
