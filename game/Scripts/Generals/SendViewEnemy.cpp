/*
 * Start sets up the picture and a repeating capture, UpdateSendImage encodes the render target
 * into bytes_ and sends it to the room, and SendImage puts a received picture's texture on the raw
 * image.
 */
#include "game/Scripts/Generals/SendViewEnemy.h"

#include "engine/platform/RoomClient.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Sprite.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/SendViewEnemyNew.h"

namespace velmora {

// clang-format off
void SendViewEnemy::Reflect(TypeBuilder<SendViewEnemy>& t) {
// InvokeRepeating and Rpc name these methods by string, so a rename must change those strings too.
#define F(x) t.Field<&SendViewEnemy::x>(#x);
  F(myRender) F(myImage) F(widthImage) F(heighImage) F(maxPing) F(viewId)
#undef F
#define M(x) t.Method<&SendViewEnemy::x>(#x);
  M(UpdateSendImage) M(SendImage)
#undef M
}
// clang-format on

void SendViewEnemy::Start() {
  picture_.Make(widthImage, heighImage);
  // CaptureInterval(0) gives 0.1 seconds. The pace doesn't follow the ping, which can only suspend
  // sending above maxPing.
  InvokeRepeating("UpdateSendImage", 0.1f, SendViewEnemyNew::CaptureInterval(0));
}

void SendViewEnemy::UpdateSendImage() {
  RoomClient& rooms = RoomClient::Instance();
  if (!Modules::startViewOnline || !rooms.InRoom() || rooms.PingMillis() > maxPing) return;
  RenderTexture* target = myRender.Get();
  if (!target || !picture_.Capture(*target, bytes_)) return;
  rooms.Rpc(viewId, "SendImage", RoomTarget::all, RoomArg::Bytes(bytes_));
}

void SendViewEnemy::SendImage(const std::string& imageCode) {
  RawImage* image = myImage.Get();
  if (!image) return;
  Ref<Sprite> sprite = picture_.Show(imageCode);
  if (Sprite* s = sprite.Get()) image->texture = s->texture;
}

}  // namespace velmora
