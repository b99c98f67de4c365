// What the boxes share: phrases set through LanguageText, a box opening and
// closing through its animation, the back key taken by the box on top, and
// the trace of a box opening and closing.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Trace.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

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

// Whether the back key went down this frame; if so the caller takes it, and
// nothing under the box sees the press.
inline bool TakeBackKey() {
  if (!Input::GetKeyDown(KeyCode::Escape)) return false;
  Input::UseKeyDown(KeyCode::Escape);
  return true;
}

// The "box" trace event of a box switched on (open) or off (close).
inline void TraceBox(GameObject* box, bool open) {
  Trace::Event("box", {{"name", box->name()}, {"action", open ? "open" : "close"}});
}

inline void PlayMenuButtonSound() { Modules::PlayAudioClipFree(Modules::audioButton.Get(), false); }

}  // namespace velmora
