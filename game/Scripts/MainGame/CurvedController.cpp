#include "game/Scripts/MainGame/CurvedController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/CurvedWorldController.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

void CurvedController::Reflect(TypeBuilder<CurvedController>& t) {
  t.Field<&CurvedController::maxXBend>("maxXBend");
  t.Field<&CurvedController::minXBend>("minXBend");
  t.Field<&CurvedController::maxXBias>("maxXBias");
  t.Field<&CurvedController::minXBias>("minXBias");
  t.Field<&CurvedController::maxYBend>("maxYBend");
  t.Field<&CurvedController::minYBend>("minYBend");
  t.Field<&CurvedController::maxYBias>("maxYBias");
  t.Field<&CurvedController::minYBias>("minYBias");
  t.Field<&CurvedController::speedXBend>("speedXBend");
  t.Field<&CurvedController::speedYBend>("speedYBend");
  t.Field<&CurvedController::speedXBias>("speedXBias");
  t.Field<&CurvedController::speedYBias>("speedYBias");
}

void CurvedController::Start() {
  // Found first: the settings may switch the world's bend back on later.
  myCurved = GetComponent<CurvedWorldController>();
  if (Modules::curvedWorld == 0) gameObject()->SetActive(false);
}

// One drift step of a bend amount between its limits: a new pace is drawn
// (and nothing moves) whenever the last drift ended at a limit.
static void Drift(float& shader, float lo, float hi, Vector2 speed, bool& running, float& step) {
  if (!running) {
    step = Random::Range(speed.x, speed.y) * Modules::speedGame;
    running = true;
    return;
  }
  shader += step;
  if (shader > hi) {
    shader = hi;
    running = false;
  } else if (shader < lo) {
    shader = lo;
    running = false;
  }
}

void CurvedController::FixedUpdate() {
  CurvedWorldController* c = myCurved.Get();
  if (!c || Modules::statusGame != StatusGame::play) return;
  Drift(c->horizontalBend, minXBend, maxXBend, speedXBend, mesRunXBend, valueXBend);
  Drift(c->verticalBend, minYBend, maxYBend, speedYBend, mesRunYBend, valueYBend);
  Drift(c->horizontalBias, minXBias, maxXBias, speedXBias, mesRunXBias, valueXBias);
  Drift(c->verticalBias, minYBias, maxYBias, speedYBias, mesRunYBias, valueYBias);
}

}  // namespace velmora
