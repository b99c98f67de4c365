/*
 * Builds the text a player shares and drives the share box's button. The button goes through
 * Modules::ClickShareFB, while ShareGame composes the message, stores it in lastShareMessage and
 * traces it. Both message functions are static, so a share can be made without an open box.
 */
#include "game/Scripts/MainGame/MessageShareFB.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Trace.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/MenuBoxText.h"

namespace velmora {

MessageShareFB::MessageShareFB()
    : MenuPhraseBox({&AllLanguages::menuShare, &AllLanguages::menuNoteShare, &AllLanguages::menuButtonShare}) {}

void MessageShareFB::Reflect(TypeBuilder<MessageShareFB>& t) {
  t.Field<&MessageShareFB::textTitle>("textTitle");
  t.Field<&MessageShareFB::textNote>("textNote");
  t.Field<&MessageShareFB::textButton>("textButton");
  t.Method<&MessageShareFB::StartShowMessage>("StartShowMessage");
  t.Method<&MessageShareFB::ButtonShareClick>("ButtonShareClick");
  t.Method<&MessageShareFB::ButtonCloseClick>("ButtonCloseClick");
}

std::string MessageShareFB::ComposeShareMessage() {
  // With a detail of "Run far." and a score of 1234.4 the result starts "Run far. " and carries
  // "1234" between the start and end phrases. Only one trailing full stop is dropped.
  int i = Modules::indexLanguage;
  // The description is a sentence with its own full stop; one is enough.
  std::string detail = AllLanguages::Get(AllLanguages::menuInforDetail, i);
  if (!detail.empty() && detail.back() == '.') detail.pop_back();
  return detail + ". " + AllLanguages::Get(AllLanguages::menuInforStart, i) + " " +
         std::to_string(Mathf::RoundToInt(Modules::totalScore)) + " " + AllLanguages::Get(AllLanguages::menuInforEnd, i);
}

std::string MessageShareFB::ShareGame() {
  // Composed once, so the kept, traced and returned texts cannot differ.
  lastShareMessage = ComposeShareMessage();
  Trace::Event("share", {{"message", lastShareMessage}});
  return lastShareMessage;
}

void MessageShareFB::ButtonShareClick() {
  PlayMenuButtonSound();
  Modules::ClickShareFB();
  CloseMenuBox(gameObject());
}

}  // namespace velmora
