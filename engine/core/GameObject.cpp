/*
 * Builds scene objects and copies them, finds them by name and passes messages to their
 * components, leaving the root lists and the waking of trees to Engine. A component wakes on being
 * attached only if its object is live and already active in the hierarchy, and copying relies on
 * this. Instantiate calls CloneDetached, where CloneTree builds a silent tree and pairs old
 * components with new; then fields are copied with references remapped, then active flags. Only
 * once the copy has a parent or a scene does SetActive wake it.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace velmora {

// The transform is wired in by hand, so it stands in the list ahead of whatever Attach appends
// later.
GameObject::GameObject(std::string name, bool isTemplate) : name_(std::move(name)), isTemplate_(isTemplate) {
  transform_ = new Transform();
  transform_->gameObject_ = this;
  transform_->type_ = TypeRegistry::Of<Transform>();
  components_.push_back(transform_);
  Engine::JoinMembers(transform_);
  ++count_;
}

// The transform is in components_ too, so the loop frees it and a separate delete would free it
// twice.
GameObject::~GameObject() {
  --count_;
  for (Component* c : components_) delete c;
}

GameObject* GameObject::Create(std::string name) {
  auto* g = new GameObject(std::move(name), false);
  g->scene_ = Engine::currentScene_;
  Engine::AddRoot(g);
  Engine::OwnComponentsShapeChanged(g);
  // Set directly, as there is only a transform so far; from here on Attach wakes each added
  // component at once.
  g->activeInHierarchy_ = true;
  return g;
}

GameObject* GameObject::CreateTemplate(std::string name) {
  auto* g = new GameObject(std::move(name), true);
  Engine::AddTemplateRoot(g);
  return g;
}

int GameObject::sceneHandle() const {
  if (isTemplate_) return 0;
  const GameObject* g = this;
  while (GameObject* p = g->parentObject()) g = p;
  return g->scene_;
}


// Only parentless templates belong in the template root list, so the list is brought in line while
// isTemplate_ still holds the old value. Passing the current value changes nothing but costs
// nothing either.
void GameObject::SetTemplateUnplaced(bool v) {
  if (isTemplate_ && !v && !parentObject()) Engine::RemoveTemplateRoot(this);
  if (!isTemplate_ && v && !parentObject()) Engine::AddTemplateRoot(this);
  isTemplate_ = v;
}

void GameObject::PlaceInCurrentScene() {
  if (isTemplate_) Engine::RemoveTemplateRoot(this);
  isTemplate_ = false;
  // Off, so that a later SetActive(true) is a real change and gets past its early return.
  activeSelf_ = false;
  scene_ = Engine::currentScene_;
  Engine::AddRoot(this);
  Engine::SubtreeShapeChanged(this);
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  // A template only records the flag; its copies take it over.
  if (isTemplate_) return;
  if (value) {
    Engine::ActivateTree(this);
  } else {
    Engine::DeactivateTree(this);
  }
}

void GameObject::Attach(Component* c, const TypeInfo* type, uint32_t callbacks) {
  c->gameObject_ = this;
  c->type_ = type;
  c->callbacks_ = callbacks;
  components_.push_back(c);
  // Must follow the change to the list: a remembered "no such component" may have just become
  // false.
  ComponentsChanged();
  Engine::JoinMembers(c);
  Engine::ComponentShapeChanged(c);
  // Last, so that Awake already finds the component in the list with its owner and type set.
  if (!isTemplate_ && activeInHierarchy_) Engine::AwakeAndEnable(c);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.create) return nullptr;
  Component* c = type.create();
  Attach(c, &type, type.callbacks);
  return c;
}

void GameObject::SendMessage(std::string_view method, const MessageArg& arg) const {
  // Copy: a handler may add or remove components.
  std::vector<Ref<Component>> comps(components_.begin(), components_.end());
  bool any = false;
  // Each reference is resolved just before its turn, so a component that no longer resolves is
  // skipped, and one added by a handler does not get this message.
  for (auto& r : comps) {
    Component* c = r.Get();
    if (!c || !c->type()) continue;
    if (const MethodInfo* m = c->type()->FindMethod(method)) {
      m->call(c, arg);
      any = true;
    }
  }
  if (!any) LogWarningOnce("message \"" + std::string(method) + "\" to \"" + name_ + "\" has no receiver");
}

void GameObject::BroadcastMessage(std::string_view method, const MessageArg& arg) const {
  std::vector<Ref<GameObject>> tree;
  std::function<void(const GameObject*)> collect = [&](const GameObject* g) {
    tree.emplace_back(const_cast<GameObject*>(g));
    for (int i = 0; i < g->childCount(); ++i) collect(g->childObject(i));
  };
  collect(this);
  for (auto& r : tree) {
    GameObject* g = r.Get();
    if (!g) continue;
    // Taken only when this object's turn comes, so components that earlier handlers added here are
    // reached too, while objects added to the tree meanwhile are not.
    std::vector<Ref<Component>> comps(g->components_.begin(), g->components_.end());
    for (auto& cr : comps)
      if (Component* c = cr.Get(); c && c->type())
        if (const MethodInfo* m = c->type()->FindMethod(method)) m->call(c, arg);
  }
}

static GameObject* FindInTree(GameObject* g, std::string_view name) {
  // An inactive object hides its whole subtree from the search.
  if (!g->activeInHierarchy()) return nullptr;
  if (g->name() == name) return g;
  for (int i = 0; i < g->childCount(); ++i)
    if (GameObject* f = FindInTree(g->childObject(i), name)) return f;
  return nullptr;
}

GameObject* GameObject::Find(std::string_view name) {
  size_t slash = name.find('/');
  for (GameObject* root : Engine::Roots()) {
    if (slash != std::string_view::npos) {
      // Only the first slash splits: "A/B/C" looks for a root "A" and hands "B/C" to its
      // transform. If that fails, a later root also named "A" still gets its chance.
      if (root->name() != name.substr(0, slash) || !root->activeInHierarchy()) continue;
      Transform* t = root->transform()->Find(name.substr(slash + 1));
      if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
      continue;
    }
    if (GameObject* f = FindInTree(root, name)) return f;
  }
  return nullptr;
}

// ---------------------------------------------------------------- copies

GameObject* GameObject::CloneTree(const GameObject* src, CloneMap& map, ClonePairs& pairs, bool asTemplate) {
  // A live copy skips Create, so it joins no root list and stays inactive in the hierarchy; that
  // is why AddComponent below wakes nothing.
  auto* g = asTemplate ? GameObject::CreateTemplate(src->name()) : new GameObject(src->name(), false);
  g->SetLayer(src->layer());
  map.Add(src, g);
  map.Add(src->transform(), g->transform());
  Transform* st = src->transform();
  Transform* dt = g->transform();
  dt->SetLocalPosition(st->localPosition());
  dt->SetLocalRotation(st->localRotation());
  dt->SetLocalScale(st->localScale());
  // Room for two more: game code adds components to copies at run time
  // (a mover on a pulled coin), and growing the list would allocate.
  g->components_.reserve(src->components().size() + 2);
  for (Component* c : src->components()) {
    // The constructor already made the copy's transform, whose pose is set above; it is not in
    // pairs, so the field pass leaves it alone.
    if (c == st) continue;
    const TypeInfo* type = c->type();
    if (!type || !type->create) {
      LogWarningOnce("a component without a registered type was left out of a copy of \"" +
                     src->name() + "\"");
      continue;
    }
    Component* copy = g->AddComponent(*type);  // no lifecycle: the copy is not active yet
    copy->SetEnabled(c->enabled());
    map.Add(c, copy);
    pairs.emplace_back(c, copy);
  }
  for (int i = 0; i < src->childCount(); ++i) {
    GameObject* child = CloneTree(src->childObject(i), map, pairs, asTemplate);
    child->transform()->SetParent(g->transform(), false);
  }
  return g;
}

Object* CloneMap::Remap(Object* original) const {
  if (!sorted_) {
    // By original, and among the same original by the order of adding: a
    // sort in place, which needs no buffer of its own.
    std::sort(pairs_.begin(), pairs_.end(), [](const Pair& a, const Pair& b) {
      return a.original != b.original ? a.original < b.original : a.order < b.order;
    });
    sorted_ = true;
  }
  // Finds the last entry for the key, so the latest added wins. With originals 10, 20, 20, looking
  // up 20 stops at the end and steps back to the second 20; looking up 25 steps back to the same
  // entry, finds no match and returns 25 itself. References leading out of the copied tree thus
  // stay as they are.
  auto it = std::upper_bound(pairs_.begin(), pairs_.end(), original,
                             [](const Object* key, const Pair& p) { return key < p.original; });
  return it != pairs_.begin() && std::prev(it)->original == original ? std::prev(it)->copy : original;
}

GameObject* GameObject::CloneDetached(const GameObject* original, bool asTemplate) {
  // The lists of the last copy are kept for the next, so that copies made in
  // play do not allocate them; a copy begun while another is being built
  // gets lists of its own.
  thread_local CloneMap keptMap;
  thread_local ClonePairs keptPairs;
  thread_local bool keptFree = true;
  CloneMap ownMap;
  ClonePairs ownPairs;
  const bool useKept = keptFree;
  keptFree = false;
  CloneMap& map = useKept ? keptMap : ownMap;
  ClonePairs& pairs = useKept ? keptPairs : ownPairs;
  map.Clear();
  pairs.clear();
  // Gives the kept lists back on every way out, but only if this call took them: a nested copy
  // must not free lists the outer one is still using.
  struct Release {
    bool on;
    ~Release() {
      if (on) keptFree = true;
    }
  } release{useKept};
  // Built switched off so that nothing wakes before every field is copied.
  GameObject* copy = CloneTree(original, map, pairs, asTemplate);
  // Runs after the whole tree exists, since a field may refer to an object built later than its
  // owner. The walk through base covers inherited fields.
  for (const auto& [from, to] : pairs)
    for (const TypeInfo* t = from->type(); t; t = t->base)
      for (const FieldInfo& f : t->fields) f.copy(from, to, map);
  // Matches children by index, which works because CloneTree adds them in the original's order.
  // Flags are written directly, so nothing activates.
  std::function<void(const GameObject*, GameObject*)> flags = [&](const GameObject* s, GameObject* d) {
    for (int i = 0; i < s->childCount(); ++i) flags(s->childObject(i), d->childObject(i));
    d->activeSelf_ = s->activeSelf();
  };
  flags(original, copy);
  return copy;
}

GameObject* Instantiate(const GameObject* original, Transform* parent, bool instantiateInWorldSpace) {
  if (!original) return nullptr;
  GameObject* copy = GameObject::CloneDetached(original, false);
  copy->name_ = original->name() + "(Clone)";
  // The root's own flag is set last so the whole tree activates in one pass.
  copy->activeSelf_ = false;
  if (parent) {
    // Read before parenting. In world space mode the original's local pose becomes the copy's
    // world pose: a local position of (1, 0, 0) puts the copy at world (1, 0, 0) wherever the
    // parent is.
    Vector3 lp = copy->transform()->localPosition();
    Quaternion lr = copy->transform()->localRotation();
    Vector3 ls = copy->transform()->localScale();
    copy->transform()->SetParent(parent, false);
    if (instantiateInWorldSpace) {
      copy->transform()->SetPosition(lp);
      copy->transform()->SetRotation(lr);
    }
    (void)ls;
  } else {
    copy->PlaceInCurrentScene();
  }
  copy->SetActive(original->activeSelf());
  return copy;
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
  if (!original) return nullptr;
  // Place before waking, so Awake sees the final pose.
  bool active = original->activeSelf();
  // With the flag off, the inner Instantiate ends in SetActive(false), which does nothing, and the
  // copy stays asleep until it is posed. Writing the field directly keeps the original from being
  // deactivated, and it is restored right after.
  const_cast<GameObject*>(original)->activeSelf_ = false;
  GameObject* copy = Instantiate(original, parent, false);
  const_cast<GameObject*>(original)->activeSelf_ = active;
  copy->transform()->SetPosition(position);
  copy->transform()->SetRotation(rotation);
  copy->SetActive(active);
  return copy;
}

void Destroy(Object* object, float delaySeconds) { Engine::RequestDestroy(object, delaySeconds); }

void DestroyImmediate(Object* object) {
  if (object) Engine::DestroyNow(object);
}

void DontDestroyOnLoad(GameObject* object) {
  if (!object || object->isTemplate()) return;
  // sceneHandle reads the scene from the root only, so marking a child keeps its whole tree.
  GameObject* root = object;
  while (GameObject* p = root->parentObject()) root = p;
  root->scene_ = GameObject::kPersistentScene;
}

}  // namespace velmora
