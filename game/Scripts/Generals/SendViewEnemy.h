// A second live-view sender, by remote call: it captures the race camera's
// picture as the networked one does and sends it with "SendImage" to every
// player, this one included, so one raw image shows whatever picture came
// last. The race itself uses the networked copies (SendViewEnemyNew), and
// no shipped scene places this one: in the rival panel it would show the
// player's own screen as often as the rival's.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "game/Scripts/Generals/LiveViewPicture.h"

namespace velmora {

class RawImage;
class RenderTexture;

class SendViewEnemy : public Component {
 public:
  Ref<RenderTexture> myRender;
  Ref<RawImage> myImage;
  int widthImage = 60;
  int heighImage = 80;
  int maxPing = 500;
  // The networked view that carries the call (the race manager's is 1).
  int viewId = 1;

  static void Reflect(TypeBuilder<SendViewEnemy>& t);

  void Start() override;
  void UpdateSendImage();
  void SendImage(const std::string& imageCode);

 private:
  LiveViewPicture picture_;
  std::string bytes_;
};

}  // namespace velmora
