#include "game/Scripts/Generals/EffectUpScore.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace velmora {

void EffectUpScore::Reflect(TypeBuilder<EffectUpScore>& t) {
  t.Field<&EffectUpScore::timeEffect>("timeEffect");
  t.Field<&EffectUpScore::colorEffect>("colorEffect");
  t.Field<&EffectUpScore::addSizeFont>("addSizeFont");
  t.Field<&EffectUpScore::myText>("myText");
  t.Method<&EffectUpScore::StartEffect>("StartEffect");
}

void EffectUpScore::Awake() {
  if (!myText) myText = GetComponent<Text>();
}

void EffectUpScore::Start() {
  if (started_) return;
  timeHalfEffect = timeEffect / 2;
  if (Text* t = myText.Get()) {
    oldColor = t->color;
    oldSize = float(t->fontSize);
  }
  started_ = true;
}

void EffectUpScore::StartEffect(float score) {
  // A page may start the effect in the frame that switches the text on,
  // before Start has read the text's resting look.
  if (!started_) Start();
  scoreNew = score;
  // Fewer than two steps leave no half to pulse in; count in one step then.
  stepScore = timeEffect > 0 ? score / float(timeEffect) : score;
  scoreRun = 0;
  runTime = 0;
  int half = std::max(timeHalfEffect, 1);
  stepSize = float(addSizeFont) / float(half);
  stepColor = (colorEffect - oldColor) * (1.0f / float(half));
  runUp = true;
  mesEffect = true;
}

void EffectUpScore::FixedUpdate() {
  if (!mesEffect) return;
  Text* t = myText.Get();
  scoreRun = std::min(scoreRun + stepScore, scoreNew);
  if (t) t->text = std::to_string(Mathf::RoundToInt(scoreRun));
  if (runTime < timeHalfEffect) {
    ++runTime;
    if (!t) return;
    if (runUp) {
      t->color = t->color + stepColor;
      t->fontSize = Mathf::RoundToInt(float(t->fontSize) + stepSize);
    } else {
      t->color = t->color - stepColor;
      t->fontSize = Mathf::RoundToInt(float(t->fontSize) - stepSize);
    }
  } else if (runUp) {
    runUp = false;
    runTime = 0;
  } else {
    mesEffect = false;
    if (!t) return;
    t->text = std::to_string(Mathf::RoundToInt(scoreNew));
    t->color = oldColor;
    t->fontSize = Mathf::RoundToInt(oldSize);
  }
}

}  // namespace velmora
