#include "game/Scripts/MainGame/MessageRate.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Trace.h"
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

void MessageRate::Reflect(TypeBuilder<MessageRate>& t) {
  t.Field<&MessageRate::textTitle>("textTitle");
  t.Field<&MessageRate::textNote>("textNote");
  t.Field<&MessageRate::textButton>("textButton");
  t.Method<&MessageRate::StartShowMessage>("StartShowMessage");
  t.Method<&MessageRate::ButtonRateClick>("ButtonRateClick");
  t.Method<&MessageRate::ButtonCloseClick>("ButtonCloseClick");
}

void MessageRate::OnEnable() { Trace::Event("box", {{"name", gameObject()->name()}, {"action", "open"}}); }
void MessageRate::OnDisable() { Trace::Event("box", {{"name", gameObject()->name()}, {"action", "close"}}); }

void MessageRate::Update() {
  if (Input::GetKeyDown(KeyCode::Escape)) {
    Input::UseKeyDown(KeyCode::Escape);
    ButtonCloseClick();
  }
}

void MessageRate::StartShowMessage() {
  SetMenuPhrase(textTitle.Get(), AllLanguages::menuRate);
  SetMenuPhrase(textNote.Get(), AllLanguages::menuNoteRate, true);
  SetMenuPhrase(textButton.Get(), AllLanguages::menuButtonRate);
}

std::string MessageRate::StorePageAddress() { return Settings::Get("store_page", kDefaultStorePage); }

void MessageRate::ButtonRateClick() {
  PlayMenuButtonSound();
  Device::OpenURL(StorePageAddress());
  Modules::clickRate = 1;
  Modules::SaveRateGame();
  CloseMenuBox(gameObject());
}

void MessageRate::ButtonCloseClick() {
  CloseMenuBox(gameObject());
  PlayMenuButtonSound();
}

}  // namespace velmora
