#include "game/Scripts/MainGame/MessageBonusFirst.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

void MessageBonusFirst::OnEnable() { Trace::Event("box", {{"name", gameObject()->name()}, {"action", "open"}}); }
void MessageBonusFirst::OnDisable() { Trace::Event("box", {{"name", gameObject()->name()}, {"action", "close"}}); }

void MessageBonusFirst::ButtonCloseBox() {
  gameObject()->SetActive(false);
  Modules::HandleGameOver();
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
}

}  // namespace velmora
