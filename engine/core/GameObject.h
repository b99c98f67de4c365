// A scene object: a name, an active flag, a layer, a transform and the
// components attached to it.
//
// Objects are either live (in a scene, receiving the lifecycle) or
// templates (loaded from content, never updated, only copied). A template
// and every object under it stay templates; copies of them are live.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/FieldTraits.h"
#include "engine/core/Math.h"
#include "engine/core/MessageArg.h"
#include "engine/core/Object.h"

namespace velmora {

class Component;
class Transform;
struct TypeInfo;

class GameObject final : public Object {
 public:
  // A new live, active object at the root of the current scene.
  static GameObject* Create(std::string name);
  // A new template object (content only; no lifecycle).
  static GameObject* CreateTemplate(std::string name);

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  Transform* transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);

  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  bool isTemplate() const { return isTemplate_; }
  // 0 for templates, kPersistentScene for objects kept across scene changes.
  int sceneHandle() const;
  static constexpr int kPersistentScene = 1;

  template <class T>
  T* AddComponent();
  Component* AddComponent(const TypeInfo& type);

  template <class T>
  T* GetComponent() const;
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<Component*>& components() const { return components_; }
  // Room for `n` components, for objects that get one added in play.
  void ReserveComponents(size_t n) { components_.reserve(n); }
  // Children as objects, in order (the same as transform()->GetChild(i)).
  int childCount() const;
  GameObject* childObject(int index) const;
  GameObject* parentObject() const;

  // Calls the method of that name on every component of this object that has one.
  void SendMessage(std::string_view method, const MessageArg& arg = {}) const;
  // Same, on this object and every descendant.
  void BroadcastMessage(std::string_view method, const MessageArg& arg = {}) const;

  // Engine-internal: building objects before they enter the world.
  // A copy of the tree that is not yet placed anywhere and receives no
  // lifecycle until it is activated; references inside it point at the copies.
  static GameObject* CloneDetached(const GameObject* original, bool asTemplate);
  void SetActiveSelfUnplaced(bool v) { activeSelf_ = v; }
  void SetTemplateUnplaced(bool v);
  // Puts an unplaced root into the current scene, switched off.
  void PlaceInCurrentScene();

  // First active live object of that name, searching the roots of every
  // scene depth-first; a path with "/" is followed from a root.
  static GameObject* Find(std::string_view name);
  // Objects that exist now, live and templates.
  static size_t Count() { return count_; }

 private:
  friend class Engine;
  friend class Transform;
  friend class ContentLoader;
  friend class Component;
  friend class CopyPool;
  friend GameObject* Instantiate(const GameObject*, Transform*, bool);
  friend GameObject* Instantiate(const GameObject*, Vector3, Quaternion, Transform*);
  friend void DontDestroyOnLoad(GameObject*);
  using ClonePairs = std::vector<std::pair<const Component*, Component*>>;
  static GameObject* CloneTree(const GameObject* src, CloneMap& map, ClonePairs& pairs, bool asTemplate);
  GameObject(std::string name, bool isTemplate);
  ~GameObject() override;
  void Attach(Component* c, const TypeInfo* type, uint32_t callbacks);
  // False when no component here is a T. Remembered per class asked about
  // (for the first kRememberedQueries classes), so that looking for what an
  // object does not have, as layouts and physics do all the time, touches
  // none of its components. Forgotten whenever the list of components changes.
  template <class T>
  bool MayHave() const;
  void ComponentsChanged() {
    lookupKnown_[0] = lookupKnown_[1] = lookupFound_[0] = lookupFound_[1] = 0;
    lastFoundQuery_ = -1;
    lastFound_ = nullptr;
  }
  static constexpr unsigned kRememberedQueries = 128;

  std::string name_;
  Transform* transform_ = nullptr;
  std::vector<Component*> components_;
  // Bit q: whether the answer for the class of cast query q is known, and
  // whether it was "there is one".
  mutable uint64_t lookupKnown_[2] = {0, 0};
  mutable uint64_t lookupFound_[2] = {0, 0};
  // The last component GetComponent found, as the class it was asked for
  // (cast query lastFoundQuery_): objects are mostly asked for the same one.
  mutable int lastFoundQuery_ = -1;
  mutable void* lastFound_ = nullptr;
  int layer_ = 0;
  int scene_ = 0;  // only meaningful on roots
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool isTemplate_ = false;
  static inline size_t count_ = 0;
};

