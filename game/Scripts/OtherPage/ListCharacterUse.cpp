/*
 * Copies both catalogue lists into Modules, replacing whatever lists were held there before.
 */
#include "game/Scripts/OtherPage/ListCharacterUse.h"

#include "engine/core/GameObject.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

void ListCharacterUse::Start() {
  Modules::listHeroUse = listHeroUse;
  Modules::listSkisUse = listSkisUse;
}

}  // namespace velmora
