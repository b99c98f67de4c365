/*
 * Plays an animator controller as one state machine per layer, writing clip poses and delivering
 * clip events. Public calls go through Ready(), which sizes the parameter values, layer runs and
 * clip bindings to the current controller before they are indexed. Setters store parameter values,
 * and LateUpdate() later reads them: for each layer it takes at most one transition, advances the
 * state's time, applies the pose and then delivers the events crossed. Event handlers can call
 * back into the animator, so resetSerial_ and enterSerial_ record resets and state changes for the
 * step in progress to notice.
 */
#include "engine/anim/Animator.h"

#include <string>

#include "engine/anim/ClipTimeline.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace velmora {

// Registers the settings; run state is left out because Build() and ResetRun() recreate it from
// the controller.
void Animator::Reflect(TypeBuilder<Animator>& t) {
  t.Field<&Animator::controller>("controller");
  t.Field<&Animator::updateMode>("updateMode");
  t.Field<&Animator::speed>("speed");
  t.Field<&Animator::keepAnimatorStateOnDisable>("keepAnimatorStateOnDisable");
}

// ---------------------------------------------------------------- run state

bool Animator::Fits(const AnimatorController& c) const {
  if (c.InstanceId() != runFor_ || values_.size() != c.parameters.size() || layers_.size() != c.layers.size())
    return false;
  size_t n = 0;
  for (size_t i = 0; i < c.layers.size(); ++i) {
    if (firstBinding_[i] != int(n)) return false;
    n += c.layers[i].states.size();
  }
  return n == bindings_.size();
}

// Returns null without a controller, and otherwise rebuilds the run state first if it no longer
// fits. A rebuild puts parameters and layers back to their defaults.
AnimatorController* Animator::Ready() {
  AnimatorController* c = controller.Get();
  if (!c) return nullptr;
  if (!Fits(*c)) Build(*c);
  return c;
}

// Lays the bindings of all layers out in one flat array, with firstBinding_ holding each layer's
// start. Layers of 3 and 2 states give starts 0 and 3 and five bindings, so state 1 of layer 1
// uses slot 4. The bindings start empty and are bound on first use.
void Animator::Build(const AnimatorController& c) {
  runFor_ = c.InstanceId();
  firstBinding_.clear();
  size_t n = 0;
  for (const AnimatorControllerLayer& l : c.layers) {
    firstBinding_.push_back(int(n));
    n += l.states.size();
  }
  bindings_.clear();
  bindings_.resize(n);
  ResetRun(c);
}

// Restores default parameter values and starts each layer at time 0 of its default state, leaving
// the bindings alone.
void Animator::ResetRun(const AnimatorController& c) {
  values_.resize(c.parameters.size());
  for (size_t i = 0; i < c.parameters.size(); ++i) {
    const AnimatorControllerParameter& p = c.parameters[i];
    values_[i] = {p.defaultFloat, p.defaultInt, p.defaultBool};
  }
  layers_.resize(c.layers.size());
  for (size_t i = 0; i < c.layers.size(); ++i) {
    const AnimatorControllerLayer& l = c.layers[i];
    // An out-of-range default falls back to state 0. A layer with no states gets 0 too, so its
    // states must be checked for emptiness before this index is used.
    const int def = l.defaultState >= 0 && size_t(l.defaultState) < l.states.size() ? l.defaultState : 0;
    layers_[i] = {def, 0.0, true};
  }
  // Both counters move so that a StepLayer() in the middle of delivering events sees that its run
  // was replaced.
  ++resetSerial_;
  ++enterSerial_;
}

void Animator::OnEnable() {
  AnimatorController* c = controller.Get();
  if (!c) return;
  // Asked before Ready(), because a rebuild already resets the run and a second reset would be
  // redundant. keepAnimatorStateOnDisable therefore preserves state only while the controller
  // still fits.
  const bool built = Fits(*c);
  Ready();
  if (built && !keepAnimatorStateOnDisable) ResetRun(*c);
}

