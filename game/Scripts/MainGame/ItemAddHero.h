// On a power-up model the hero wears (hoverboard, sneakers, magnet, jetpack,
// hoverbike): where the model goes on each hero body.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

struct SetupItemBody {
  std::string codeBody;
  std::string nameBoneAdd;
  Vector3 localPoint;
  Vector3 localAngle;
  Vector3 localScale{1, 1, 1};

  SetupItemBody() = default;
  SetupItemBody(std::string codeBodyInput, std::string nameBoneAddInput, Vector3 localPointInput,
                Vector3 localAngleInput, Vector3 localScaleInput)
      : codeBody(std::move(codeBodyInput)),
        nameBoneAdd(std::move(nameBoneAddInput)),
        localPoint(localPointInput),
        localAngle(localAngleInput),
        localScale(localScaleInput) {}
};

template <>
struct RecordFields<SetupItemBody> {
  static constexpr auto fields = std::make_tuple(
      RecordField{"codeBody", &SetupItemBody::codeBody}, RecordField{"nameBoneAdd", &SetupItemBody::nameBoneAdd},
      RecordField{"localPoint", &SetupItemBody::localPoint}, RecordField{"localAngle", &SetupItemBody::localAngle},
      RecordField{"localScale", &SetupItemBody::localScale});
};

class ItemAddHero : public Component {
 public:
  std::vector<SetupItemBody> setupItem;

  static void Reflect(TypeBuilder<ItemAddHero>& t) { t.Field<&ItemAddHero::setupItem>("setupItem"); }

  // The record for a body code, or none.
  const SetupItemBody* Find(const std::string& codeBody) const {
    for (const auto& s : setupItem)
      if (s.codeBody == codeBody) return &s;
    return nullptr;
  }
};

}  // namespace velmora
