/*
 * Fills the box's three texts from the phrase lists its derived class supplies, and closes it on
 * button or back key.
 */
#include "game/Scripts/MainGame/MenuPhraseBox.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/Scripts/MainGame/MenuBoxText.h"

namespace velmora {

void MenuPhraseBox::OnEnable() { TraceBox(gameObject(), true); }
void MenuPhraseBox::OnDisable() { TraceBox(gameObject(), false); }

void MenuPhraseBox::Update() {
  if (TakeBackKey()) ButtonCloseClick();
}

// The lists are reached through pointers, so all three in phrases_ must be non-null.
void MenuPhraseBox::StartShowMessage() {
  SetPhrase(textTitle.Get(), *phrases_.title);
  SetPhrase(textNote.Get(), *phrases_.note, true);
  SetPhrase(textButton.Get(), *phrases_.button);
}

void MenuPhraseBox::ButtonCloseClick() {
  CloseMenuBox(gameObject());
  PlayMenuButtonSound();
}

}  // namespace velmora
