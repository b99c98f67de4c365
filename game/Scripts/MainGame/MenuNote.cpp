/*
 * Puts the scene's one note behind static calls: Awake records the component, Show fills the panel
 * and sets a countdown, and Update hides it when that runs out.
 */
#include "game/Scripts/MainGame/MenuNote.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/LanguageText.h"

namespace velmora {

namespace {
MenuNote* instance = nullptr;
}  // namespace

void MenuNote::Reflect(TypeBuilder<MenuNote>& t) {
  t.Field<&MenuNote::panelNote>("panelNote");
  t.Field<&MenuNote::textNote>("textNote");
  t.Field<&MenuNote::timeShow>("timeShow");
}

void MenuNote::Awake() {
  instance = this;
  velmora::Show(panelNote, false);
}

void MenuNote::OnDestroy() {
  // A newer note may already have registered, and its pointer must survive this one's end.
  if (instance == this) instance = nullptr;
}

void MenuNote::Update() {
  // Zero or below means no note is up, so the panel is switched off once, as the count crosses
  // zero.
  if (left_ <= 0) return;
  left_ -= Time::unscaledDeltaTime();
  if (left_ <= 0) velmora::Show(panelNote, false);
}

void MenuNote::Show(const std::string& text) {
  if (!instance) return;
  SetPhrase(instance->textNote.Get(), text, true);
  velmora::Show(instance->panelNote, true);
  instance->left_ = instance->timeShow;
}

std::string MenuNote::Showing() {
  if (!instance || instance->left_ <= 0) return "";
  Text* t = instance->textNote.Get();
  return t ? t->text : "";
}

}  // namespace velmora
