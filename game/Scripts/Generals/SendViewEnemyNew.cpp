/*
 * Passes pictures from a repeating capture to a network stream and from the stream to an image.
 * CallStart starts the timer on a writing copy, UpdateSendImage fills byteImage and raises
 * statusSend, and WriteView takes the picture and lowers the flag. A newer capture simply replaces
 * one not yet sent.
 */
#include "game/Scripts/Generals/SendViewEnemyNew.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/platform/RoomClient.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

namespace {
// At most ten pictures a second.
constexpr float kCaptureStep = 0.1f;
}  // namespace

// clang-format off
void SendViewEnemyNew::Reflect(TypeBuilder<SendViewEnemyNew>& t) {
#define F(x) t.Field<&SendViewEnemyNew::x>(#x);
  F(myRender) F(myImage) F(widthImage) F(heighImage) F(isWriting) F(maxPing) F(statusSend)
#undef F
#define M(x) t.Method<&SendViewEnemyNew::x>(#x);
  M(CallStart) M(UpdateSendImage)
#undef M
}
// clang-format on

float SendViewEnemyNew::CaptureInterval(int pingMillis) {
  // A ping of 40 gives 0.1 seconds and a ping of 250 gives 0.25; negative pings count as 0.
  return std::max(kCaptureStep, float(std::max(pingMillis, 0)) / 1000.0f);
}

void SendViewEnemyNew::CallStart() {
  statusSend = false;
  rectImage = UIRect(0, 0, float(widthImage), float(heighImage));
  picture_.Make(widthImage, heighImage);
  // Without this, a second CallStart would leave two timers running.
  CancelInvoke("UpdateSendImage");
  if (isWriting) InvokeRepeating("UpdateSendImage", kCaptureStep, kCaptureStep);
}

void SendViewEnemyNew::UpdateSendImage() {
  if (!Modules::startViewOnline) return;
  const int ping = RoomClient::Instance().PingMillis();
  if (ping > maxPing) return;
  const double now = Time::unscaledTimeAsDouble();
  // A little slack, so that a repeat a hair early is not skipped.
  if (now - lastCapture_ < double(CaptureInterval(ping)) - 0.01) return;
  RenderTexture* target = myRender.Get();
  if (!target || !picture_.Capture(*target, byteImage)) return;
  // Set only after a successful capture, so a failed one is tried again on the next tick. With a
  // ping of 250 the ticks at 0.1 and 0.2 seconds are passed over.
  lastCapture_ = now;
  statusSend = true;
}

void SendViewEnemyNew::SetSyncTarget(Image* image, bool writing) {
  myImage = image;
  isWriting = writing;
}

void SendViewEnemyNew::OnSerializeNetworkView(NetworkStream& stream) {
  if (stream.isWriting()) {
    std::string picture;
    if (WriteView(picture)) stream.SendNext(std::move(picture));
  } else if (stream.Count() > 0) {
    ReadView(stream.ReceiveNext());
  }
}

bool SendViewEnemyNew::WriteView(std::string& out) {
  if (!Modules::startViewOnline || !statusSend) return false;
  statusSend = false;
  out = byteImage;
  ++picturesSent;
  return true;
}

void SendViewEnemyNew::ReadView(const std::string& in) {
  if (!Modules::startViewOnline) return;
  Image* image = myImage.Get();
  if (!image) return;
  // Covers a picture that arrives before CallStart has prepared this copy.
  if (picture_.width() == 0) picture_.Make(widthImage, heighImage);
  byteImage = in;
  Ref<Sprite> sprite = picture_.Show(byteImage);
  if (!sprite) return;
  sprite->pivot = {0.5f, 0.5f};
  image->sprite = sprite;
  // The rival panel's waiting indicator goes by itself once its picture
  // slot shows a picture (AutoDisableMe on it).
  ++picturesShown;
}

}  // namespace velmora
