// The introductory loading screen: counts its bar from 0 to 100 % (a fixed
// five seconds, not a measure of real loading), then shows the start panel.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Slider;
class Text;

class LoadingScreenManager : public Component {
 public:
  Ref<Slider> loadingSlider;
  Ref<Text> loadingPercentageText;
  Ref<Text> loadingMessageText;
  Ref<GameObject> loadingScreen;
  Ref<GameObject> startPanel;

  static void Reflect(TypeBuilder<LoadingScreenManager>& t);

  void Start() override { StartLoading(); }
  void StartLoading();
  void StartButton();
  void CloseButton();

  // The stage message shown at percentage i.
  static const char* MessageAt(int i);

 private:
  Routine Count();
};

}  // namespace velmora
