// An upgrade row of the shop: writes the price of the next level and fills
// the level bar. Also the table of which level each upgrade code raises.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Image;
class Text;

class UpgradesController : public Component {
 public:
  // 0 jetpack, 1 super sneakers, 2 coin magnet, 3 score multiplier,
  // 4 hoverbike, 5 hoverboard.
  int codeItem = 0;
  Ref<Image> progressBox;
  Ref<Text> textCost;
  Ref<Text> textNote;
  float maxCost = 256000;

  static void Reflect(TypeBuilder<UpgradesController>& t);

  void Start() override;

  void LoadDataNow();

  // 250 coins times 2 to the power (level + 1), at most maxCost.
  static int Price(int level, float maxCost);
  // The level an upgrade code raises, and its writer; none for an unknown code.
  static int* LevelOf(int codeItem);
  static void SaveLevel(int codeItem);
};

}  // namespace velmora
