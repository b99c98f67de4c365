// A hoverboard's entry in the catalogue of boards: its code, its price, its
// description and an optional sale badge.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Sprite.h"

namespace velmora {

class SkisController : public Component {
 public:
  std::string idSkis = "001";
  float costSkis = 10000;
  // Index into the hoverboard descriptions of the language table.
  int noteSkis = 0;
  Ref<Sprite> iconSale;

  static void Reflect(TypeBuilder<SkisController>& t) {
    t.Field<&SkisController::idSkis>("idSkis");
    t.Field<&SkisController::costSkis>("costSkis");
    t.Field<&SkisController::noteSkis>("noteSkis");
    t.Field<&SkisController::iconSale>("iconSale");
  }
};

}  // namespace velmora
