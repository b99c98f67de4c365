// A piece of behaviour attached to a scene object.
//
// The lifecycle follows the conventional component engine the game is
// written against: Awake once when the object is first active, OnEnable and
// OnDisable as it is switched on and off, Start before the first Update,
// then Update / FixedUpdate / LateUpdate each frame, OnDestroy at the end.
// Which of the per-frame callbacks a class overrides is found when the class
// is registered, so the engine only walks the components that have one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/MessageArg.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace velmora {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

// Bits of the callbacks a component class overrides.
enum CallbackBits : uint32_t {
  kHasUpdate = 1u << 0,
  kHasFixedUpdate = 1u << 1,
  kHasLateUpdate = 1u << 2,
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const TypeInfo* type() const { return type_; }
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Lifecycle, called by the engine.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // A kept copy is made new again (CopyPool): put back what a new component
  // has and registered fields do not carry. Awake and Start run again after.
  virtual void ResetForReuse() {}

  // Physics callbacks, called in the fixed step.
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}

  // Delayed calls by method name, on game time. They go on while the
  // component is disabled and stop when it is destroyed.
  void Invoke(std::string_view method, float delaySeconds);
  void InvokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking(std::string_view method) const;
  bool IsInvoking() const;

  // Resumable routines. They stop when the owning object is switched off or
  // destroyed.
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  // Calls the method of that name on every component of this object that has one.
  void SendMessage(std::string_view method, const MessageArg& arg = {}) const;

  // Calls a method registered under that name on this component; false when
  // the class has no such method.
  bool CallMethod(std::string_view method, const MessageArg& arg = {});

 private:
  friend class GameObject;
  friend class Engine;
  friend class ContentLoader;
  friend class CopyPool;
  GameObject* gameObject_ = nullptr;
  const TypeInfo* type_ = nullptr;
  uint32_t callbacks_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable sent and not yet matched by OnDisable
  uint32_t memberOf_ = 0;       // the Engine::WatchMembers lists that hold it, one bit each
  uint32_t enabledIn_ = 0;      // the Engine::WatchEnabled lists that hold it, one bit each
  int32_t updateIndex_ = -1;
  int32_t fixedIndex_ = -1;
  int32_t lateIndex_ = -1;
};

// Finds which per-frame callbacks T overrides: a member pointer to a
// callback that T does not declare has the type of Component's own.
template <class T>
constexpr uint32_t CallbackMaskOf() {
  uint32_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHasUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHasFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHasLateUpdate;
  return m;
}

}  // namespace velmora

#include "engine/core/GameObject.h"

namespace velmora {
// Asked of thousands of components a frame: inline.
inline bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !gameObject_->isTemplate();
}
inline Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
}  // namespace velmora

namespace velmora {
template <class T>
uint32_t CallbackMaskFor() {
  return CallbackMaskOf<T>();
}
}  // namespace velmora