// ---------------------------------------------------------------- parameters

int Animator::ParameterIndex(std::string_view n, AnimatorControllerParameterType type, bool triggerAlsoCounts) {
  AnimatorController* c = Ready();
  if (!c) return -1;
  const int i = c->FindParameter(n);
  if (i < 0) {
    LogWarningOnce("animator of \"" + name() + "\": controller \"" + c->name() + "\" has no parameter \"" +
                   std::string(n) + "\"");
    return -1;
  }
  const AnimatorControllerParameterType t = c->parameters[size_t(i)].type;
  if (t != type && !(triggerAlsoCounts && t == AnimatorControllerParameterType::Trigger)) {
    LogWarningOnce("animator of \"" + name() + "\": parameter \"" + std::string(n) + "\" of controller \"" +
                   c->name() + "\" is of another type");
    return -1;
  }
  return i;
}

// The trigger stays set until a transition that tests it is taken, ResetTrigger() is called or the
// run is reset.
void Animator::SetTrigger(std::string_view n) {
  int i = ParameterIndex(n, AnimatorControllerParameterType::Trigger, false);
  if (i >= 0) values_[size_t(i)].b = true;
}

void Animator::ResetTrigger(std::string_view n) {
  int i = ParameterIndex(n, AnimatorControllerParameterType::Trigger, false);
  if (i >= 0) values_[size_t(i)].b = false;
}

void Animator::SetBool(std::string_view n, bool v) {
  int i = ParameterIndex(n, AnimatorControllerParameterType::Bool, false);
  if (i >= 0) values_[size_t(i)].b = v;
}

void Animator::SetInteger(std::string_view n, int v) {
  int i = ParameterIndex(n, AnimatorControllerParameterType::Int, false);
  if (i >= 0) values_[size_t(i)].i = v;
}

void Animator::SetFloat(std::string_view n, float v) {
  int i = ParameterIndex(n, AnimatorControllerParameterType::Float, false);
  if (i >= 0) values_[size_t(i)].f = v;
}

// Reads triggers as well as bools, whereas SetBool() refuses a trigger.
bool Animator::GetBool(std::string_view n) {
  int i = ParameterIndex(n, AnimatorControllerParameterType::Bool, true);
  return i >= 0 && values_[size_t(i)].b;
}

int Animator::GetInteger(std::string_view n) {
  int i = ParameterIndex(n, AnimatorControllerParameterType::Int, false);
  return i >= 0 ? values_[size_t(i)].i : 0;
}

float Animator::GetFloat(std::string_view n) {
  int i = ParameterIndex(n, AnimatorControllerParameterType::Float, false);
  return i >= 0 ? values_[size_t(i)].f : 0.0f;
}

// ---------------------------------------------------------------- states

double Animator::NormalizedTime(const AnimatorController& c, int layer) const {
  const LayerRun& run = layers_[size_t(layer)];
  const float len = AnimatorController::StateLength(c.layers[size_t(layer)].states[size_t(run.state)]);
  // A state of no length is always at its end.
  return len > 0 ? run.time / len : 1.0;
}

// Returns a default-constructed info when there is no controller, the layer is out of range or it
// has no states. The speed is the state's own, without the animator's speed multiplied in.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
  AnimatorController* c = Ready();
  if (!c || layer < 0 || size_t(layer) >= c->layers.size() || c->layers[size_t(layer)].states.empty()) return {};
  const AnimatorControllerLayer& l = c->layers[size_t(layer)];
  const AnimatorState& s = l.states[size_t(layers_[size_t(layer)].state)];
  AnimatorStateInfo info;
  info.name = s.name;
  info.layerName = l.name;
  info.normalizedTime = float(NormalizedTime(*c, layer));
  info.length = AnimatorController::StateLength(s);
  info.speed = s.speed;
  info.loop = s.loop;
  return info;
}

int Animator::layerCount() {
  AnimatorController* c = Ready();
  return c ? int(c->layers.size()) : 0;
}

