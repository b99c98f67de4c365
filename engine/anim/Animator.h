// Plays an AnimatorController on its object: one state per layer, moved on
// by triggers and the other parameters, with clip events that call methods
// by name on this object.
//
// The animator steps in LateUpdate, after every Update, delayed call and
// routine of the frame, so a trigger set in an Update is taken in the same
// frame. Each step and layer: the transitions are checked (those from any
// state first, then the current state's, in order; at most one is taken),
// then the state's time moves on, its pose is written and the events it
// passed are called. Later layers write over earlier ones.
//
// updateMode Normal follows game time and holds still while the time
// scale is 0 (parameters set meanwhile wait); UnscaledTime follows real
// time and moves during the pause. A disabled animator holds still.
// Switching an animator on starts it fresh, at its layers' default states
// with every parameter at its default, unless keepAnimatorStateOnDisable
// is set; set triggers after switching it on.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/anim/ClipBinding.h"
#include "engine/anim/EventDelivery.h"
#include "engine/core/Component.h"

namespace velmora {

enum class AnimatorUpdateMode { Normal, UnscaledTime };
VELMORA_ENUM_NAMES(AnimatorUpdateMode, "Normal", "UnscaledTime");

class Animator final : public Component {
 public:
  Ref<AnimatorController> controller;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  float speed = 1;  // multiplies the speed of every state
  bool keepAnimatorStateOnDisable = false;

  static void Reflect(TypeBuilder<Animator>& t);

  // Parameters by name. A name the controller does not have, or one of
  // another type, is ignored (with a warning once).
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetBool(std::string_view name, bool value);
  void SetInteger(std::string_view name, int value);
  void SetFloat(std::string_view name, float value);
  bool GetBool(std::string_view name);  // also whether a trigger is set
  int GetInteger(std::string_view name);
  float GetFloat(std::string_view name);

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
  int layerCount();
  // Jumps to a state of a layer at a normalized time, as a transition would.
  // False when there is no such state.
  bool Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);

  void OnEnable() override;
  void LateUpdate() override;

 private:
  struct Value {
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct LayerRun {
    int state = 0;
    double time = 0;        // seconds of state time since the state was entered, unwrapped
    bool fromStart = true;  // the next step starts a pass: events at its first instant fire
  };

  // Builds the run state for the current controller when it changed;
  // returns the controller, or null when there is none.
  AnimatorController* Ready();
  bool Fits(const AnimatorController& c) const;
  void Build(const AnimatorController& c);
  void ResetRun(const AnimatorController& c);
  int ParameterIndex(std::string_view name, AnimatorControllerParameterType type, bool triggerAlsoCounts);
  bool ConditionsHold(const AnimatorController& c, const AnimatorStateTransition& t) const;
  const AnimatorStateTransition* PickTransition(const AnimatorController& c, int layer) const;
  void Enter(const AnimatorController& c, int layer, int state, float normalizedTime);
  // False when an event handler switched this animator off or changed its
  // controller: the step ends there.
  bool StepLayer(const AnimatorController& c, int layer, double delta);
  ClipBinding& BindingFor(const AnimatorController& c, int layer, int state);
  double NormalizedTime(const AnimatorController& c, int layer) const;

  uint64_t runFor_ = 0;  // instance id of the controller the run state was built for
  std::vector<Value> values_;
  std::vector<LayerRun> layers_;
  std::vector<int> firstBinding_;     // per layer, index of its first state in bindings_
  std::vector<ClipBinding> bindings_;  // one per state of every layer
  uint32_t resetSerial_ = 0;  // bumped when the run state is rebuilt or reset
  uint32_t enterSerial_ = 0;  // bumped whenever a layer enters a state
  EventDelivery events_;
};

}  // namespace velmora
