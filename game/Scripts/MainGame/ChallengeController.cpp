/*
 * Supplies the challenge-specific half of a box that GoalBoxController drives: the base reads and
 * writes the challenge through the pointers from Describe, and hands the chosen string to
 * SetValueContent for display.
 */
#include "game/Scripts/MainGame/ChallengeController.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/ScoreProtocol.h"

namespace velmora {

namespace {

// Challenge string: 0, 1 the server's; 2 the word; 3 reward kind; 4 "min,max".
constexpr size_t kChallengeFields = 5;

}  // namespace

void ChallengeController::Reflect(TypeBuilder<ChallengeController>& t) {
  ReflectBox(t);
  t.Field<&ChallengeController::textValueText>("textValueText");
  t.Method<&ChallengeController::GetNewChallenge>("GetNewChallenge");
}

// Values are matched by position, so their order must stay that of Goal's fields.
GoalBoxController::Goal ChallengeController::Describe() const {
  return {&Modules::dataChallengeUse,
          &Modules::dataChallengeNew,
          &Modules::dataChallengeOld,
          &Modules::autoGetChallenge,
          &Modules::newChallenge,
          kChallengeFields,
          &Modules::linkGetChallenge,
          ScoreProtocol::ChallengeForm(),
          &Modules::ResetChallenge,
          &Modules::SaveDataChallenge,
          &AllLanguages::menuChallenge,
          &AllLanguages::menuTitleChallenge,
          &AllLanguages::menuNoteChallenge,
          &AllLanguages::menuNoChallenge};
}

void ChallengeController::SetValueContent(const std::string& dataString) {
  // The word is the third field.
  size_t a = dataString.find(';');
  // A failed search is passed on, because npos + 1 wraps to 0 and would search from the start
  // again.
  size_t b = a == std::string::npos ? a : dataString.find(';', a + 1);
  size_t c = b == std::string::npos ? b : dataString.find(';', b + 1);
  if (c == std::string::npos) return;
  // For "a;b;star;x;1,5" b is 3 and c is 8, so four characters from index 4 give "star".
  if (Text* t = textValueText.Get()) t->text = dataString.substr(b + 1, c - b - 1);
}

}  // namespace velmora
