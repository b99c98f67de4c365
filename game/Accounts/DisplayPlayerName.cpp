#include "game/Accounts/DisplayPlayerName.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/Accounts/PlayfabManager.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

void DisplayPlayerName::Reflect(TypeBuilder<DisplayPlayerName>& t) {
  t.Field<&DisplayPlayerName::PlayerNameText>("PlayerNameText");
  t.Field<&DisplayPlayerName::panelName>("panelName");
  t.Method<&DisplayPlayerName::ButtonLeaderboardClick>("ButtonLeaderboardClick");
}

void DisplayPlayerName::Start() { StartCoroutine(NameLoop()); }

Routine DisplayPlayerName::NameLoop() {
  for (;;) {
    ShowName();
    co_await WaitForSeconds{kLoopSeconds};
  }
}

// A name set while the label shows is on it in the next frame, not 20 s later.
void DisplayPlayerName::Update() {
  Text* t = PlayerNameText.Get();
  if (t && !PlayfabManager::PlayerName.empty() && t->text != PlayfabManager::PlayerName) ShowName();
}

void DisplayPlayerName::ShowName() {
  const std::string& name = PlayfabManager::PlayerName;
  if (!name.empty()) {
    // Names are shown as typed (never as markup), in the language's font.
    if (Text* t = PlayerNameText.Get()) {
      SetPhrase(t, name);
      t->supportRichText = false;
    }
  }
  Show(panelName, !name.empty());
}

void DisplayPlayerName::ButtonLeaderboardClick() {
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
  if (PlayfabManager* m = PlayfabManager::Instance.Get()) m->GetLeaderboard();
}

}  // namespace velmora
