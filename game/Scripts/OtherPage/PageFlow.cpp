/*
 * Moves between pages by switching their containers on and off, and sends CallStart to the
 * MainCamera child of a page being opened. The two ways back to the main game reset it if
 * statusGame is over; otherwise they check for a tap or show the menu.
 */
#include "game/Scripts/OtherPage/PageFlow.h"

#include "engine/core/GameObject.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/PageMainGame.h"

namespace velmora {

namespace {

void SendStart(GameObject* container) {
  if (GameObject* cam = container ? Modules::GetChildObject(container, "MainCamera") : nullptr)
    cam->SendMessage("CallStart");
}

}  // namespace

void HideMainLayers() {
  if (PageMainGame* main = PageMainGame::Instance()) {
    Show(main->containUIMenu, false);
    Show(main->containUIPlay, false);
  }
}

void StartPage(GameObject* container) {
  if (!container) return;
  // Switched on first, so the page is active when CallStart arrives.
  container->SetActive(true);
  SendStart(container);
}

void SwitchPage(GameObject* from, GameObject* to) {
  Show(to, true);
  Show(from, false);
  SendStart(to);
}

void PlayFromPage(GameObject* page) {
  // Set before the reset or tap check below, so it already holds when they run.
  Modules::autoTapPlay = true;
  Show(Modules::containMainGame, true);
  Show(page, false);
  if (PageMainGame* main = PageMainGame::Instance()) {
    if (Modules::statusGame == StatusGame::over)
      main->ResetGame();
    else
      main->CheckTapNow();
  }
}

void GoHomeFromPage(GameObject* page) {
  Show(Modules::containMainGame, true);
  Show(page, false);
  PageMainGame* main = PageMainGame::Instance();
  if (!main) return;
  if (Modules::statusGame == StatusGame::over)
    main->ResetGame();
  else
    Show(main->containUIMenu, true);
}

}  // namespace velmora
