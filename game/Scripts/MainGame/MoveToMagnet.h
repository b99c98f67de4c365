// Added to a coin while a magnet pulls it: the coin leaves its piece, flies
// to its target and is counted when it arrives.
#pragma once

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

 private:
  bool done_ = false;
};

}  // namespace velmora
