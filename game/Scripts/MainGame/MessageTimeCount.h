// The resume count-down box: places a copy of the count-down number, whose
// real-time animation counts 3, 2, 1 and then lets game time run again.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;

class MessageTimeCount : public Component {
 public:
  Ref<GameObject> effectTimeShow;  // the count-down number, set from the pause box
  Vector3 pointShow{0, -35, 0};    // local position of the number in the box
  int numberBegin = 3;
  Ref<Text> textStartIn;

  static void Reflect(TypeBuilder<MessageTimeCount>& t);
  void OnEnable() override;
  void OnDisable() override;

  void StartCount();
};

}  // namespace velmora
