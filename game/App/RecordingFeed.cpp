#include "game/App/RecordingFeed.h"

#include <deque>

#include "engine/audio/AudioSystem.h"
#include "engine/platform/RecorderService.h"
#include "engine/render/RenderSystem.h"

namespace velmora {

namespace {
// Recorded time of each capture started and not yet taken, oldest first.
std::deque<double> stamps;
bool installed = false;
}  // namespace

bool RecordingFeed::Install(const std::string& recordFile, int drawableWidth, int drawableHeight, std::string& error) {
  RecorderService::SetDrawableSize(drawableWidth, drawableHeight);
  RecorderService::SetSampleRate(AudioSystem::outputRate());
  AudioSystem::SetTap(&RecorderService::AudioTap, nullptr);
  RecorderService::Enable();
  installed = true;
  if (recordFile.empty()) return true;
  if (!RecorderService::ready()) {
    error = "--record: this machine cannot encode video (see the log)";
    return false;
  }
  if (!RecorderService::StartRun(recordFile)) {
    error = "--record: cannot record to " + recordFile;
    return false;
  }
  return true;
}

void RecordingFeed::AfterRender(int drawableWidth, int drawableHeight) {
  if (!installed) return;
  RecorderService::SetDrawableSize(drawableWidth, drawableHeight);
  // The copy started a frame ago has long arrived.
  while (!stamps.empty() && RenderSystem::TakeCapturedFrame([](const uint8_t* rgba, int w, int h) {
    RecorderService::SubmitFrame(rgba, w, h, true, stamps.front());
  }))
    stamps.pop_front();
  // Then a clip stopped since the last frame is finished, with those in it.
  RecorderService::Pump();
  double t = 0;
  if (!RecorderService::FrameWanted(t)) return;
  auto [w, h] = RecorderService::CaptureSize(drawableWidth, drawableHeight);
  if (RenderSystem::BeginFrameCapture(w, h)) stamps.push_back(t);
}

void RecordingFeed::Shutdown() {
  if (!installed) return;
  RecorderService::Disable();
  AudioSystem::SetTap(nullptr, nullptr);
  stamps.clear();
  installed = false;
}

}  // namespace velmora
