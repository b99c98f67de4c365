/*
 * Carries a name between an input field and the preference under playerNameKey: read at Start,
 * written back when SavePlayerName is called.
 */
#include "game/_Scripts/PlayerNameManager.h"

#include "engine/platform/PreferenceStore.h"
#include "engine/ui/InputField.h"
#include "game/Scripts/Generals/SaveLoadData.h"

namespace velmora {

void PlayerNameManager::Reflect(TypeBuilder<PlayerNameManager>& t) {
  t.Field<&PlayerNameManager::nameInputField>("nameInputField");
  t.Field<&PlayerNameManager::playerNameKey>("playerNameKey");
  t.Method<&PlayerNameManager::SavePlayerName>("SavePlayerName");
}

void PlayerNameManager::Start() {
  if (InputField* f = nameInputField.Get()) {
    // Without notifying, so that filling in the saved name does not count as the player typing it.
    f->SetTextWithoutNotify(SaveLoadData::Prefs().GetString(playerNameKey, ""));
  }
}

void PlayerNameManager::SavePlayerName() {
  InputField* f = nameInputField.Get();
  if (!f) return;
  SaveLoadData::Prefs().SetString(playerNameKey, f->text);
  SaveLoadData::Prefs().Save();
}

}  // namespace velmora
