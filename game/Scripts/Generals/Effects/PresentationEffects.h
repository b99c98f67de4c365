// Decorations that turn, blink, scale, shadow and report: they hold no
// game state and read the state record at most for a page or a sound.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Animator;
class Image;
class RectTransform;
class Text;

// Switches itself off once its image shows a picture (a loading
// indicator over an avatar).
class AutoDisableMe : public Component {
 public:
  Ref<Image> imageCheck;
  static void Reflect(TypeBuilder<AutoDisableMe>& t);
  void FixedUpdate() override;
};

// Fires an animator trigger at random intervals while the menu is shown
// (idle animations of menu decorations).
class CallAniRandom : public Component {
 public:
  Ref<Animator> myAnimator;
  std::string nameTrigger = "TriPlay";
  Vector2 timeRandom{1, 5};
  static void Reflect(TypeBuilder<CallAniRandom>& t);
  void Start() override;
  void PlayTrigger();
};

// Turns its object about its own z axis.
class RotateQuads : public Component {
 public:
  float speedRotate = 100;
  static void Reflect(TypeBuilder<RotateQuads>& t) { t.Field<&RotateQuads::speedRotate>("speedRotate"); }
  void FixedUpdate() override;
};

// Tilts a particle emitter by the screen's shape.
class RotateParticleSpeed : public Component {
 public:
  float numChange = 15;
  static void Reflect(TypeBuilder<RotateParticleSpeed>& t) {
    t.Field<&RotateParticleSpeed::numChange>("numChange");
  }
  void Update() override;
  // The angle about y for a screen of that size.
  static float AngleFor(float numChange, int width, int height);
};

// Widens a label's background with the length of its text.
class AutoScaleUILabel : public Component {
 public:
  float widthStart = 100;
  float widthPerUnit = 7;
  Ref<RectTransform> background;
  Ref<Text> myText;
  float deltaWidth = 0;
  static void Reflect(TypeBuilder<AutoScaleUILabel>& t);
  void Start() override;
  void Update() override;
};

// Keeps a one-line label inside its rect: in a language whose phrase is
// longer than the button (the results tabs in Russian or Arabic), the font
// size steps down from the label's own size, to minSize at the least, until
// the phrase fits. Looked at again only when the text, font or width change.
class FitLabelWidth : public Component {
 public:
  int minSize = 8;
  static void Reflect(TypeBuilder<FitLabelWidth>& t);
  void Start() override;
  void LateUpdate() override;

 private:
  int maxSize_ = 0;
  std::string text_, font_;
  float width_ = -1;
};

// A blob shadow under an object, on the ground a ray finds below it.
class ShadowFixed : public Component {
 public:
  Ref<GameObject> fakeShadow;
  Ref<GameObject> pointRaycast;
  int colliderAllow = -1;  // layer mask
  Ref<GameObject> shadowShow;
  static void Reflect(TypeBuilder<ShadowFixed>& t);
  void Update() override;
  void RemoveShadow();
  void SetActiveShadow(bool show);
};

// The frame-rate read-out of the debug display.
class DebugController : public Component {
 public:
  Ref<Text> textDebug;
  bool checkFPS = true;
  static void Reflect(TypeBuilder<DebugController>& t);
  void Awake() override;
  void Start() override;
  void Update() override;
  void ShowFPS();
  void TrimLines();

 private:
  float smoothed_ = 1.0f / 60.0f;
};

}  // namespace velmora
