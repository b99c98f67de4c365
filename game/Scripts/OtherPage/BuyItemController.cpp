/*
 * Ties each single-use item code to its counter, cap and save call in Modules, and builds the
 * row's text from the counter. The three switches share the codes 2, 4 and 5 and have to stay in
 * step: a code added to CountOf alone would be counted but capped at 0 and not saved.
 */
#include "game/Scripts/OtherPage/BuyItemController.h"

#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

void BuyItemController::Reflect(TypeBuilder<BuyItemController>& t) {
  t.Field<&BuyItemController::codeItem>("codeItem");
  t.Field<&BuyItemController::textTotal>("textTotal");
  t.Method<&BuyItemController::LoadDataNow>("LoadDataNow");
}

void BuyItemController::LoadDataNow() { SetPhrase(textTotal.Get(), CountText(codeItem), true); }

std::string BuyItemController::CountText(int codeItem) {
  // Answered before the lookup because code 3 has no counter; it would otherwise read as a total
  // of 0, as an unknown code does.
  if (codeItem == 3) return AllLanguages::Get(AllLanguages::shopUseRight, Modules::indexLanguage);
  const int* count = CountOf(codeItem);
  return AllLanguages::Get(AllLanguages::shopTotal, Modules::indexLanguage) + " " + std::to_string(count ? *count : 0);
}

// Gives the address of the total so that a purchase can raise it in place. Callers must test for
// null first.
int* BuyItemController::CountOf(int codeItem) {
  switch (codeItem) {
    case 2: return &Modules::totalSkis;
    case 4: return &Modules::totalHeadStart;
    case 5: return &Modules::totalScoreBooster;
    default: return nullptr;
  }
}

int BuyItemController::MaxOf(int codeItem) {
  switch (codeItem) {
    case 2: return Modules::maxHoverboard;
    case 4: return Modules::maxHeadstart;
    case 5: return Modules::maxScorebooster;
    default: return 0;
  }
}

void BuyItemController::SaveCount(int codeItem) {
  switch (codeItem) {
    case 2: Modules::SaveSkis(); break;
    case 4: Modules::SaveHeadStart(); break;
    case 5: Modules::SaveScoreBooster(); break;
    default: break;
  }
}

}  // namespace velmora
