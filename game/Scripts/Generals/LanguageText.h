// What every page and box does with the phrase table: a Text set to a phrase
// of the current language in that language's font, and parts of the interface
// switched on and off through references that may be empty. Each call is a
// no-op on a missing object, so a scene without one of its parts still opens.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace velmora {

class GameObject;
class Text;

// The phrase in the current language (Modules::indexLanguage).
const std::string& Say(const std::vector<std::string>& phrase);

// The current language's font A (titles, buttons, labels, values) or, with
// secondFont, font B (notes and longer explanations).
const std::string& LanguageFont(bool secondFont = false);

// The phrase in the current language, in that language's font A or B.
void SetPhrase(Text* t, const std::vector<std::string>& phrase, bool secondFont = false);

// A text already in the current language (a composed phrase or a number), in
// that language's font A or B.
void SetPhrase(Text* t, const std::string& text, bool secondFont = false);

void Show(GameObject* g, bool on);
void Show(const Ref<GameObject>& g, bool on);
// Switches the object that carries the text.
void Show(Text* t, bool on);

// Whether the object itself is switched on (its parents aside).
bool Shown(const Ref<GameObject>& g);

}  // namespace velmora
