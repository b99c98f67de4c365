// The video recorder of the browser build: a page has no encoder library
// and no folder to write a clip into, so the probe fails and the recorder
// service stays not ready, as on a desktop without the encoders; the menu
// greys its record buttons out then.
#include "engine/platform/VideoRecorder.h"

namespace velmora {

namespace {
const char* const kNoRecorder = "video recording is not available in the browser";
}

struct VideoRecorder::Impl {
  std::string description;
  std::filesystem::path file;
};

VideoRecorder::VideoRecorder() : impl_(std::make_unique<Impl>()) {}
VideoRecorder::~VideoRecorder() = default;

bool VideoRecorder::Open(const VideoRecorderOptions&, std::string& error) {
  error = kNoRecorder;
  return false;
}
bool VideoRecorder::isOpen() const { return false; }
const std::string& VideoRecorder::description() const { return impl_->description; }
const std::filesystem::path& VideoRecorder::file() const { return impl_->file; }
int VideoRecorder::width() const { return 0; }
int VideoRecorder::height() const { return 0; }
bool VideoRecorder::SubmitFrame(const uint8_t*, int, int, int, bool, double) { return false; }
void VideoRecorder::SubmitAudio(const float*, int) {}
void VideoRecorder::RequestThumbnail(const std::filesystem::path&) {}
bool VideoRecorder::Finish(std::string& error) {
  error = kNoRecorder;
  return false;
}
bool VideoRecorder::Probe(std::string&, std::string& error) {
  error = kNoRecorder;
  return false;
}
bool VideoRecorder::WriteMetadata(const std::filesystem::path&, const std::vector<std::pair<std::string, std::string>>&,
                                  std::string& error) {
  error = kNoRecorder;
  return false;
}
int64_t VideoRecorder::framesEncoded() const { return 0; }
int64_t VideoRecorder::framesDropped() const { return 0; }
double VideoRecorder::secondsWritten() const { return 0; }

}  // namespace velmora
