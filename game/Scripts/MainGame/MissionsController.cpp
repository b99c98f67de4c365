/*
 * Supplies the mission side of a goal box: Describe names the data, calls and phrases of a
 * mission, and SetValueContent turns a mission string into two pictures and two numbers.
 */
#include "game/Scripts/MainGame/MissionsController.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/ScoreProtocol.h"
#include "game/Scripts/Generals/SplitFields.h"

namespace velmora {

namespace {

// Mission string: 0, 1 the server's; 2 item kind; 3 number; 4 reward kind; 5 amount.
constexpr size_t kMissionFields = 6;

// Gives a pointer to the entry, or null when the index is outside the list. The sign is tested
// before the cast, because -1 as size_t would be a huge number.
template <class List>
auto* At(List& list, int index) {
  return index >= 0 && size_t(index) < list.size() ? &list[size_t(index)] : nullptr;
}

}  // namespace

void MissionsController::Reflect(TypeBuilder<MissionsController>& t) {
  ReflectBox(t);
  t.Field<&MissionsController::iconRequire>("iconRequire");
  t.Field<&MissionsController::iconResult>("iconResult");
  t.Field<&MissionsController::numRequire>("numRequire");
  t.Field<&MissionsController::numResult>("numResult");
  t.Method<&MissionsController::GetNewMissions>("GetNewMissions");
}

// The values fill Goal by position, so their order must follow its declaration; two neighbours of
// one type could be swapped without a compile error. Most are addresses, so the box works on the
// live values in Modules.
GoalBoxController::Goal MissionsController::Describe() const {
  return {&Modules::dataMissionsUse,
          &Modules::dataMissionsNew,
          &Modules::dataMissionsOld,
          &Modules::autoGetMissions,
          &Modules::newMissions,
          kMissionFields,
          &Modules::linkGetMissions,
          ScoreProtocol::MissionsForm(),
          &Modules::ResetMissions,
          &Modules::SaveDataMissions,
          &AllLanguages::menuMissions,
          &AllLanguages::menuTitleMissions,
          &AllLanguages::menuNoteMissions,
          &AllLanguages::menuNoMissions};
}

// With fields 2 to 5 holding 4, 30, 1 and 500, the box shows the icon of listMissions[4] with
// "x30" and listIconBonus[1] with "x500". A string with too few fields leaves the box as it was.
void MissionsController::SetValueContent(const std::string& dataString) {
  std::vector<std::string> f = SplitFields(dataString);
  if (f.size() < kMissionFields) return;
  // The kinds index the game's own lists; one the lists do not have keeps
  // the template's picture rather than reading past them.
  if (Image* image = iconRequire.Get())
    if (auto* d = At(Modules::listMissions, Modules::IntParseFast(f[2]))) image->sprite = d->icon;
  if (Text* t = numRequire.Get()) t->text = "x" + f[3];
  if (Image* image = iconResult.Get())
    if (auto* icon = At(Modules::listIconBonus, Modules::IntParseFast(f[4]))) image->sprite = *icon;
  if (Text* t = numResult.Get()) t->text = "x" + f[5];
}

}  // namespace velmora
