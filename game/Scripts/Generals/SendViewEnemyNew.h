// The live view on a networked copy of a race: the copy this device owns
// captures the race camera's picture (60 x 80, JPEG at quality 75) up to
// ten times a second while the race runs and the ping allows, and hands
// each new picture once to its view's stream; the rival's copy reads the
// pictures that arrive and shows them in the rival panel.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/UIRect.h"
#include "game/Scripts/Generals/LiveViewPicture.h"
#include "game/Scripts/Generals/NetworkView.h"

namespace velmora {

class Image;
class RenderTexture;

class SendViewEnemyNew : public Component, public NetworkObserved {
 public:
  Ref<RenderTexture> myRender;
  Ref<Image> myImage;
  int widthImage = 60;
  int heighImage = 80;
  bool isWriting = true;
  int maxPing = 500;
  std::string byteImage;
  bool statusSend = false;
  UIRect rectImage;

  static void Reflect(TypeBuilder<SendViewEnemyNew>& t);

  void CallStart();
  void UpdateSendImage();

  // The networked view's serialisation, once per send tick. Writing: the
  // picture to send, if a new one waits (nothing is written otherwise, so
  // an unchanged picture never goes twice). Reading: a picture that arrived.
  void OnSerializeNetworkView(NetworkStream& stream) override;
  void SetSyncTarget(Image* image, bool writing) override;
  bool WriteView(std::string& out);
  void ReadView(const std::string& in);

  // Pictures captured and pictures shown so far (the trace and the tests).
  int picturesSent = 0;
  int picturesShown = 0;

  // The time between two captures: a tenth of a second, or one round trip
  // when the ping is longer, so pictures never go out faster than the link
  // carries them.
  static float CaptureInterval(int pingMillis);

 private:
  LiveViewPicture picture_;
  double lastCapture_ = -1e9;
};

}  // namespace velmora
