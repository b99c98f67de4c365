/*
 * Passes the game's recording requests to the platform's recorder service and brings the service's
 * notices back to the main page's buttons. Start installs the two listeners; the ready notice sets
 * isEnable, which the public operations check before they do anything. A successful start marks a
 * clip as available and a finished upload clears that mark. Stopping a clip, or setting a new
 * target, loads the last thumbnail file into the target texture.
 */
#include "game/Scripts/Generals/Recorder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/picture/Picture.h"
#include "engine/platform/RecorderService.h"
#include "engine/ui/Texture.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/PageMainGame.h"

namespace velmora {

namespace {
Recorder* instance = nullptr;
}  // namespace

void Recorder::Reflect(TypeBuilder<Recorder>&) {}

Recorder* Recorder::Instance() { return instance; }

// The recorder that woke last is the one Instance() returns and the listeners reach.
void Recorder::Awake() { instance = this; }

void Recorder::Start() {
  // The service answers at once with what it knows, and again whenever
  // that changes; the handlers reach this recorder only while it lives.
  RecorderService::SetReadyListener([](bool ready) {
    if (instance) instance->OnReadyForRecording(ready);
  });
  RecorderService::SetUploadListener([] {
    if (instance) instance->OnUploadCompleted();
  });
}

void Recorder::OnDestroy() {
  // A recorder that has been replaced must not remove the listeners its successor relies on.
  if (instance != this) return;
  instance = nullptr;
  RecorderService::SetReadyListener(nullptr);
  RecorderService::SetUploadListener(nullptr);
}

void Recorder::OnReadyForRecording(bool ready) {
  isEnable = ready;
  // The page may not exist when the service reports, so the state is stored first and the buttons
  // are refreshed only if there is a page.
  if (PageMainGame* page = PageMainGame::Instance()) page->UpdateRecordButtons();
}

void Recorder::OnUploadCompleted() {
  isAvailableVideo = false;
  if (PageMainGame* page = PageMainGame::Instance()) page->UpdateRecordButtons();
}

bool Recorder::StartRecord() {
  // A refused start leaves isAvailableVideo as it was, so an earlier clip that was not uploaded
  // still counts.
  if (!isEnable || !RecorderService::Start()) return false;
  isAvailableVideo = true;
  return true;
}

bool Recorder::StopRecord() {
  if (!isEnable || RecorderService::state() == RecorderState::stopped) return false;
  if (!RecorderService::Stop()) return false;
  ShowThumbnail();
  return true;
}

bool Recorder::PauseRecord() { return isEnable && RecorderService::Pause(); }
bool Recorder::ResumeRecord() { return isEnable && RecorderService::Resume(); }
bool Recorder::TakeThumbnail() { return isEnable && RecorderService::TakeThumbnail(); }
bool Recorder::PlayRecord() { return isEnable && RecorderService::PlayLast(); }

void Recorder::SetThumbnail(Texture* target) {
  if (!isEnable) return;
  // The target is remembered as well as filled, so it may be set before or after a clip is
  // stopped. While recording is not enabled it is not kept.
  thumbnailTarget_ = target;
  ShowThumbnail();
}

// Reads the whole file into memory because DecodePicture works on a byte string. A missing target,
// a missing file or a failed decode leaves the texture's present picture in place.
void Recorder::ShowThumbnail() {
  Texture* target = thumbnailTarget_.Get();
  const std::filesystem::path& file = RecorderService::lastThumbnail();
  if (!target || file.empty()) return;
  std::ifstream in(file, std::ios::binary);
  if (!in) return;  // not written yet: the clip was shorter than a frame
  std::ostringstream bytes;
  bytes << in.rdbuf();
  Picture picture;
  std::string error;
  if (DecodePicture(bytes.str(), picture, error))
    target->SetPixels(picture.width, picture.height, std::move(picture.rgba));
  else
    LogWarning("recorder: thumbnail " + file.string() + ": " + error);
}

// The score is sent as whole-number text, so a totalScore of 41.6 goes out as "42".
bool Recorder::ShareRecord() {
  if (!isEnable) return false;
  // A clip still being recorded is finished first: only a whole file goes out.
  if (RecorderService::state() != RecorderState::stopped) StopRecord();
  const std::string& name = AllLanguages::Get(AllLanguages::notifiTitle, Modules::indexLanguage);
  // "title" as well, which is what players show.
  return RecorderService::ShareLast(
      {{"name", name}, {"title", name}, {"score", std::to_string(Mathf::RoundToInt(Modules::totalScore))}});
}

}  // namespace velmora
