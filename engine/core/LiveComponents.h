// Every component of one type, kept from frame to frame instead of looked
// for again. ListOrder::Tree keeps those under the live roots in the order
// a walk of the tree meets them (roots in creation order, parents before
// children, children in order) and makes the list again only when such a
// component's place in the tree changes (Engine::WatchShape); ListOrder::Any
// keeps every one that exists in the order they were added and makes the
// list again only when one comes or goes (Engine::WatchMembers), however
// things move. Either way reading it while objects move in space or are
// switched on and off costs nothing. Those lists hold switched-off
// components too: callers check activeInHierarchy or isActiveAndEnabled.
// ListOrder::Enabled keeps only the enabled ones (Engine::WatchEnabled), in
// no set order, and is made again whenever one is switched on or off: for
// many components of which few are on at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace velmora {

enum class ListOrder {
  Tree,  // as a walk of the tree meets them; made again when their place changes
  Any,   // the order they were added; made again only when one comes or goes
  Enabled,  // only the enabled ones, in no set order; made again when one is switched
};

template <class T, ListOrder Order = ListOrder::Tree>
class LiveComponents {
 public:
  const std::vector<T*>& Get() {
    if constexpr (Order == ListOrder::Tree) {
      uint64_t now = Engine::ShapeVersion(watch_);
      if (version_ != now) {
        list_.clear();
        for (GameObject* root : Engine::Roots())
          if (root) root->GetComponentsInChildren<T>(list_, true);
        version_ = now;
        ++rebuilds_;
      }
    } else if constexpr (Order == ListOrder::Enabled) {
      uint64_t now = Engine::EnabledVersion(watch_);
      if (version_ != now) {
        list_.clear();
        for (Component* c : Engine::Enabled(watch_)) list_.push_back(ComponentCast<T>(c));
        version_ = now;
        ++rebuilds_;
      }
    } else {
      uint64_t now = Engine::MembersVersion(watch_);
      if (version_ != now) {
        // Templates and copies not yet placed are members too; they are
        // never active in the hierarchy, which every use checks.
        list_.clear();
        for (Component* c : Engine::Members(watch_)) list_.push_back(ComponentCast<T>(c));
        version_ = now;
        ++rebuilds_;
      }
    }
    return list_;
  }
  // How often the list was made again; for benches and tests.
  uint64_t rebuilds() const { return rebuilds_; }

 private:
  static bool Matches(const Component* c) { return ComponentCast<T>(const_cast<Component*>(c)) != nullptr; }
  int watch_ = Order == ListOrder::Tree      ? Engine::WatchShape(&Matches)
               : Order == ListOrder::Enabled ? Engine::WatchEnabled(&Matches)
                                             : Engine::WatchMembers(&Matches);
  std::vector<T*> list_;
  uint64_t version_ = 0;
  uint64_t rebuilds_ = 0;
};

}  // namespace velmora
