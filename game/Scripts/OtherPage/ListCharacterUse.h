// The hero and hoverboard catalogue: hands its templates to the state
// record when it starts; its object outlives the loading scene.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class ListCharacterUse : public Component {
 public:
  std::vector<Ref<GameObject>> listHeroUse;
  std::vector<Ref<GameObject>> listSkisUse;

  static void Reflect(TypeBuilder<ListCharacterUse>& t) {
    t.Field<&ListCharacterUse::listHeroUse>("listHeroUse");
    t.Field<&ListCharacterUse::listSkisUse>("listSkisUse");
  }

  void Awake() override { DontDestroyOnLoad(gameObject()); }
  void Start() override;
};

}  // namespace velmora
