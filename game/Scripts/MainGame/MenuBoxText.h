// What the menu's small boxes share: a phrase set with its font in the
// current language, and a box closing through its animation.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

// The phrase at the current language in that language's font A (titles,
// buttons, values) or font B (notes).
inline void SetMenuPhrase(Text* t, const std::vector<std::string>& phrase, bool secondFont = false) {
  if (!t) return;
  int i = Modules::indexLanguage;
  t->text = AllLanguages::Get(phrase, i);
  t->font = AllLanguages::Get(secondFont ? AllLanguages::listFontLangB : AllLanguages::listFontLangA, i);
}

// Fires "TriClose"; the closing clip ends by switching the box off. A box
// without an animation is switched off at once rather than left open.
inline void CloseMenuBox(GameObject* box) {
  if (!box || !box->activeSelf()) return;
  auto* a = box->GetComponent<Animator>();
  if (a && a->controller && a->enabled())
    a->SetTrigger("TriClose");
  else
    box->SetActive(false);
}

// Shows a box and fires "TriOpen".
inline void OpenMenuBox(GameObject* box) {
  if (!box) return;
  box->SetActive(true);
  if (auto* a = box->GetComponent<Animator>()) a->SetTrigger("TriOpen");
}

inline void PlayMenuButtonSound() { Modules::PlayAudioClipFree(Modules::audioButton.Get(), false); }

}  // namespace velmora
