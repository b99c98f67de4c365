// A number text that counts up to a new value while its print swells to a
// highlight colour and a larger size and shrinks back. It runs on fixed
// steps, so it keeps the same pace at any frame rate.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;

class EffectUpScore : public Component {
 public:
  int timeEffect = 10;  // fixed steps the number takes to count up
  int runTime = 0;      // steps done in the current half
  int timeHalfEffect = 5;
  Color colorEffect{1, 0.92156863f, 0.015686275f, 1};
  int addSizeFont = 5;
  Ref<Text> myText;
  bool mesEffect = false;
  Color oldColor{1, 1, 1, 1};
  float oldSize = 20;
  float stepScore = 0;
  Color stepColor{1, 1, 1, 1};
  float stepSize = 0;
  bool runUp = true;
  float scoreNew = 0, scoreRun = 0;

  static void Reflect(TypeBuilder<EffectUpScore>& t);
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

  // Counts the text up from 0 to `score`.
  void StartEffect(float score);

 private:
  bool started_ = false;
};

}  // namespace velmora
