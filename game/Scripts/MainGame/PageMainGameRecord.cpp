// The main page's recorder buttons: record (start, pause, resume), stop and
// upload, and their looks.
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/Recorder.h"
#include "game/Scripts/MainGame/MenuNote.h"
#include "game/Scripts/MainGame/PageMainGame.h"

namespace velmora {

void PageMainGame::ButtonRecord() {
  Recorder* r = Recorder::Instance();
  if (!r) return;
  bool done = false;
  switch (statusRecord) {
    case 0: done = r->StartRecord(); break;
    case 1: done = r->PauseRecord(); break;
    case 2: done = r->ResumeRecord(); break;
    default: break;
  }
  // A successful call moves the state on: 0 (no clip) and 2 (paused) both become 1 (recording),
  // and 1 becomes 2. A refused call leaves the number alone, so the next press tries the same step
  // again.
  if (done) statusRecord = statusRecord == 1 ? 2 : 1;
  UpdateRecordButtons();
}

void PageMainGame::ButtonStopRecord() {
  Recorder* r = Recorder::Instance();
  if (r && r->StopRecord()) {
    // The state goes back to 0 only when the recorder confirms the stop, so after a failed stop
    // the stop button stays usable and the record button goes on from where it was.
    statusRecord = 0;
    MenuNote::Show(AllLanguages::Get(AllLanguages::menuVideoSaved, Modules::indexLanguage));
  }
  UpdateRecordButtons();
}

void PageMainGame::ButtonUploadVideo(std::string buttonPath) {
  // An empty path stands for the menu's own upload button; otherwise the button is looked up by
  // its path in the scene.
  GameObject* button = buttonPath.empty() ? butShareVideo.Get() : GameObject::Find(buttonPath);
  Recorder* r = Recorder::Instance();
  if (!r || !r->isAvailableVideo) {
    if (button) button->SendMessage("Disable");
    return;
  }
  if (r->ShareRecord()) {
    statusRecord = 0;
    MenuNote::Show(AllLanguages::Get(AllLanguages::menuVideoShared, Modules::indexLanguage));
  }
  UpdateRecordButtons();
}

void PageMainGame::UpdateRecordButtons() {
  Recorder* r = Recorder::Instance();
  bool ready = r && r->isEnable;
  if (GameObject* b = butRecord.Get()) b->SendMessage(ready ? "Enable" : "Disable");
  // Both 1 and 2 pass the test, so a paused clip can be stopped too.
  if (GameObject* b = butStopRecord.Get()) b->SendMessage(ready && statusRecord != 0 ? "Enable" : "Disable");
  Modules::SetStatusButShareVideo(butShareVideo.Get());
  if (Image* icon = imgRecordIcon.Get()) {
    // Only a clip that is being recorded gets the start colour; idle (0) and paused (2) share the
    // other one.
    Color c = statusRecord == 1 ? colorRecordStart : colorRecordStop;
    // Greyed out with the button while there is no recorder.
    if (!ready) c.a *= 0.45f;
    icon->color = c;
  }
}

}  // namespace velmora
