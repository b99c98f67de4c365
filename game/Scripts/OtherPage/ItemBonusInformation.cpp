/*
 * Registers the reward template's three fields under their own names, so that they can be
 * addressed by string.
 */
#include "game/Scripts/OtherPage/ItemBonusInformation.h"

namespace velmora {

void ItemBonusInformation::Reflect(TypeBuilder<ItemBonusInformation>& t) {
  t.Field<&ItemBonusInformation::codeItem>("codeItem");
  t.Field<&ItemBonusInformation::indexInfo>("indexInfo");
  t.Field<&ItemBonusInformation::valueItem>("valueItem");
}

}  // namespace velmora
