// The objects one player's clip drives, found once by path, and the pose
// of the clip at a time written onto them.
//
// Binding walks the hierarchy and allocates; applying does neither, so a
// frame of playback costs a few key look-ups per track. A path that names
// no object, or a component that is missing, leaves that track unbound and
// it is skipped. Targets are held by Ref, so one destroyed later reads as
// none and is skipped too (HasLostTargets tells the player to bind again).
#pragma once

#include <vector>

#include "engine/anim/AnimatedFields.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Object.h"

namespace velmora {

class Component;
class Transform;

class ClipBinding {
 public:
  void Bind(const AnimationClip& clip, Transform* root);
  bool IsBoundTo(const AnimationClip& clip) const { return clipId_ == clip.InstanceId(); }
  // A target that was found when bound has since been destroyed.
  bool HasLostTargets() const;

  // Writes the clip's pose at localTime. Values already in place are not
  // written again, so a held pose does not mark transforms as moved.
  // Show/hide keys are applied last: switching an object off may switch
  // off the player itself.
  void Apply(const AnimationClip& clip, float localTime) const;

 private:
  struct PropertyTarget {
    Ref<Component> component;
    AnimatedFields::Setter set = nullptr;
  };
  uint64_t clipId_ = 0;
  std::vector<Ref<Transform>> transforms_;  // one per transform track
  std::vector<PropertyTarget> properties_;  // one per property track
  bool anyBound_ = false;
};

}  // namespace velmora
