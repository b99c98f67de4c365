// The rival panel of a run: once the rivals have arrived (or the checks ran
// out), the panel shows the next score to beat, the lowest rival still at
// or above the player's best, or the player's own best when there is none.
// TerrainController's rival step takes it from there.
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/ScoreProtocol.h"
#include "game/Scripts/Generals/UpperCase.h"
#include "game/Scripts/MainGame/PageMainGame.h"

namespace velmora {

namespace {

template <class T>
T* PanelChild(const Ref<GameObject>& panel, const char* name) {
  GameObject* p = panel.Get();
  GameObject* c = p ? Modules::GetChildObject(p, name) : nullptr;
  return c ? c->GetComponent<T>() : nullptr;
}

}  // namespace

void PageMainGame::CheckAvatarEnemy() {
  // A race shows its rival panel at once: the rival can crash in the first
  // second, and his result needs the panel. (The ghosts are not for races.)
  if (Modules::fbNameEnemy.empty() && !Modules::startViewOnline) {
    ++Runtime;
    if (Runtime <= maxTime) {
      Invoke("CheckAvatarEnemy", 1);
      return;
    }
  }
  Runtime = 0;
  UpdateAvatarEnemy();
}

void PageMainGame::UpdateAvatarEnemy() {
  if (Modules::startViewOnline) {
    if (GameObject* view = Modules::panelViewEnemy.Get()) {
      view->SetActive(true);
      view->SendMessage("ResetView");
    }
  } else if (GameObject* panel = Modules::panelHighScoreNow.Get()) {
    panel->SetActive(true);
  }
  Modules::totalScoreNow = Modules::totalScore;
  Image* avatar = PanelChild<Image>(Modules::panelHighScoreNow, "Avatar");
  Text* name = PanelChild<Text>(Modules::panelHighScoreNow, "TextHighScore");
  const int language = Modules::indexLanguage;
  if (Modules::fbNameEnemy.empty()) {
    if (Modules::fbMyAvatar) {
      if (avatar) avatar->sprite = Modules::fbMyAvatar;
      if (name) name->text = UpperCase(Modules::fbName);
    } else {
      if (avatar) avatar->sprite = Modules::iconAvatarNull;
      if (name) name->text = AllLanguages::Get(AllLanguages::playHighScore, language);
    }
    if (name) name->font = AllLanguages::Get(AllLanguages::listFontLangA, language);
    return;
  }
  StartCoroutine(LoadImage(Modules::fbAvatarEnemy.back()));
  if (name) {
    name->text = UpperCase(Modules::fbNameEnemy.back());
    name->font = AllLanguages::Get(AllLanguages::listFontLangA, language);
  }
  Modules::totalScoreNow = Modules::fbHighScore.back();
}

Routine PageMainGame::LoadImage(std::string url) {
  // Named, not temporaries: GCC 12 mishandles a lambda inside a co_await
  // expression.
  std::function<void(Ref<Sprite>)> use = [url](Ref<Sprite> sprite) {
    // A slow picture of a rival already passed must not land beside the
    // next rival's name.
    if (Modules::fbAvatarEnemy.empty() || Modules::fbAvatarEnemy.back() != url) return;
    if (Image* avatar = PanelChild<Image>(Modules::panelHighScoreNow, "Avatar")) avatar->sprite = sprite;
  };
  Routine load = ScoreProtocol::LoadAvatar(url, std::move(use));
  co_await std::move(load);
}

}  // namespace velmora
