// Added to a coin while a magnet pulls it: the coin leaves its piece, flies
// to its target and is counted when it arrives.
#pragma once

#include <cstddef>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class MoveToMagnet : public Component {
 public:
  Ref<GameObject> myMagnet;
  float speedMove = 0.1f;
  float radiusEnd = 0.1f;
  Ref<Transform> oldParent;

  static void Reflect(TypeBuilder<MoveToMagnet>& t);

  void Start() override;
  void FixedUpdate() override;
  void DestroyMe();

  // One is made for every coin a magnet pulls: their storage is kept and
  // handed out again instead of going back to the heap.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  // Makes storage for `more` of them now, while content loads.
  static void KeepStorage(std::size_t more);

 private:
  bool done_ = false;
};

}  // namespace velmora
