/*
 * Shows an upgrade row's price and progress, and maps item codes to the shared levels in Modules.
 * LoadDataNow reads the level through LevelOf and derives both displays from it. After a level is
 * changed through that pointer, SaveLevel stores it and LoadDataNow refreshes the row.
 */
#include "game/Scripts/OtherPage/UpgradesController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

void UpgradesController::Reflect(TypeBuilder<UpgradesController>& t) {
  t.Field<&UpgradesController::codeItem>("codeItem");
  t.Field<&UpgradesController::progressBox>("progressBox");
  t.Field<&UpgradesController::textCost>("textCost");
  t.Field<&UpgradesController::textNote>("textNote");
  t.Field<&UpgradesController::maxCost>("maxCost");
  t.Method<&UpgradesController::LoadDataNow>("LoadDataNow");
}

void UpgradesController::Start() {
  LoadDataNow();
  if (Text* note = textNote.Get()) note->gameObject()->SetActive(false);
}

void UpgradesController::LoadDataNow() {
  // An unknown code counts as level 0, so the row still shows a price and an empty bar.
  const int* level = LevelOf(codeItem);
  int now = level ? *level : 0;
  if (Text* cost = textCost.Get()) cost->text = std::to_string(Price(now, maxCost));
  // Level 3 of 6 fills half the bar. A maximum of zero or less gives a full bar and avoids the
  // division.
  if (Image* bar = progressBox.Get())
    bar->fillAmount = Modules::maxLevelItem > 0 ? std::clamp(float(now) / float(Modules::maxLevelItem), 0.0f, 1.0f) : 1;
}

// The price doubles with each level: 500 at level 0, 1000 at level 1, 2000 at level 2, until
// maxCost caps it. Negative levels cost the same as level 0.
int UpgradesController::Price(int level, float maxCost) {
  // In doubles: a hand-edited level must not overflow into a negative price.
  double price = 250.0 * std::pow(2.0, double(std::max(level, 0) + 1));
  // The cap is applied before the conversion, because a double beyond the range of int can't be
  // converted.
  return int(std::min(price, double(maxCost)));
}

// Returns the address of the shared level itself, so writing through it changes the level
// everywhere; callers must check for null.
int* UpgradesController::LevelOf(int codeItem) {
  switch (codeItem) {
    case 0: return &Modules::levelUpgradeRocket;
    case 1: return &Modules::levelUpgradePower;
    case 2: return &Modules::levelUpgradeMagnet;
    case 3: return &Modules::levelUpgradeXPoint;
    case 4: return &Modules::levelUpgradeCable;
    case 5: return &Modules::levelUpgradeSkis;
    default: return nullptr;
  }
}

// The codes must stay paired as in LevelOf, or a changed level would go unsaved while another is
// written.
void UpgradesController::SaveLevel(int codeItem) {
  switch (codeItem) {
    case 0: Modules::SaveLevelRocket(); break;
    case 1: Modules::SaveLevelPower(); break;
    case 2: Modules::SaveLevelMagnet(); break;
    case 3: Modules::SaveLevelXPoint(); break;
    case 4: Modules::SaveLevelCable(); break;
    case 5: Modules::SaveLevelSkis(); break;
    default: break;
  }
}

}  // namespace velmora
