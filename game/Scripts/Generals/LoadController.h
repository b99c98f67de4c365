// The loading scene's controller: builds the terrain pool behind a
// progress bar whose colour moves from colorStart to colorEnd, then opens
// the main scene.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Image;

class LoadController : public Component {
 public:
  std::string nameSceneLoad = "MainGame";
  Ref<GameObject> poolTerrains;
  Ref<GameObject> poolOthers;
  Ref<Image> imgProgress;
  Color colorStart;
  Color colorEnd;
  Ref<GameObject> effectPanel;

  static void Reflect(TypeBuilder<LoadController>& t);

  // The loading scene starts the controller as soon as it is running.
  void Start() override { CallStart(); }
  void CallStart();
  void CallRun();
  void CheckProgress();
  void NextScene();
};

// The full-screen transition panel.
class RunEffectPanel : public Component {
 public:
  bool startOpen = true;
  float timeRun = 1.1f;

  static void Reflect(TypeBuilder<RunEffectPanel>& t);
  void Start() override;
  void CallClose();
};

// The animated "Loading" text of the online pages: one, two, three dots,
// then none, one step a second.
class TextLoading : public Component {
 public:
  Ref<class Text> textLoading;
  std::string originText = "Loading";
  int numDots = 0;

  static void Reflect(TypeBuilder<TextLoading>& t);
  void CallStart();
  void UpdateText();
};

}  // namespace velmora
