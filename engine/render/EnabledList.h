// The enabled components of one kind, kept by their OnEnable / OnDisable,
// so the renderer walks exactly what is drawn instead of the whole scene.
// Removal swaps the last entry into the hole; each member stores its index.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

template <class T>
class EnabledList {
 public:
  void Add(T* c, int32_t& index) {
    if (index >= 0) return;
    index = int32_t(items_.size());
    items_.push_back(c);
    indices_.push_back(&index);
  }
  void Remove(int32_t& index) {
    if (index < 0) return;
    size_t i = size_t(index), last = items_.size() - 1;
    items_[i] = items_[last];
    indices_[i] = indices_[last];
    *indices_[i] = int32_t(i);
    items_.pop_back();
    indices_.pop_back();
    index = -1;
  }
  const std::vector<T*>& items() const { return items_; }

 private:
  std::vector<T*> items_;
  std::vector<int32_t*> indices_;
};

}  // namespace velmora
