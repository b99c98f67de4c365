/*
 * Looks up phrases and fonts for Modules::indexLanguage at the moment of the call and writes them
 * to a Text, and switches interface objects on or off. Both SetPhrase overloads set text and font
 * together, and Shown reports an empty reference as off.
 */
#include "game/Scripts/Generals/LanguageText.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

const std::string& Say(const std::vector<std::string>& phrase) {
  return AllLanguages::Get(phrase, Modules::indexLanguage);
}

const std::string& LanguageFont(bool secondFont) {
  return AllLanguages::Get(secondFont ? AllLanguages::listFontLangB : AllLanguages::listFontLangA,
                           Modules::indexLanguage);
}

void SetPhrase(Text* t, const std::vector<std::string>& phrase, bool secondFont) {
  if (!t) return;
  t->text = Say(phrase);
  t->font = LanguageFont(secondFont);
}

// The text is used as given, without a lookup; only the font depends on the language.
void SetPhrase(Text* t, const std::string& text, bool secondFont) {
  if (!t) return;
  t->text = text;
  t->font = LanguageFont(secondFont);
}

void Show(GameObject* g, bool on) {
  if (g) g->SetActive(on);
}

void Show(const Ref<GameObject>& g, bool on) { Show(g.Get(), on); }

void Show(Text* t, bool on) {
  if (t) t->gameObject()->SetActive(on);
}

bool Shown(const Ref<GameObject>& g) {
  GameObject* o = g.Get();
  return o && o->activeSelf();
}

}  // namespace velmora