// Changes the state at once, but the pose follows in the next LateUpdate(). Playing the current
// state restarts it at the given time.
bool Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  AnimatorController* c = Ready();
  if (!c) return false;
  const int s = c->FindState(layer, stateName);
  if (s < 0) {
    LogWarningOnce("animator of \"" + name() + "\": no state \"" + std::string(stateName) + "\" on layer " +
                   std::to_string(layer));
    return false;
  }
  Enter(*c, layer, s, normalizedTime);
  return true;
}

void Animator::Enter(const AnimatorController& c, int layer, int state, float normalizedTime) {
  LayerRun& run = layers_[size_t(layer)];
  run.state = state;
  // The start is a fraction of the state's length: 0.25 of a 2 second state starts at 0.5 seconds.
  run.time = double(normalizedTime) * AnimatorController::StateLength(c.layers[size_t(layer)].states[size_t(state)]);
  run.fromStart = true;
  ++enterSerial_;
}

// All conditions must hold, and an empty list holds. A parameter index outside values_ fails the
// transition, which also lets LateUpdate() index the parameters of a chosen transition without
// checking again.
bool Animator::ConditionsHold(const AnimatorController& c, const AnimatorStateTransition& t) const {
  for (const AnimatorCondition& k : t.conditions) {
    if (k.parameter < 0 || size_t(k.parameter) >= values_.size()) return false;
    const Value& v = values_[size_t(k.parameter)];
    bool ok = false;
    switch (c.parameters[size_t(k.parameter)].type) {
      case AnimatorControllerParameterType::Trigger:
      case AnimatorControllerParameterType::Bool:
        // Any mode other than IfNot tests for true.
        ok = k.mode == AnimatorConditionMode::IfNot ? !v.b : v.b;
        break;
      case AnimatorControllerParameterType::Int:
        switch (k.mode) {
          case AnimatorConditionMode::Greater: ok = float(v.i) > k.threshold; break;
          case AnimatorConditionMode::Less: ok = float(v.i) < k.threshold; break;
          case AnimatorConditionMode::Equals: ok = float(v.i) == k.threshold; break;
          case AnimatorConditionMode::NotEqual: ok = float(v.i) != k.threshold; break;
          default: ok = false; break;
        }
        break;
      case AnimatorControllerParameterType::Float:
        // Floats support just the strict Greater and Less; any other mode fails, exact equality
        // included.
        ok = k.mode == AnimatorConditionMode::Greater ? v.f > k.threshold
             : k.mode == AnimatorConditionMode::Less  ? v.f < k.threshold
                                                      : false;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// Returns the first transition that is ready, in list order, with any-state transitions ahead of
// the current state's own. Null means the layer stays where it is.
const AnimatorStateTransition* Animator::PickTransition(const AnimatorController& c, int layer) const {
  const AnimatorControllerLayer& l = c.layers[size_t(layer)];
  const LayerRun& run = layers_[size_t(layer)];
  const double nt = NormalizedTime(c, layer);
  auto ready = [&](const AnimatorStateTransition& t) {
    if (t.destination < 0 || size_t(t.destination) >= l.states.size()) return false;
    // Exit time is compared with unwrapped time: with exitTime 0.9 a 2 second state is ready from
    // 1.8 seconds on, and stays ready in later loops.
    if (t.hasExitTime && nt < double(t.exitTime)) return false;
    return ConditionsHold(c, t);
  };
  for (const AnimatorStateTransition& t : l.anyStateTransitions) {
    if (!t.canTransitionToSelf && t.destination == run.state) continue;
    if (ready(t)) return &t;
  }
  for (const AnimatorStateTransition& t : l.states[size_t(run.state)].transitions)
    if (ready(t)) return &t;
  return nullptr;
}

// Binds lazily, and again when the state's clip has changed or bound targets have been lost. A
// state without a clip gets its slot back untouched.
ClipBinding& Animator::BindingFor(const AnimatorController& c, int layer, int state) {
  ClipBinding& b = bindings_[size_t(firstBinding_[size_t(layer)] + state)];
  if (const AnimationClip* clip = c.layers[size_t(layer)].states[size_t(state)].clip.Get())
    if (!b.IsBoundTo(*clip) || b.HasLostTargets()) b.Bind(*clip, transform());
  return b;
}

// ---------------------------------------------------------------- stepping

void Animator::LateUpdate() {
  AnimatorController* c = Ready();
  if (!c) return;
  float dt = 0;
  if (updateMode == AnimatorUpdateMode::UnscaledTime) {
    dt = Time::unscaledDeltaTime();
  } else {
    if (Time::timeScale() <= 0) return;  // paused: hold still, transitions included
    dt = Time::deltaTime();
  }
  if (dt <= 0) return;
  const double delta = double(dt) * double(speed);
  for (size_t i = 0; i < c->layers.size(); ++i) {
    const int layer = int(i);
    if (c->layers[i].states.empty()) continue;
    // Chosen before time advances, so exit times are judged by where the previous step ended. The
    // new state is then stepped by the full delta in this same update.
    if (const AnimatorStateTransition* t = PickTransition(*c, layer)) {
      // Clears just the triggers this transition tested. Values are shared between layers, so a
      // trigger used by layer 0 is already false when layer 1 picks.
      for (const AnimatorCondition& k : t->conditions)
        if (c->parameters[size_t(k.parameter)].type == AnimatorControllerParameterType::Trigger)
          values_[size_t(k.parameter)].b = false;
      Enter(*c, layer, t->destination, t->offset);
    }
    // False means a handler or the pose ended this run, so c and the remaining layers must not be
    // used further.
    if (!StepLayer(*c, layer, delta)) return;
  }
}

// Advances one layer, applies its pose and delivers its events. Returns false when the whole
// update must stop.
bool Animator::StepLayer(const AnimatorController& c, int layer, double delta) {
  LayerRun& run = layers_[size_t(layer)];
  const AnimatorState& st = c.layers[size_t(layer)].states[size_t(run.state)];
  const double d = delta * double(st.speed);
  const double from = run.time;
  double to = from + d;
  // A state that does not loop stops at 0 when played backwards. Its upper end is left open, so
  // normalized time can pass 1 and satisfy later exit times.
  if (!st.loop && to < 0) to = 0;
  const bool includeFrom = run.fromStart;
  // Stored before any handler runs, so a Play() from a handler is not overwritten by this step.
  run.time = to;
  run.fromStart = false;

  AnimationClip* clip = st.clip.Get();
  if (!clip) return true;
  // The state's loop flag decides the wrapping; the clip's own wrapMode is not consulted.
  const WrapMode wrap = st.loop ? WrapMode::Loop : WrapMode::ClampForever;
  const float length = clip->length();
  BindingFor(c, layer, run.state).Apply(*clip, timeline::LocalTime(to, length, wrap));
  // Applying the pose can leave this animator inactive or disabled, and then no events are
  // delivered.
  if (!isActiveAndEnabled()) return false;
  // Standing still or playing backwards moves the pose but fires no events.
  if (d <= 0) return true;

  // Taken before delivery so each handler's effects can be compared with the state beforehand.
  // self is tested first, so members are not read once it has become null.
  Ref<Animator> self = this;
  const uint32_t reset = resetSerial_;
  const uint32_t entered = enterSerial_;
  const uint64_t runFor = runFor_;
  bool stillRunning = true;
  timeline::ForEachEventCrossed(clip->events(), length, wrap, from, to, includeFrom, [&](const AnimationEvent& e) {
    events_.Deliver(gameObject(), e);
    if (!self || !isActiveAndEnabled() || resetSerial_ != reset || runFor_ != runFor || !controller ||
        controller->InstanceId() != runFor) {
      stillRunning = false;
      return false;
    }
    // Stops this layer's remaining events but leaves stillRunning true, so the following layers
    // are still stepped.
    return enterSerial_ == entered;  // a handler moved the layer to another state
  });
  return stillRunning;
}

}  // namespace velmora
