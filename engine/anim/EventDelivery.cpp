/*
 * Calls an event's method on the target's components through a list of Refs gathered beforehand,
 * so one destroyed by an earlier handler reads as none and is passed over.
 */
#include "engine/anim/EventDelivery.h"

#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

void EventDelivery::Deliver(GameObject* target, const AnimationEvent& e) {
  if (!target) return;
  Ref<GameObject> self = target;  // a handler may destroy the object at once
  std::vector<Ref<Component>> nested;
  // A nested delivery gets a list of its own: clearing scratch_ here would break the outer loop
  // still walking it.
  std::vector<Ref<Component>>& list = busy_ ? nested : scratch_;
  const bool outer = !busy_;
  busy_ = true;
  list.clear();
  for (Component* c : target->components()) list.emplace_back(c);
  bool any = false;
  for (const Ref<Component>& r : list) {
    Component* c = r.Get();
    if (!c || !c->type()) continue;
    if (const MethodInfo* m = c->type()->FindMethod(e.functionName)) {
      m->call(c, e.argument);
      any = true;
    }
  }
  list.clear();
  if (outer) busy_ = false;
  if (!any && self)
    LogWarningOnce("animation event \"" + e.functionName + "\" on \"" + self->name() + "\" has no receiver");
}

}  // namespace velmora
