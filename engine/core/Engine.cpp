/*
 * Runs each frame and keeps the process-wide lists that decide which components are called, in
 * what order, and when objects are freed. Enabling a component puts it in the per-callback lists
 * and the start queue; Tick drains that queue before walking the lists, so Start precedes a
 * component's first update. Callbacks may enable, disable, stop or destroy things in the middle of
 * a walk, so removal mostly means marking an entry, and the marked entries are swept out at a
 * fixed point of the frame. Nearly all state sits in one State object that Init replaces, while
 * the watches live apart and keep their numbers across Init.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

int Engine::currentScene_ = 2;

namespace {

// Per-frame callback lists. Entries of components that stop receiving the
// callback are set to null and squeezed out at the end of the frame, so
// the order of the others never changes while a list is walked.
struct CallbackList {
  std::vector<Component*> items;
  bool hasHoles = false;
};

struct InvokeEntry {
  Ref<Component> target;
  const MethodInfo* method;
  // On the scale of Time::time_, so scaled game time; a time scale of 0 holds these calls back.
  double due;
  float rate;  // < 0: once
  uint64_t seq;
  // Cancelled entries stay in place until RunInvokes has finished its calls, so its indices hold
  // while they run.
  bool cancelled;
};

struct RoutineEntry {
  RoutineId id;
  Ref<Component> owner;
  Routine::Handle handle;
  // True while the coroutine is on the call stack. Its frame must not be destroyed then, so a stop
  // only sets stopRequested and ResumeRoutine frees the frame afterwards.
  bool running = false;
  bool stopRequested = false;
};

// Holds slot and generation instead of a pointer, because the object may be destroyed by other
// means before the delay is over.
struct DelayedDestroy {
  uint32_t slot;
  uint32_t generation;
  double due;
};

struct State {
  std::vector<GameObject*> roots;
  std::vector<GameObject*> templateRoots;  // templates with no parent, destroyed at shutdown
  CallbackList update, fixed, late;
  std::vector<Ref<Component>> pendingStart;
  std::vector<Object*> destroyQueue;
  // Storage for one pass over the queue, kept so that a frame allocates nothing.
  std::vector<Object*> destroyBatch;
  std::vector<std::pair<uint32_t, uint32_t>> destroyIds;
  std::vector<DelayedDestroy> delayedDestroy;
  std::vector<InvokeEntry> invokes;
  uint64_t invokeSeq = 0;
  std::vector<RoutineEntry> routines;
  uint32_t nextRoutineId = 1;
  // Scaled time not yet spent on fixed steps. With a step of 0.02, a frame of 0.05 runs two steps
  // and carries 0.01 over to the next frame.
  double fixedAccumulator = 0;
  Engine::Hook inputHook, endOfFrameHook, renderHook;
  Engine::StepHook fixedStepHook;
};

State& S() {
  static State s;
  return s;
}

// Shape watches outlive Init: the lists that hold them do too.
struct ShapeWatch {
  Engine::ShapeMatch matches;
  uint64_t version;
};
// Never freed: components destroyed late in the program's exit still look.
std::vector<ShapeWatch>& Watches() {
  static auto* w = new std::vector<ShapeWatch>();
  return *w;
}

// A watch's index in its vector is also its bit in the component's mask, so watches must never be
// removed or reordered.
struct MemberWatch {
  Engine::ShapeMatch matches;
  uint64_t version;
  std::vector<Component*> members;
};
std::vector<MemberWatch>& MemberWatches() {
  static auto* w = new std::vector<MemberWatch>();
  return *w;
}
// The same for the lists of enabled components.
std::vector<MemberWatch>& EnabledWatches() {
  static auto* w = new std::vector<MemberWatch>();
  return *w;
}

// A kept list of the live components that match (and that `admit`, when
// given), found once among all live objects; each member carries the
// list's bit in `bits`. A list asked for again is the same list.
int StartWatch(std::vector<MemberWatch>& watches, Engine::ShapeMatch matches, uint32_t Component::*bits,
               bool (*admit)(const Component*), const char* what) {
  for (size_t i = 0; i < watches.size(); ++i)
    if (watches[i].matches == matches) return int(i);
  // The masks are 32-bit, one bit per watch, so a 33rd watch would have no bit.
  if (watches.size() >= 32) {
    LogError(std::string("more than 32 ") + what);
    std::abort();
  }
  MemberWatch w{matches, 1, {}};
  uint32_t bit = 1u << watches.size();
  ObjectRegistry::ForEach([&](Object* o) {
    if (auto* c = dynamic_cast<Component*>(o); c && (!admit || admit(c)) && matches(c)) {
      w.members.push_back(c);
      c->*bits |= bit;
    }
  });
  watches.push_back(std::move(w));
  return int(watches.size() - 1);
}

// Does not look whether c is already listed, so it must be called once per joining. A component
// that matches watches 0 and 2 gets mask value 5.
void JoinWatches(std::vector<MemberWatch>& watches, Component* c, uint32_t Component::*bits) {
  for (size_t i = 0; i < watches.size(); ++i)
    if (watches[i].matches(c)) {
      watches[i].members.push_back(c);
      ++watches[i].version;
      c->*bits |= 1u << i;
    }
}

// Watches survive Init but the objects do not, so moving every version keeps lists cached before a
// reset from passing as current.
void BumpAllShapes() {
  for (ShapeWatch& w : Watches()) ++w.version;
}

// Bumps each watch that one of these components matches, once per change
// (`bumped` remembers which); false once every watch has moved, as there is
// nothing more to learn. Watches past the 64th move on every change: right,
// only less sparing.
bool BumpMatching(std::span<Component* const> components, uint64_t& bumped) {
  auto& watches = Watches();
  const size_t n = std::min<size_t>(watches.size(), 64);
  // One bit per tracked watch: 3 watches give 7. Shifting a 64-bit value by 64 is undefined, hence
  // the separate case.
  const uint64_t all = n == 64 ? ~0ULL : (1ULL << n) - 1;
  if (bumped == 0)
    for (size_t i = 64; i < watches.size(); ++i) ++watches[i].version;
  for (const Component* c : components)
    for (size_t i = 0; i < n; ++i)
      if (!(bumped & (1ULL << i)) && watches[i].matches(c)) {
        ++watches[i].version;
        bumped |= 1ULL << i;
        if (bumped == all) return false;
      }
  return bumped != all;
}

// An index of 0 or more means the component is already listed, so adding twice does nothing. New
// entries go to the end, past the count that a running walk took at its start.
void ListAdd(CallbackList& list, Component* c, int32_t& index) {
  if (index >= 0) return;
  index = int32_t(list.items.size());
  list.items.push_back(c);
}

void ListRemove(CallbackList& list, int32_t& index) {
  if (index < 0) return;
  list.items[size_t(index)] = nullptr;
  list.hasHoles = true;
  index = -1;
}

}  // namespace

// ---------------------------------------------------------------- setup

void Engine::Init() {
  // State holds plain pointers and coroutine handles, so objects and routine frames must be
  // released before the assignment below drops them. That assignment also clears the hooks, which
  // have to be set again after Init.
  Shutdown();
  State& s = S();
  s = State();
  BumpAllShapes();
  Time::ResetForTests();
  currentScene_ = 2;
}

void Engine::Shutdown() {
  State& s = S();
  // Routines first: their frames may hold references, never objects.
  for (auto& r : s.routines)
    if (r.handle && !r.running) r.handle.destroy();
  s.routines.clear();
  s.invokes.clear();
  // Each destroyed tree removes itself from s.roots, so the walk uses a copy. Newest roots go
  // first.
  std::vector<GameObject*> roots = s.roots;
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) DestroyObjectTree(*it);
  s.roots.clear();
  std::vector<GameObject*> templates = s.templateRoots;
  for (auto it = templates.rbegin(); it != templates.rend(); ++it) DestroyObjectTree(*it);
  s.templateRoots.clear();
  // Destroy requests made by OnDestroy during the teardown end here, without being processed.
  s.destroyQueue.clear();
  s.delayedDestroy.clear();
  s.pendingStart.clear();
}

void Engine::SetInputHook(Hook h) { S().inputHook = std::move(h); }
void Engine::SetFixedStepHook(StepHook h) { S().fixedStepHook = std::move(h); }
void Engine::SetEndOfFrameHook(Hook h) { S().endOfFrameHook = std::move(h); }
void Engine::SetRenderHook(Hook h) { S().renderHook = std::move(h); }
const std::vector<GameObject*>& Engine::Roots() { return S().roots; }
size_t Engine::LiveObjectCount() { return GameObject::Count(); }
// Counts the null holes too until CompactLists has run.
size_t Engine::UpdateListSize() { return S().update.items.size(); }

// ---------------------------------------------------------------- frame

void Engine::Tick(float realDeltaSeconds) {
  State& s = S();
  if (realDeltaSeconds < 0) realDeltaSeconds = 0;
  // The cap comes before the scale. With a maximum of 0.1 and a scale of 0.5, a 2 s hitch advances
  // game time by 0.05 s, while unscaled time takes the full 2 s.
  float scaled = std::min(realDeltaSeconds, Time::maximumDeltaTime_) * Time::timeScale_;
  Time::unscaledDeltaTime_ = realDeltaSeconds;
  Time::unscaledTime_ += realDeltaSeconds;
  Time::deltaTime_ = scaled;
  ++Time::frameCount_;

  if (s.inputHook) s.inputHook();
  RunStarts();

  // Fixed steps. The accumulator counts scaled time, so a time scale of 0
  // stops them; the clamp above bounds how many one frame may run.
  s.fixedAccumulator += scaled;
  const double step = Time::fixedDeltaTime_;
  // The small tolerance keeps rounding from pushing a step that is owed into the next frame. A
  // step of 0 would never use up the accumulator, so it runs none.
  while (step > 0 && s.fixedAccumulator + 1e-9 >= step) {
    s.fixedAccumulator -= step;
    Time::fixedTime_ += step;
    Time::inFixedStep_ = true;
    // During a fixed step the game time reads as the fixed time; the frame's own time is put back
    // after it.
    double savedTime = Time::time_;
    Time::time_ = Time::fixedTime_;
    RunFixedStep();
    Time::time_ = savedTime;
    Time::inFixedStep_ = false;
  }
  // Game time moves only here, so the input hook and the first round of starts still see the
  // previous frame's time.
  Time::time_ += scaled;

  RunStarts();
  {
    auto& items = s.update.items;
    // The count is taken up front, so components enabled by an Update wait for the next frame. The
    // index stays valid when the list grows and moves. Components that have not had Start yet are
    // skipped.
    for (size_t i = 0, n = items.size(); i < n; ++i)
      if (Component* c = items[i]; c && c->started_) c->Update();
  }
  RunInvokes();
  RunRoutines();
  {
    auto& items = s.late.items;
    for (size_t i = 0, n = items.size(); i < n; ++i)
      if (Component* c = items[i]; c && c->started_) c->LateUpdate();
  }
  // Destruction leaves holes in the callback lists, so it comes before they are compacted.
  ProcessDestroyQueue();
  CompactLists();
  Input::EndFrame();
  if (s.endOfFrameHook) s.endOfFrameHook();
  if (s.renderHook) s.renderHook();
}

// No starts run between the fixed steps of one frame, so a component enabled by one step gets its
// first FixedUpdate in a later frame at the earliest.
void Engine::RunFixedStep() {
  State& s = S();
  auto& items = s.fixed.items;
  for (size_t i = 0, n = items.size(); i < n; ++i)
    if (Component* c = items[i]; c && c->started_) c->FixedUpdate();
  if (s.fixedStepHook) s.fixedStepHook(Time::fixedDeltaTime_);
}

void Engine::RunStarts() {
  State& s = S();
  if (s.pendingStart.empty()) return;
  // Starts may enable more components; those start in this same pass.
  for (size_t i = 0; i < s.pendingStart.size(); ++i) {
    Component* c = s.pendingStart[i].Get();
    // A component disabled before its Start is dropped here; enabling it again queues it again, as
    // started_ is still false. One that was switched off and on before this pass is queued twice,
    // and started_ filters out the second entry.
    if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    c->Start();
  }
  s.pendingStart.clear();
}

// Closes the holes while keeping the order: A, null, B becomes A, B. Must not run during a walk of
// these lists, as it moves entries.
void Engine::CompactLists() {
  for (CallbackList* list : {&S().update, &S().fixed, &S().late}) {
    if (!list->hasHoles) continue;
    auto& items = list->items;
    size_t w = 0;
    for (size_t r = 0; r < items.size(); ++r) {
      Component* c = items[r];
      if (!c) continue;
      items[w] = c;
      // The component's stored index has to follow its entry, or a later ListRemove would clear
      // another component's place.
      int32_t idx = int32_t(w);
      if (list == &S().update) c->updateIndex_ = idx;
      else if (list == &S().fixed) c->fixedIndex_ = idx;
      else c->lateIndex_ = idx;
      ++w;
    }
    items.resize(w);
    list->hasHoles = false;
  }
}

// ---------------------------------------------------------------- lifecycle

void Engine::Register(Component* c) {
  State& s = S();
  if (c->callbacks_ & kHasUpdate) ListAdd(s.update, c, c->updateIndex_);
  if (c->callbacks_ & kHasFixedUpdate) ListAdd(s.fixed, c, c->fixedIndex_);
  if (c->callbacks_ & kHasLateUpdate) ListAdd(s.late, c, c->lateIndex_);
  if (!c->started_) s.pendingStart.emplace_back(c);
}

// Leaves the pending start entry alone, since RunStarts checks for itself that the component is
// still enabled.
void Engine::Unregister(Component* c) {
  State& s = S();
  ListRemove(s.update, c->updateIndex_);
  ListRemove(s.fixed, c->fixedIndex_);
  ListRemove(s.late, c->lateIndex_);
}

void Engine::EnableComponent(Component* c) {
  if (c->enabledCalled_ || c->IsDestroyRequested()) return;
  // Set before the callback, so a nested call does nothing and OnEnable and OnDisable stay paired.
  // The lists are joined first too, so a component that disables itself in OnEnable is properly
  // taken out of them.
  c->enabledCalled_ = true;
  Register(c);
  JoinEnabled(c);
  c->OnEnable();
}

void Engine::DisableComponent(Component* c) {
  if (!c->enabledCalled_) return;
  c->enabledCalled_ = false;
  Unregister(c);
  if (c->enabledIn_) LeaveEnabled(c);
  c->OnDisable();
}

void Engine::AwakeAndEnable(Component* c) {
  if (!c->awoken_) {
    // Set before the call, so that Awake runs once even if it leads back here.
    c->awoken_ = true;
    c->Awake();
  }
  // Awake may have switched the object off or disabled the component.
  if (c->enabled_ && c->gameObject_ && c->gameObject_->activeInHierarchy_) EnableComponent(c);
}

void Engine::ActivateTree(GameObject* g) {
  // Parent before children, components in order; each object is visited
  // only while it is still active (a callback may switch things off).
  if (!g->activeSelf_ || g->activeInHierarchy_) return;
  GameObject* parent = g->parentObject();
  if (parent && !parent->activeInHierarchy_) return;
  // Set before any callback: Awake and OnEnable see an active object, and a nested activation of
  // the same object returns at once.
  g->activeInHierarchy_ = true;
  // By index: Awake may add components (they wake as they are added).
  for (size_t i = 0; i < g->components_.size(); ++i) {
    if (!g->activeInHierarchy_) return;
    Component* c = g->components_[i];
    // A component marked for destruction before it woke never gets Awake, and so gets no OnDestroy
    // either.
    if (c->IsDestroyRequested() && !c->awoken_) continue;
    AwakeAndEnable(c);
  }
  for (int i = 0; i < g->childCount(); ++i) {
    if (!g->activeInHierarchy_) return;
    ActivateTree(g->childObject(i));
  }
}

void Engine::DeactivateTree(GameObject* g) {
  if (!g->activeInHierarchy_) return;
  // Cleared before the callbacks, so a routine that OnDisable tries to start on this object is
  // refused.
  g->activeInHierarchy_ = false;
  for (Component* c : g->components_) {
    DisableComponent(c);
    // Routines end when the object is switched off; disabling only the component leaves them
    // running.
    StopRoutinesOf(c);
  }
  for (int i = 0; i < g->childCount(); ++i) DeactivateTree(g->childObject(i));
}

// ---------------------------------------------------------------- shape watches

int Engine::WatchShape(ShapeMatch matches) {
  auto& watches = Watches();
  for (size_t i = 0; i < watches.size(); ++i)
    if (watches[i].matches == matches) return int(i);
  watches.push_back({matches, 1});
  return int(watches.size() - 1);
}

// The argument must be a number returned by WatchShape, as it is used directly as an index.
uint64_t Engine::ShapeVersion(int watch) {
  return Watches()[size_t(watch)].version;
}

int Engine::WatchMembers(ShapeMatch matches) {
  return StartWatch(MemberWatches(), matches, &Component::memberOf_, nullptr, "kept component lists");
}

// The reference holds only until another watch is started, which may move the stored lists in
// memory.
const std::vector<Component*>& Engine::Members(int watch) { return MemberWatches()[size_t(watch)].members; }
uint64_t Engine::MembersVersion(int watch) { return MemberWatches()[size_t(watch)].version; }

void Engine::JoinMembers(Component* c) { JoinWatches(MemberWatches(), c, &Component::memberOf_); }

void Engine::ForgetMember(Component* c) {
  auto& watches = MemberWatches();
  for (size_t i = 0; i < watches.size(); ++i)
    if (c->memberOf_ & (1u << i)) {
      auto& m = watches[i].members;
      // The bit guarantees that c is in the list, so find succeeds. Erasing keeps the others in
      // the order they were added.
      m.erase(std::find(m.begin(), m.end(), c));
      ++watches[i].version;
    }
  c->memberOf_ = 0;
}

int Engine::WatchEnabled(ShapeMatch matches) {
  return StartWatch(
      EnabledWatches(), matches, &Component::enabledIn_, [](const Component* c) { return c->enabledCalled_; },
      "kept lists of enabled components");
}

const std::vector<Component*>& Engine::Enabled(int watch) { return EnabledWatches()[size_t(watch)].members; }
uint64_t Engine::EnabledVersion(int watch) { return EnabledWatches()[size_t(watch)].version; }

void Engine::JoinEnabled(Component* c) { JoinWatches(EnabledWatches(), c, &Component::enabledIn_); }

void Engine::LeaveEnabled(Component* c) {
  auto& watches = EnabledWatches();
  for (size_t i = 0; i < watches.size(); ++i)
    if (c->enabledIn_ & (1u << i)) {
      auto& m = watches[i].members;
      // Order is free: the last takes the place of the one that goes.
      *std::find(m.begin(), m.end(), c) = m.back();
      // Removing B from A, B, C, D leaves A, D, C. When c is itself the last entry it is copied
      // onto itself and then dropped.
      m.pop_back();
      ++watches[i].version;
    }
  c->enabledIn_ = 0;
}

void Engine::ComponentShapeChanged(const Component* c) {
  if (Watches().empty()) return;
  uint64_t bumped = 0;
  // The span needs a pointer to a non-const component; the matching functions still only receive
  // it as const.
  Component* one = const_cast<Component*>(c);
  BumpMatching(std::span<Component* const>(&one, 1), bumped);
}

void Engine::OwnComponentsShapeChanged(const GameObject* g) {
  if (Watches().empty()) return;
  uint64_t bumped = 0;
  BumpMatching(g->components_, bumped);
}

void Engine::SubtreeShapeChanged(const GameObject* g) {
  if (Watches().empty() || g->isTemplate_) return;  // templates are never in the live tree
  uint64_t bumped = 0;
  // Depth first, stopping as soon as every watch has moved.
  auto walk = [&](auto& self, const GameObject* o) -> bool {
    if (!BumpMatching(o->components_, bumped)) return false;
    for (const Transform* t : o->transform_->children_)
      if (!self(self, t->gameObject())) return false;
    return true;
  };
  walk(walk, g);
}

// ---------------------------------------------------------------- roots

void Engine::AddTemplateRoot(GameObject* g) {
  auto& r = S().templateRoots;
  // The search makes adding the same root twice harmless.
  if (std::find(r.begin(), r.end(), g) == r.end()) r.push_back(g);
}

void Engine::RemoveTemplateRoot(GameObject* g) {
  auto& r = S().templateRoots;
  auto it = std::find(r.begin(), r.end(), g);
  if (it != r.end()) r.erase(it);
}

void Engine::AddRoot(GameObject* g) {
  auto& r = S().roots;
  if (std::find(r.begin(), r.end(), g) == r.end()) r.push_back(g);
}

void Engine::RemoveRoot(GameObject* g) {
  auto& r = S().roots;
  auto it = std::find(r.begin(), r.end(), g);
  // Erasing instead of swapping keeps Roots in creation order.
  if (it != r.end()) r.erase(it);
}

// ---------------------------------------------------------------- destruction

void Engine::RequestDestroy(Object* o, float delay) {
  if (!o || o->destroyRequested_) return;
  if (auto* t = dynamic_cast<Transform*>(o)) {
    LogWarningOnce("a transform cannot be destroyed on its own; destroy its object");
    (void)t;
    return;
  }
  State& s = S();
  if (delay > 0) {
    // The object is not marked as requested yet, so an immediate request can still overtake this
    // one. At time 10 a delay of 2.5 falls due at 12.5.
    s.delayedDestroy.push_back({o->slot_, o->generation_, Time::time_ + delay});
    return;
  }
  o->destroyRequested_ = true;
  s.destroyQueue.push_back(o);
}

void Engine::ProcessDestroyQueue() {
  State& s = S();
  if (!s.delayedDestroy.empty()) {
    for (size_t i = 0; i < s.delayedDestroy.size();) {
      DelayedDestroy d = s.delayedDestroy[i];
      if (d.due <= Time::time_) {
        // The next entry moves into place i, so i does not advance. The request joins the queue
        // that is emptied below, in this same frame.
        s.delayedDestroy.erase(s.delayedDestroy.begin() + long(i));
        if (Object* o = ObjectRegistry::Resolve(d.slot, d.generation)) RequestDestroy(o, 0);
      } else {
        ++i;
      }
    }
  }
  // OnDestroy may destroy more; keep going until the queue is empty.
  while (!s.destroyQueue.empty()) {
    s.destroyBatch.clear();
    // Requests made by OnDestroy go to the emptied queue and form the next pass, leaving this
    // batch unchanged while it is walked.
    s.destroyBatch.swap(s.destroyQueue);
    s.destroyIds.clear();
    // All ids are read before anything is freed. If a parent and its child are both queued,
    // destroying the parent frees the child, and the child's pointer could no longer be read.
    for (Object* o : s.destroyBatch) s.destroyIds.emplace_back(o->slot_, o->generation_);
    for (size_t i = 0; i < s.destroyIds.size(); ++i)
      if (Object* o = ObjectRegistry::Resolve(s.destroyIds[i].first, s.destroyIds[i].second)) DestroyNow(o);
  }
}

void Engine::DestroyNow(Object* o) {
  if (auto* g = dynamic_cast<GameObject*>(o)) {
    DestroyObjectTree(g);
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    DestroyComponentNow(c);
  }
}

// OnDisable comes first and OnDestroy last, with routines and delayed calls stopped in between.
// OnDestroy goes only to components that had Awake.
void Engine::DestroyComponentNow(Component* c) {
  GameObject* g = c->gameObject_;
  DisableComponent(c);
  StopRoutinesOf(c);
  CancelInvokes(c, {}, true);
  if (c->awoken_) c->OnDestroy();
  if (g) {
    auto& v = g->components_;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    g->ComponentsChanged();
  }
  // Must come before the delete, because the matching functions read the component.
  ComponentShapeChanged(c);
  delete c;
}

void Engine::DestroyObjectTree(GameObject* g) {
  // Switch the tree off first (OnDisable everywhere), then OnDestroy
  // children first, then free.
  g->destroyRequested_ = true;
  if (!g->isTemplate_) DeactivateTree(g);
  Transform* t = g->transform_;
  while (t && !t->children_.empty()) DestroyObjectTree(t->children_.back()->gameObject());
  for (Component* c : g->components_) {
    StopRoutinesOf(c);
    // The method name is ignored when all is true. DeactivateTree does not cancel delayed calls,
    // so it is done here.
    CancelInvokes(c, {}, true);
    if (c->awoken_ && !g->isTemplate_) c->OnDestroy();
  }
  // Leaving the parent shortens its list of children, which is what lets the loop over children
  // above come to an end.
  if (t) t->DetachFromParent();
  if (g->isTemplate_) RemoveTemplateRoot(g);
  else RemoveRoot(g);
  // Children went first, each telling of its own components.
  OwnComponentsShapeChanged(g);
  delete g;
}

void Engine::DestroySceneObjects(int keepScene) {
  State& s = S();
  // A copy, since destroying a root removes it from s.roots.
  std::vector<GameObject*> roots = s.roots;
  for (GameObject* g : roots)
    if (g->scene_ != keepScene) DestroyObjectTree(g);
}

// ---------------------------------------------------------------- delayed calls

void Engine::AddInvoke(Component* c, const MethodInfo* m, float delay, float rate) {
  State& s = S();
  s.invokes.push_back({Ref<Component>(c), m, Time::time_ + std::max(0.0f, delay), rate, s.invokeSeq++, false});
}

void Engine::CancelInvokes(const Component* c, std::string_view method, bool all) {
  for (auto& e : S().invokes) {
    if (e.cancelled || e.target.Get() != c) continue;
    if (all || e.method->name == method) e.cancelled = true;
  }
}

bool Engine::HasInvoke(const Component* c, std::string_view method, bool any) {
  for (auto& e : S().invokes)
    if (!e.cancelled && e.target.Get() == c && (any || e.method->name == method)) return true;
  return false;
}

// Searches all entries again for each call, because a call may add, cancel or reschedule others.
// The loop limit caps the calls of one frame; calls still due after it wait for the next frame.
void Engine::RunInvokes() {
  State& s = S();
  if (s.invokes.empty()) return;
  // Calls fall due in the order of their due time, then of their making.
  // A call made by a call runs in this frame only if it is already due.
  for (int guard = 0; guard < 100000; ++guard) {
    size_t best = SIZE_MAX;
    for (size_t i = 0; i < s.invokes.size(); ++i) {
      const InvokeEntry& e = s.invokes[i];
      if (e.cancelled || e.due > Time::time_ + 1e-9) continue;
      if (best == SIZE_MAX || e.due < s.invokes[best].due ||
          (e.due == s.invokes[best].due && e.seq < s.invokes[best].seq))
        best = i;
    }
    if (best == SIZE_MAX) break;
    InvokeEntry& e = s.invokes[best];
    // The call below may add entries and move the vector, so everything needed from e is read or
    // updated before it.
    Component* target = e.target.Get();
    const MethodInfo* m = e.method;
    if (!target) {
      e.cancelled = true;
      continue;
    }
    // With a rate of 0.5, a call due at 1.0 runs at time 2.1 for 1.0, 1.5 and 2.0, and is next due
    // at 2.5. A zero rate sets the due time just beyond the tolerance used above, so it cannot run
    // again this frame.
    if (e.rate >= 0) {
      // Repeating: at most once per frame for a zero rate, catching up otherwise.
      e.due = e.rate > 0 ? e.due + e.rate : Time::time_ + 1e-6;
      e.seq = s.invokeSeq++;
    } else {
      e.cancelled = true;
    }
    m->call(target, MessageArg{});
  }
  s.invokes.erase(std::remove_if(s.invokes.begin(), s.invokes.end(),
                                 [](const InvokeEntry& e) { return e.cancelled; }),
                  s.invokes.end());
}

// ---------------------------------------------------------------- routines

RoutineId Engine::StartRoutine(Component* owner, Routine r) {
  return StartRoutineHandle(owner, r.Release());
}

// Takes over the coroutine frame: it is either stored in an entry or destroyed here.
RoutineId Engine::StartRoutineHandle(Component* owner, Routine::Handle h) {
  if (!h) return {};
  State& s = S();
  if (!owner || !owner->gameObject_ || !owner->gameObject_->activeInHierarchy_) {
    LogWarningOnce("a routine was started on an object that is switched off; it does not run");
    h.destroy();
    return {};
  }
  RoutineEntry e;
  e.id = RoutineId{s.nextRoutineId++};
  e.owner = owner;
  e.handle = h;
  // The entry must exist before the first resume, because a routine that waits on a child finds
  // its owner by looking up its own handle.
  s.routines.push_back(e);
  // Runs at once up to its first wait.
  ResumeRoutine(s.routines.size() - 1);
  // The routine may already have finished by now; IsRoutineAlive then returns false for this id.
  return e.id;
}

void Engine::ResumeRoutine(size_t index) {
  State& s = S();
  RoutineId id = s.routines[index].id;
  Routine::Handle h = s.routines[index].handle;
  s.routines[index].running = true;
  // Clears the previous wait, so that the scheduler never reads an old one.
  h.promise().wait = RoutineWait{};
  h.resume();
  // The vector may have grown while the routine ran; find the entry again.
  for (auto& r : s.routines) {
    if (r.id != id) continue;
    r.running = false;
    if (h.done() || r.stopRequested) {
      h.destroy();
      r.handle = {};
    }
    break;
  }
}

// Frees the frame at once, or after the current resume if the routine is stopping itself. The
// emptied entry stays until RunRoutines sweeps it, so indices in use remain valid.
void Engine::StopRoutine(RoutineId id) {
  for (auto& r : S().routines) {
    if (r.id != id || !r.handle) continue;
    if (r.running) {
      r.stopRequested = true;
    } else {
      r.handle.destroy();
      r.handle = {};
    }
  }
}

void Engine::StopRoutinesOf(const Component* owner) {
  for (auto& r : S().routines) {
    if (!r.handle || r.owner.Get() != owner) continue;
    if (r.running) {
      r.stopRequested = true;
    } else {
      r.handle.destroy();
      r.handle = {};
    }
  }
}

bool Engine::IsRoutineAlive(RoutineId id) {
  for (auto& r : S().routines)
    if (r.id == id) return bool(r.handle);
  return false;
}

void Engine::RunRoutines() {
  State& s = S();
  // Routines started during this pass have already run up to their first wait and are first
  // checked in the next frame.
  size_t n = s.routines.size();
  for (size_t i = 0; i < n && i < s.routines.size(); ++i) {
    RoutineEntry& r = s.routines[i];
    if (!r.handle || r.running) continue;
    if (!r.owner) {
      r.handle.destroy();
      r.handle = {};
      continue;
    }
    const RoutineWait& w = r.handle.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case RoutineWait::Kind::None:
      case RoutineWait::Kind::NextFrame: ready = true; break;
      case RoutineWait::Kind::GameTime: ready = Time::time_ + 1e-9 >= w.until; break;
      case RoutineWait::Kind::RealTime: ready = Time::unscaledTime_ + 1e-9 >= w.until; break;
      case RoutineWait::Kind::Until: ready = !w.condition || w.condition(); break;
      // A child sits later in the list than its parent, so when it ends during this pass the
      // parent goes on in the next one.
      case RoutineWait::Kind::Child: ready = !IsRoutineAlive(w.child); break;
    }
    if (ready) ResumeRoutine(i);
  }
  s.routines.erase(std::remove_if(s.routines.begin(), s.routines.end(),
                                  [](const RoutineEntry& e) { return !e.handle && !e.running; }),
                   s.routines.end());
}

// Waits are recorded in the promise; the scheduler reads them.
void Routine::promise_type::unhandled_exception() {
  std::fputs("fatal: exception escaped a routine\n", stderr);
  std::abort();
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitForSeconds w) {
  wait.kind = RoutineWait::Kind::GameTime;
  // The end time is fixed when the wait begins: at time 10, a wait of 2 s ends in the first frame
  // whose time reaches 12.
  wait.until = Time::timeAsDouble() + w.seconds;
  return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
  wait.kind = RoutineWait::Kind::RealTime;
  wait.until = Time::unscaledTimeAsDouble() + w.seconds;
  return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitUntil w) {
  wait.kind = RoutineWait::Kind::Until;
  // RunRoutines evaluates the condition once per frame; an empty one counts as met.
  wait.condition = std::move(w.condition);
  return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(NextFrame) {
  wait.kind = RoutineWait::Kind::NextFrame;
  return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(Routine child) {
  // The child belongs to the same owner as this routine.
  Component* owner = nullptr;
  auto self = Routine::Handle::from_promise(*this);
  for (auto& r : S().routines)
    if (r.handle == self) owner = r.owner.Get();
  wait.kind = RoutineWait::Kind::Child;
  // The child runs up to its first wait inside this call and may grow the routine list, so the
  // owner was copied out beforehand.
  wait.child = Engine::StartRoutineHandle(owner, child.Release());
  return {};
}

}  // namespace velmora
