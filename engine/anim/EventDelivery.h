// Calls a clip event's method on the animated object, as SendMessage does:
// on every component of the object that has a method of that name.
//
// The components are gathered into a list the caller keeps, so that a
// handler may add or remove components safely and a steady stream of
// events allocates nothing after the first.
#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace velmora {

class Component;
class GameObject;
struct AnimationEvent;

class EventDelivery {
 public:
  void Deliver(GameObject* target, const AnimationEvent& e);

 private:
  std::vector<Ref<Component>> scratch_;
  bool busy_ = false;  // a handler made this same player deliver again
};

}  // namespace velmora
