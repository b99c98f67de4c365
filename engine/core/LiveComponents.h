// Every component of one type under the live roots, in the order a walk of
// the tree from the roots meets them (roots in creation order, parents
// before children, children in order). The list is made again only when
// such a component's place in the tree has changed (Engine::WatchShape),
// so reading it each frame costs nothing while objects merely move or are
// switched on and off, or while other parts of the tree change. It holds
// switched-off components too: callers check activeInHierarchy or
// isActiveAndEnabled, as they must anyway.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace velmora {

template <class T>
class LiveComponents {
 public:
  const std::vector<T*>& Get() {
    uint64_t now = Engine::ShapeVersion(watch_);
    if (version_ != now) {
      list_.clear();
      for (GameObject* root : Engine::Roots())
        if (root) root->GetComponentsInChildren<T>(list_, true);
      version_ = now;
      ++rebuilds_;
    }
    return list_;
  }
  // How often the list was made again; for benches and tests.
  uint64_t rebuilds() const { return rebuilds_; }

 private:
  static bool Matches(const Component* c) { return ComponentCast<T>(const_cast<Component*>(c)) != nullptr; }
  int watch_ = Engine::WatchShape(&Matches);
  std::vector<T*> list_;
  uint64_t version_ = 0;
  uint64_t rebuilds_ = 0;
};

}  // namespace velmora
