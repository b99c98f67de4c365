// A state machine asset for Animators: parameters, and layers of states
// joined by transitions.
//
// Each layer plays one state at a time. A transition leaves a state (or any
// state) when all its conditions hold and, if it has an exit time, once the
// state's normalized time has reached it; it is taken at once, without a
// cross-fade. Parameters are triggers, bools, ints and floats; a trigger
// stays set until a transition that tests it is taken, or until it is
// reset. Controllers are shared by every Animator that uses them and hold
// no playback state.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Object.h"

namespace velmora {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };
VELMORA_ENUM_NAMES(AnimatorControllerParameterType, "Float", "Int", "Bool", "Trigger");

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
VELMORA_ENUM_NAMES(AnimatorConditionMode, "If", "IfNot", "Greater", "Less", "Equals", "NotEqual");

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Trigger;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

struct AnimatorCondition {
  int parameter = 0;  // index into the controller's parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorStateTransition {
  int destination = 0;  // index of a state of the same layer
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalized time of the state being left
  float offset = 0;    // normalized time the destination starts at
  // For transitions from any state: may it restart the state it goes to?
  bool canTransitionToSelf = true;
};

struct AnimatorState {
  std::string name;
  Ref<AnimationClip> clip;  // none: an empty state, which holds the pose
  float speed = 1;
  bool loop = false;
  std::vector<AnimatorStateTransition> transitions;
};

struct AnimatorControllerLayer {
  std::string name;
  int defaultState = 0;
  std::vector<AnimatorState> states;
  // Checked before the current state's own transitions.
  std::vector<AnimatorStateTransition> anyStateTransitions;
};

class AnimatorController final : public Object {
 public:
  explicit AnimatorController(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorControllerLayer> layers;

  // Index of the parameter, or -1.
  int FindParameter(std::string_view name) const;
  // Index of the state in the layer, or -1.
  int FindState(int layer, std::string_view name) const;

  // Length in seconds of a state's clip; an empty state counts as one
  // second, so that its normalized time (and an exit time on it) still runs.
  static float StateLength(const AnimatorState& s);

 private:
  std::string name_;
};

}  // namespace velmora