// Deep copy of an object tree, named "Name(Clone)", live and active as the
// original is. References inside the copied tree are pointed at the copies.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                        bool instantiateInWorldSpace = false);
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
// Copies the component's object and returns the matching component of the copy.
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr);

// Destroys an object (with its children) or a component at the end of the
// frame, or after a delay of game time.
void Destroy(Object* object, float delaySeconds = 0);
void DestroyImmediate(Object* object);
// Keeps a root object (and its children) alive across scene changes.
void DontDestroyOnLoad(GameObject* object);

}  // namespace velmora

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

// The component as a T, or null: by its registered type, which remembers
// the answer of the first runtime check for each class asked about.
template <class T>
T* ComponentCast(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else {
    const TypeInfo* type = c->type();
    if (!type) return dynamic_cast<T*>(c);  // a class that was never registered
    int query = CastQueryOf<T>();
    int32_t offset = type->CachedCast(query);
    if (offset == TypeInfo::kCastUnknown) {
      T* t = dynamic_cast<T*>(c);
      offset = type->StoreCast(query, t ? int32_t(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c))
                                        : TypeInfo::kCastNone);
    }
    return offset == TypeInfo::kCastNone ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
  }
}

template <class T>
bool GameObject::MayHave() const {
  if constexpr (std::is_same_v<T, Component>) {
    return true;
  } else {
    const unsigned q = unsigned(CastQueryOf<T>());
    if (q >= kRememberedQueries) return true;
    const uint64_t bit = uint64_t(1) << (q & 63);
    const unsigned w = q >> 6;
    if (lookupKnown_[w] & bit) return (lookupFound_[w] & bit) != 0;
    bool found = false;
    for (Component* c : components_)
      if (ComponentCast<T>(c)) {
        found = true;
        break;
      }
    lookupKnown_[w] |= bit;
    if (found) lookupFound_[w] |= bit;
    return found;
  }
}

template <class T>
T* GameObject::GetComponent() const {
  if constexpr (std::is_same_v<T, Component>) {
    return components_.empty() ? nullptr : components_.front();
  } else {
    const int q = CastQueryOf<T>();
    if (q == lastFoundQuery_) return static_cast<T*>(lastFound_);
    if (!MayHave<T>()) return nullptr;
    for (Component* c : components_)
      if (T* t = ComponentCast<T>(c)) {
        lastFoundQuery_ = q;
        lastFound_ = t;
        return t;
      }
    return nullptr;
  }
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
  if (!MayHave<T>()) return;
  for (Component* c : components_)
    if (T* t = ComponentCast<T>(c)) out.push_back(t);
}

template <class T>
T* GameObject::AddComponent() {
  T* c = new T();
  Attach(c, TypeRegistry::Of<T>(), CallbackMaskOf<T>());
  return c;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (int i = 0, n = childCount(); i < n; ++i) {
    GameObject* g = childObject(i);
    if (!includeInactive && !g->activeSelf_) continue;
    if (T* t = g->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeSelf_) return;
  GetComponents<T>(out);
  for (int i = 0, n = childCount(); i < n; ++i)
    childObject(i)->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* g = this; g; g = g->parentObject())
    if (T* c = g->GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* Instantiate(const T* component, Transform* parent) {
  if (!component) return nullptr;
  const GameObject* src = component->gameObject();
  // Find the index of the component among those of its type, so the copy's
  // match is the same one.
  int index = 0;
  for (Component* c : src->components()) {
    if (c == component) break;
    if (ComponentCast<T>(c)) ++index;
  }
  GameObject* copy = Instantiate(src, parent);
  for (Component* c : copy->components())
    if (T* t = ComponentCast<T>(c))
      if (index-- == 0) return t;
  return nullptr;
}

}  // namespace velmora

namespace velmora {
template <class T>
bool RefAssigner<T>::Assign(void* storage, GameObject* target, std::string& error) {
  auto& ref = *static_cast<Ref<T>*>(storage);
  if (!target) {
    ref = nullptr;
    return true;
  }
  if constexpr (std::is_same_v<T, GameObject>) {
    ref = target;
  } else {
    T* c = target->GetComponent<T>();
    if (!c) {
      const TypeInfo* t = TypeRegistry::Of<T>();
      error = "object \"" + target->name() + "\" has no " + (t ? t->name : std::string("such")) +
              " component";
      return false;
    }
    ref = c;
  }
  return true;
}
}  // namespace velmora
