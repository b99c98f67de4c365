// The state record's part in the in-run boxes: the one-time bonus of the
// first game over and the look of the video-share buttons.
#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/Recorder.h"

namespace velmora {

void Modules::ShowBonusFirst() {
  totalCoin += 5000;
  SaveCoin();
  if (std::find(listSkisUnlock.begin(), listSkisUnlock.end(), codeSkisReward) == listSkisUnlock.end()) {
    listSkisUnlock.push_back(codeSkisReward);
    SaveListSkisUnlock();
  }
  bonusFirst = 1;
  SaveBonusWinFirst();
  if (GameObject* box = bonusFirstBox.Get()) {
    box->SetActive(true);
    if (auto* a = box->GetComponent<Animator>()) a->SetTrigger("TriOpen");
  } else {
    HandleGameOver();  // no box to close: the run still ends
  }
}

void Modules::SetStatusButShareVideo(GameObject* objButton) {
  if (!objButton) return;
  Recorder* recorder = Recorder::Instance();
  objButton->SendMessage(recorder && recorder->isAvailableVideo ? "Enable" : "Disable");
}

}  // namespace velmora
