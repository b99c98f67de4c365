// The frame loop and the bookkeeping behind the component lifecycle.
//
// One frame, in order:
//   1. input (the platform's hook)
//   2. Start for components enabled since the last frame
//   3. as many fixed steps as the scaled time owes (0.02 s each, bounded by
//      the maximum frame time): FixedUpdate, then the physics hook (which
//      steps the world and sends the contact and trigger callbacks)
//   4. Start for components enabled during the fixed steps, then Update
//   5. delayed calls, then routines
//   6. LateUpdate
//   7. deferred destruction, then a pending scene change
//   8. drawing (the renderer's hook)
// Everything runs on the one main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/MessageArg.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace velmora {

class Component;
class GameObject;
struct MethodInfo;

class Engine {
 public:
  // Puts the engine in its start state: no objects, time 0.
  static void Init();
  // Destroys every object (templates too) without lifecycle calls beyond
  // OnDisable / OnDestroy of live components.
  static void Shutdown();

  // Runs one frame that took realDeltaSeconds of real time.
  static void Tick(float realDeltaSeconds);

  using Hook = std::function<void()>;
  using StepHook = std::function<void(float)>;
  static void SetInputHook(Hook h);
  static void SetFixedStepHook(StepHook h);  // after FixedUpdate, once per fixed step
  static void SetEndOfFrameHook(Hook h);     // after destruction and scene changes
  static void SetRenderHook(Hook h);

  // Live root objects, in creation order.
  static const std::vector<GameObject*>& Roots();
  static size_t LiveObjectCount();
  static size_t UpdateListSize();
  static int CurrentSceneHandle() { return currentScene_; }
  // Watches where the components that `matches` accepts sit in the tree of
  // objects: ShapeVersion(watch) moves whenever one is added or destroyed,
  // or the subtree it is in is re-parented, re-ordered among its siblings,
  // placed as a root or destroyed. Switching objects on and off, moving
  // them in space, and changes to subtrees that hold none leave it alone,
  // so a list made by walking the tree stays true while the version
  // stands. The same function gives the same watch.
  using ShapeMatch = bool (*)(const Component*);
  static int WatchShape(ShapeMatch matches);
  static uint64_t ShapeVersion(int watch);

  // Keeps the list of every component that `matches` accepts, live or not
  // (templates and copies not yet placed too), in the order they were
  // added; MembersVersion moves when one joins or goes. For lists whose
  // order does not matter and that must not be made again when things move
  // about the tree. The same function gives the same list (32 at most).
  static int WatchMembers(ShapeMatch matches);
  static const std::vector<Component*>& Members(int watch);
  static uint64_t MembersVersion(int watch);

  // Keeps the list of the components that `matches` accepts and that are
  // enabled now: from their OnEnable to their OnDisable (so never
  // templates, nor anything on a switched-off object), in no set order;
  // EnabledVersion moves when one comes or goes. For lists read every frame
  // of which only a few of many are ever switched on at once. The same
  // function gives the same list (32 at most).
  static int WatchEnabled(ShapeMatch matches);
  static const std::vector<Component*>& Enabled(int watch);
  static uint64_t EnabledVersion(int watch);

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend class SceneManager;
  friend class ContentLoader;
  friend void Destroy(Object*, float);
  friend void DestroyImmediate(Object*);
  friend void DontDestroyOnLoad(GameObject*);

  // Lifecycle of components as objects are switched on and off.
  static void ActivateTree(GameObject* root);     // root just became active in hierarchy
  static void DeactivateTree(GameObject* root);   // root just became inactive in hierarchy
  static void AwakeAndEnable(Component* c);
  static void EnableComponent(Component* c);
  static void DisableComponent(Component* c);
  static void Register(Component* c);
  static void Unregister(Component* c);

  static void AddRoot(GameObject* g);
  static void AddTemplateRoot(GameObject* g);
  static void RemoveTemplateRoot(GameObject* g);
  static void RemoveRoot(GameObject* g);
  static void RequestDestroy(Object* o, float delay);
  static void DestroyNow(Object* o);
  static void DestroyObjectTree(GameObject* g);
  static void DestroyComponentNow(Component* c);
  static void ProcessDestroyQueue();
  static void DestroySceneObjects(int keepScene);

  // Delayed calls.
  static void AddInvoke(Component* c, const MethodInfo* m, float delay, float rate);
  static void CancelInvokes(const Component* c, std::string_view method, bool all);
  static bool HasInvoke(const Component* c, std::string_view method, bool any);
  static void RunInvokes();

  // Routines.
  static RoutineId StartRoutine(Component* owner, Routine r);
  static RoutineId StartRoutineHandle(Component* owner, Routine::Handle h);
  static void StopRoutine(RoutineId id);
  static void StopRoutinesOf(const Component* owner);
  static bool IsRoutineAlive(RoutineId id);
  static void ResumeRoutine(size_t index);
  static void RunRoutines();

  static void RunStarts();
  static void RunFixedStep();
  static void CompactLists();

  friend struct Routine::promise_type;
  // Tell the watches of a change of shape (see WatchShape).
  static void ComponentShapeChanged(const Component* c);
  static void JoinMembers(Component* c);
  static void ForgetMember(Component* c);
  static void JoinEnabled(Component* c);
  static void LeaveEnabled(Component* c);
  static void OwnComponentsShapeChanged(const GameObject* g);
  static void SubtreeShapeChanged(const GameObject* g);

  static int currentScene_;
};

}  // namespace velmora
