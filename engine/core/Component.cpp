/*
 * Carries out the parts of a component that need the engine: switching it on and off, timed calls,
 * routines and calls by name. The component keeps its flags and type, while timers and routines
 * are handed to Engine. Names are looked up in the registered type at the moment of the call, so a
 * component without a type has no method to find.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

Component::~Component() {
  if (memberOf_) Engine::ForgetMember(this);
  if (enabledIn_) Engine::LeaveEnabled(this);
}


const std::string& Component::name() const {
  static const std::string none;
  return gameObject_ ? gameObject_->name() : none;
}

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // On a template, or an object that is not active, only the flag is stored and neither Awake,
  // OnEnable nor OnDisable is sent from here.
  if (!gameObject_ || gameObject_->isTemplate() || !gameObject_->activeInHierarchy()) return;
  if (value) {
    Engine::AwakeAndEnable(this);
  } else {
    Engine::DisableComponent(this);
  }
}

static const MethodInfo* FindOrWarn(const Component* c, std::string_view method) {
  const MethodInfo* m = c->type() ? c->type()->FindMethod(method) : nullptr;
  if (!m)
    LogWarningOnce("no method \"" + std::string(method) + "\" on " +
                   (c->type() ? c->type()->name : std::string("an unregistered component")));
  return m;
}

void Component::Invoke(std::string_view method, float delaySeconds) {
  if (const MethodInfo* m = FindOrWarn(this, method)) Engine::AddInvoke(this, m, delaySeconds, -1);
}

void Component::InvokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds) {
  // A negative repeat is raised to 0, because Invoke passes -1 for a call without one and the two
  // must not be confused.
  if (const MethodInfo* m = FindOrWarn(this, method))
    Engine::AddInvoke(this, m, delaySeconds, repeatSeconds < 0 ? 0 : repeatSeconds);
}

void Component::CancelInvoke() { Engine::CancelInvokes(this, {}, true); }
void Component::CancelInvoke(std::string_view method) { Engine::CancelInvokes(this, method, false); }
bool Component::IsInvoking(std::string_view method) const { return Engine::HasInvoke(this, method, false); }
bool Component::IsInvoking() const { return Engine::HasInvoke(this, {}, true); }

RoutineId Component::StartCoroutine(Routine routine) { return Engine::StartRoutine(this, std::move(routine)); }
void Component::StopCoroutine(RoutineId id) { Engine::StopRoutine(id); }
void Component::StopAllCoroutines() { Engine::StopRoutinesOf(this); }

void Component::SendMessage(std::string_view method, const MessageArg& arg) const {
  if (gameObject_) gameObject_->SendMessage(method, arg);
}

bool Component::CallMethod(std::string_view method, const MessageArg& arg) {
  const MethodInfo* m = type_ ? type_->FindMethod(method) : nullptr;
  if (!m) return false;
  m->call(this, arg);
  return true;
}

}  // namespace velmora
