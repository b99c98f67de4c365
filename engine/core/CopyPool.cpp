#include "engine/core/CopyPool.h"

#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

namespace {

struct Entry {
  Ref<GameObject> original;
  Ref<GameObject> copy;
  bool kept = false;
};

struct Pool {
  std::vector<Entry> entries;
  Ref<GameObject> root;  // switched off, kept across scenes: the kept copies hang under it
  CloneMap map;
  std::vector<std::pair<const Component*, Component*>> pairs;
};

Pool& P() {
  static Pool p;
  return p;
}

Transform* KeptRoot() {
  Pool& p = P();
  if (!p.root) {
    GameObject* root = GameObject::Create("KeptCopies");
    root->SetActive(false);
    DontDestroyOnLoad(root);
    p.root = root;
    if (p.entries.capacity() < 64) p.entries.reserve(64);
  }
  return p.root->transform();
}

// Drops entries whose copy or original has gone (a scene change, a test's
// shutdown).
void Prune() {
  auto& e = P().entries;
  for (size_t i = 0; i < e.size();) {
    if (!e[i].copy || !e[i].original) {
      e[i] = e.back();
      e.pop_back();
    } else {
      ++i;
    }
  }
}

// Gives its copy back when its delayed call comes (Give with a delay). It
// stays on the copy from then on, as what the game adds to a copy does.
class KeptCopyTimer final : public Component {
 public:
  static void Reflect(TypeBuilder<KeptCopyTimer>& t) { t.Method<&KeptCopyTimer::GiveBack>("GiveBack"); }
  void GiveBack() { CopyPool::Give(gameObject()); }
};

Entry* FindCopy(const GameObject* copy) {
  for (Entry& e : P().entries)
    if (e.copy.Get() == copy) return &e;
  return nullptr;
}

// Component k of g after its transform, or null.
Component* NthOwn(const GameObject* g, size_t k) {
  for (Component* c : g->components()) {
    if (c == g->transform()) continue;
    if (k-- == 0) return c;
  }
  return nullptr;
}

}  // namespace

// Whether copy still has original's shape: the same children, and the same
// components in the same order (more at the end are allowed).
bool CopyPool::SameShape(const GameObject* original, const GameObject* copy) {
  if (original->childCount() != copy->childCount() || original->transform()->type() != copy->transform()->type())
    return false;
  size_t own = 0;
  for (Component* c : original->components()) {
    if (c == original->transform()) continue;
    if (!c->type() || !c->type()->create) continue;  // left out of copies
    Component* d = NthOwn(copy, own++);
    if (!d || d->type() != c->type()) return false;
  }
  for (int i = 0; i < original->childCount(); ++i)
    if (!SameShape(original->childObject(i), copy->childObject(i))) return false;
  return true;
}

void CopyPool::ResetTree(const GameObject* original, GameObject* copy) {
  Pool& p = P();
  copy->SetLayer(original->layer());
  copy->activeSelf_ = original->activeSelf_;
  p.map.Add(original, copy);
  p.map.Add(original->transform(), copy->transform());
  Transform* st = original->transform();
  Transform* dt = copy->transform();
  dt->SetLocalPosition(st->localPosition());
  dt->SetLocalRotation(st->localRotation());
  dt->SetLocalScale(st->localScale());
  size_t own = 0;
  for (Component* c : original->components()) {
    if (c == st || !c->type() || !c->type()->create) continue;
    Component* d = NthOwn(copy, own++);
    d->SetEnabled(c->enabled());
    p.map.Add(c, d);
    p.pairs.emplace_back(c, d);
  }
  // Every component, those the game added included, is made new again and
  // wakes and starts again when the copy is switched on.
  for (Component* c : copy->components()) {
    c->ResetForReuse();
    c->awoken_ = false;
    c->started_ = false;
  }
  for (int i = 0; i < original->childCount(); ++i) {
    GameObject* child = copy->childObject(i);
    child->name_ = original->childObject(i)->name_;
    ResetTree(original->childObject(i), child);
  }
}

void CopyPool::Renew(GameObject* g) {
  ObjectRegistry::Renew(g);
  for (Component* c : g->components()) {
    c->CancelInvoke();
    c->StopAllCoroutines();
    ObjectRegistry::Renew(c);
  }
  for (int i = 0; i < g->childCount(); ++i) Renew(g->childObject(i));
}

