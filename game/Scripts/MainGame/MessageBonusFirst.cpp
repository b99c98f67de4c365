/*
 * Traces the bonus box and, on closing, hands over to the game-over handling.
 */
#include "game/Scripts/MainGame/MessageBonusFirst.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/MenuBoxText.h"

namespace velmora {

void MessageBonusFirst::OnEnable() { TraceBox(gameObject(), true); }
void MessageBonusFirst::OnDisable() { TraceBox(gameObject(), false); }

void MessageBonusFirst::ButtonCloseBox() {
  // Switched off directly, without the closing animation that CloseMenuBox would trigger.
  gameObject()->SetActive(false);
  Modules::HandleGameOver();
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
}

}  // namespace velmora
