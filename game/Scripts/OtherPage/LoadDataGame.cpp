#include "game/Scripts/OtherPage/LoadDataGame.h"

#include <algorithm>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/platform/PreferenceStore.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/SaveLoadData.h"

namespace velmora {

void LoadDataGame::Awake() {
  Screen::sleepTimeout = Screen::kSystemSetting;
  Time::SetTimeScale(1);
  PreferenceStore& prefs = SaveLoadData::Prefs();
  int launches = prefs.GetInt("SaveTotalUseGame", 0);
  if (launches == 0) {
    // The free-reward waiting times start with the first launch.
    Modules::SaveNewDateTime("GetSkis");
    Modules::SaveNewDateTime("GetKey");
  }
  // A hand-edited negative count restarts at 1 rather than going below it.
  Modules::totalUseGame = std::min(std::max(launches, 0) + 1, 1000);
  prefs.SetInt("SaveTotalUseGame", Modules::totalUseGame);
  prefs.Save();
  Modules::LoadDataSave();
  Modules::listResources = listResources;
}

}  // namespace velmora
