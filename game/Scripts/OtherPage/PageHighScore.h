// The new-high-score page: counts the new best score up, walks the current
// hero into view and waits for a tap, then leads to the mystery-box page
// (when boxes were collected) or to the results page.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;

class PageHighScore : public Component {
 public:
  Ref<Text> textHighScore;
  Vector3 pointBeginHero{};
  Vector3 pointShowHero{};
  Vector3 angleBeginHero{};  // Euler degrees
  float speedMove = 3;       // units per second
  Ref<GameObject> myHero;
  Ref<Text> textTitleHighScore, textTapToContinue;

  static void Reflect(TypeBuilder<PageHighScore>& t);

  void Update() override;

  void CallStart();
  void ChangeAllLanguage();
  void TapToContinue();
  void MovePageOver();

 private:
  // A back key pressed in the frame that opened the page belongs to the
  // page before it.
  int64_t frameStarted_ = -1;
};

}  // namespace velmora
