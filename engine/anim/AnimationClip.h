// A clip: a name, a length in seconds, keyframed tracks on named objects
// below the animated one, and events that call a method by name at a time.
//
// Clips are assets (AnimationLibrary loads them from content; code may
// build them too). They live for the whole run and are shared by every
// player, so a clip holds no playback state. Keys of each channel and the
// events are kept sorted by time; AddEvent keeps the order, and code that
// fills the track vectors directly must add keys in time order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Keyframes.h"
#include "engine/anim/WrapMode.h"
#include "engine/core/MessageArg.h"
#include "engine/core/Object.h"

namespace velmora {

// When playback reaches `time`, `functionName` is called with `argument` on
// every component of the animated object that has a method of that name.
struct AnimationEvent {
  float time = 0;
  std::string functionName;
  MessageArg argument;
};

class AnimationClip final : public Object {
 public:
  AnimationClip(std::string name, float lengthSeconds) : name_(std::move(name)), length_(lengthSeconds) {}

  const std::string& name() const { return name_; }
  float length() const { return length_; }

  // How a player of this clip wraps unless told otherwise.
  WrapMode wrapMode = WrapMode::Once;
  std::vector<TransformTrack> tracks;
  std::vector<PropertyTrack> properties;

  const std::vector<AnimationEvent>& events() const { return events_; }
  // Inserts after any event of the same time, so events at one moment fire
  // in the order they were added.
  void AddEvent(AnimationEvent e);

 private:
  std::string name_;
  float length_;
  std::vector<AnimationEvent> events_;
};

}  // namespace velmora
