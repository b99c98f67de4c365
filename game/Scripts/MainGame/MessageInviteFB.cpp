/*
 * Binds the shared phrase box to the invite phrases and registers it for reflection.
 */
#include "game/Scripts/MainGame/MessageInviteFB.h"

#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"

namespace velmora {

MessageInviteFB::MessageInviteFB()
    : MenuPhraseBox({&AllLanguages::menuTitleInvite, &AllLanguages::menuNoteInvite, &AllLanguages::menuButtonInvite}) {}

void MessageInviteFB::Reflect(TypeBuilder<MessageInviteFB>& t) {
  // These members are inherited; MenuPhraseBox has no Reflect of its own, so they are registered
  // here.
  t.Field<&MessageInviteFB::textTitle>("textTitle");
  t.Field<&MessageInviteFB::textNote>("textNote");
  t.Field<&MessageInviteFB::textButton>("textButton");
  t.Method<&MessageInviteFB::StartShowMessage>("StartShowMessage");
  t.Method<&MessageInviteFB::ButtonCloseClick>("ButtonCloseClick");
}

}  // namespace velmora
