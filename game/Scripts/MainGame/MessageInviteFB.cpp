#include "game/Scripts/MainGame/MessageInviteFB.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Trace.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/MenuBoxText.h"

namespace velmora {

void MessageInviteFB::Reflect(TypeBuilder<MessageInviteFB>& t) {
  t.Field<&MessageInviteFB::textTitle>("textTitle");
  t.Field<&MessageInviteFB::textNote>("textNote");
  t.Field<&MessageInviteFB::textButton>("textButton");
  t.Method<&MessageInviteFB::StartShowMessage>("StartShowMessage");
  t.Method<&MessageInviteFB::ButtonCloseClick>("ButtonCloseClick");
}

void MessageInviteFB::OnEnable() { Trace::Event("box", {{"name", gameObject()->name()}, {"action", "open"}}); }
void MessageInviteFB::OnDisable() { Trace::Event("box", {{"name", gameObject()->name()}, {"action", "close"}}); }

void MessageInviteFB::Update() {
  if (Input::GetKeyDown(KeyCode::Escape)) {
    Input::UseKeyDown(KeyCode::Escape);
    ButtonCloseClick();
  }
}

void MessageInviteFB::StartShowMessage() {
  SetMenuPhrase(textTitle.Get(), AllLanguages::menuTitleInvite);
  SetMenuPhrase(textNote.Get(), AllLanguages::menuNoteInvite, true);
  SetMenuPhrase(textButton.Get(), AllLanguages::menuButtonInvite);
}

void MessageInviteFB::ButtonCloseClick() {
  CloseMenuBox(gameObject());
  PlayMenuButtonSound();
}

}  // namespace velmora
