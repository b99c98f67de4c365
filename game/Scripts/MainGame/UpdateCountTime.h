// The number of the resume count-down. Its animation runs on real time and
// calls UpdateValueCount once per number; after the last one game time
// runs again and the count-down box goes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;

class UpdateCountTime : public Component {
 public:
  Ref<GameObject> parentMe;  // the box to hide at the end
  int timeBegin = 3;
  Ref<Text> myText;

  static void Reflect(TypeBuilder<UpdateCountTime>& t);
  void Start() override;

  void UpdateValueCount();
};

}  // namespace velmora