// A kept copy of original put back to how a new copy is, switched off and
// out of the kept root; failing that, a kept copy of another template of
// the same shape made into one of original; null when there is neither.
GameObject* CopyPool::Reuse(const GameObject* original) {
  Pool& p = P();
  Prune();
  Entry* found = nullptr;
  for (size_t i = 0; i < p.entries.size() && !found; ++i) {
    Entry& e = p.entries[i];
    if (!e.kept || e.original.Get() != original) continue;
    if (SameShape(original, e.copy.Get())) {
      found = &e;
      break;
    }
    Destroy(e.copy.Get());
    e = p.entries.back();
    p.entries.pop_back();
    --i;
  }
  for (size_t i = 0; i < p.entries.size() && !found; ++i)
    if (p.entries[i].kept && SameShape(original, p.entries[i].copy.Get())) found = &p.entries[i];
  if (!found) return nullptr;
  found->kept = false;
  found->original = const_cast<GameObject*>(original);
  GameObject* copy = found->copy.Get();
  Reset(original, copy);
  return copy;
}

// Makes copy, switched off and of original's shape, what a new copy of
// original is, but for its own switch, which stays off: the caller switches
// it on once it is in place, as Instantiate does.
void CopyPool::Reset(const GameObject* original, GameObject* copy) {
  Pool& p = P();
  p.map.Clear();
  p.pairs.clear();
  ResetTree(original, copy);
  for (const auto& [from, to] : p.pairs)
    for (const TypeInfo* t = from->type(); t; t = t->base)
      for (const FieldInfo& f : t->fields) f.copy(from, to, p.map);
  copy->name_ = original->name_;
  copy->name_ += "(Clone)";
  copy->activeSelf_ = false;
}

bool CopyPool::Remake(const GameObject* original, GameObject* copy) {
  if (!original || !copy || copy->IsDestroyRequested() || copy->isTemplate() || !SameShape(original, copy))
    return false;
  Entry* e = FindCopy(copy);
  copy->SetActive(false);
  Renew(copy);
  Reset(original, copy);
  if (e) {
    e->original = const_cast<GameObject*>(original);
    e->copy = copy;
  }
  copy->SetActive(original->activeSelf());
  return true;
}

void CopyPool::Remember(const GameObject* original, GameObject* copy, bool kept) {
  KeptRoot();
  P().entries.push_back({Ref<GameObject>(const_cast<GameObject*>(original)), copy, kept});
}

GameObject* CopyPool::Take(const GameObject* original, Transform* parent) {
  if (!original) return nullptr;
  GameObject* copy = Reuse(original);
  if (!copy) {
    copy = Instantiate(original, parent);
    Remember(original, copy, false);
    return copy;
  }
  if (parent) {
    copy->transform()->SetParent(parent, false);
  } else {
    copy->transform()->SetParent(nullptr, false);
    copy->scene_ = Engine::CurrentSceneHandle();
  }
  copy->SetActive(original->activeSelf());
  return copy;
}

GameObject* CopyPool::Take(const GameObject* original, Vector3 position, Quaternion rotation) {
  if (!original) return nullptr;
  GameObject* copy = Reuse(original);
  if (!copy) {
    copy = Instantiate(original, position, rotation);
    Remember(original, copy, false);
    return copy;
  }
  copy->transform()->SetParent(nullptr, false);
  copy->scene_ = Engine::CurrentSceneHandle();
  copy->transform()->SetPosition(position);
  copy->transform()->SetRotation(rotation);
  copy->SetActive(original->activeSelf());
  return copy;
}

void CopyPool::Give(GameObject* copy) {
  if (!copy || copy->IsDestroyRequested()) return;
  Entry* e = FindCopy(copy);
  if (!e || e->kept || !e->original) {
    Destroy(copy);
    return;
  }
  copy->SetActive(false);
  copy->transform()->SetParent(KeptRoot(), false);
  Renew(copy);
  e->copy = copy;
  e->kept = true;
}

void CopyPool::Give(GameObject* copy, float delaySeconds) {
  if (delaySeconds <= 0) return Give(copy);
  if (!copy || copy->IsDestroyRequested()) return;
  Entry* e = FindCopy(copy);
  if (!e || e->kept || !e->original) return Destroy(copy, delaySeconds);
  TypeRegistry::Register<KeptCopyTimer>("KeptCopyTimer");
  auto* timer = copy->GetComponent<KeptCopyTimer>();
  if (!timer) timer = copy->AddComponent<KeptCopyTimer>();
  timer->Invoke("GiveBack", delaySeconds);
}

void CopyPool::Keep(const GameObject* original, int count) {
  if (!original) return;
  Prune();
  for (int n = KeptCount(original); n < count; ++n)
    Remember(original, Instantiate(original, KeptRoot()), true);
}

int CopyPool::KeptCount(const GameObject* original) {
  int n = 0;
  for (const Entry& e : P().entries)
    if (e.kept && e.copy && e.original.Get() == original) ++n;
  return n;
}

}  // namespace velmora
