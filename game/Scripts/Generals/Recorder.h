// The gameplay recorder as the game sees it: one per scene, reachable as
// Instance(). It listens to the platform's recorder service (ready for
// recording, upload completed) and wraps its operations, each doing
// nothing unless the service said recording is possible.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Texture;

class Recorder : public Component {
 public:
  // The service reported that recording is possible.
  bool isEnable = false;
  // A clip has been recorded and not yet uploaded (shared).
  bool isAvailableVideo = false;

  static void Reflect(TypeBuilder<Recorder>& t);
  static Recorder* Instance();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // When enabled: starts recording and marks a clip available. Returns
  // whether it was enabled (and the start went through).
  bool StartRecord();
  // When enabled and recording or paused: stops. Returns whether it stopped.
  bool StopRecord();
  bool PauseRecord();   // only while recording
  bool ResumeRecord();  // only while paused
  bool TakeThumbnail();
  bool PlayRecord();  // opens the last clip in the system's player
  // The texture that shows the clip's thumbnail once a clip is stopped.
  void SetThumbnail(Texture* target);
  // The clip's "name" (the game's name) and "score" (the best score), then
  // the sharing: the clip's folder opens and its path is on the clipboard.
  bool ShareRecord();

  // Service notifications (main thread).
  void OnReadyForRecording(bool ready);
  void OnUploadCompleted();

 private:
  void ShowThumbnail();
  Ref<Texture> thumbnailTarget_;
};

}  // namespace velmora
