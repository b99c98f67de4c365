// Makes a copy of its template as its own child when it starts (a board
// model that picks its look with ChangeMeshHoverboard).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class AddChangeMesh : public Component {
 public:
  Ref<GameObject> objectCheck;

  static void Reflect(TypeBuilder<AddChangeMesh>& t) { t.Field<&AddChangeMesh::objectCheck>("objectCheck"); }

  void Start() override;
};

}  // namespace velmora
