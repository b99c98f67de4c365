/*
 * Fills an inherited phrase box with the three rating phrases; the rate button opens the store
 * page and marks the game as rated, which stops the menu from offering the box again.
 */
#include "game/Scripts/MainGame/MessageRate.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Device.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/MenuBoxText.h"

namespace velmora {

namespace {
constexpr const char* kDefaultStorePage = "https://velmora.example/store";
}

MessageRate::MessageRate()
    : MenuPhraseBox({&AllLanguages::menuRate, &AllLanguages::menuNoteRate, &AllLanguages::menuButtonRate}) {}

void MessageRate::Reflect(TypeBuilder<MessageRate>& t) {
  t.Field<&MessageRate::textTitle>("textTitle");
  t.Field<&MessageRate::textNote>("textNote");
  t.Field<&MessageRate::textButton>("textButton");
  t.Method<&MessageRate::StartShowMessage>("StartShowMessage");
  t.Method<&MessageRate::ButtonRateClick>("ButtonRateClick");
  t.Method<&MessageRate::ButtonCloseClick>("ButtonCloseClick");
}

std::string MessageRate::StorePageAddress() { return Settings::Get("store_page", kDefaultStorePage); }

void MessageRate::ButtonRateClick() {
  PlayMenuButtonSound();
  Device::OpenURL(StorePageAddress());
  // The mark is set by the tap itself, since nothing reports back from the store page.
  // PageMainGame::CheckTapNow schedules the offer only while clickRate is 0.
  Modules::clickRate = 1;
  Modules::SaveRateGame();
  CloseMenuBox(gameObject());
}

}  // namespace velmora
