// On a board model shown outside a run (the menu's pictures of the board):
// when switched on, gives its parent the mesh and material of the board the
// player has chosen. The first record with that code wins; a code without a
// record leaves the model as it is.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace velmora {

struct SetupMeshHoverboard {
  std::string id;
  Ref<Mesh> mesh;
  Ref<Material> material;

  SetupMeshHoverboard() = default;
  SetupMeshHoverboard(std::string idInput, Ref<Mesh> meshInput, Ref<Material> materialInput)
      : id(std::move(idInput)), mesh(meshInput), material(materialInput) {}
};

template <>
struct RecordFields<SetupMeshHoverboard> {
  static constexpr auto fields =
      std::make_tuple(RecordField{"id", &SetupMeshHoverboard::id}, RecordField{"mesh", &SetupMeshHoverboard::mesh},
                      RecordField{"material", &SetupMeshHoverboard::material});
};

class ChangeMeshHoverboard : public Component {
 public:
  std::vector<SetupMeshHoverboard> listHoverboard;

  static void Reflect(TypeBuilder<ChangeMeshHoverboard>& t) {
    t.Field<&ChangeMeshHoverboard::listHoverboard>("listHoverboard");
  }

  void OnEnable() override;
};

}  // namespace velmora
