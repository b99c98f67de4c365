/*
 * Publishes this component's four amounts to the global render settings, on enabling and again in
 * every LateUpdate, so edits made during Update count in the same frame. Disabling clears only the
 * switch; the last bend values stay stored.
 */
#include "engine/render/CurvedWorldController.h"

#include "engine/render/RenderSettings.h"

namespace velmora {

void CurvedWorldController::Reflect(TypeBuilder<CurvedWorldController>& t) {
  t.Field<&CurvedWorldController::horizontalBend>("horizontalBend");
  t.Field<&CurvedWorldController::verticalBend>("verticalBend");
  t.Field<&CurvedWorldController::horizontalBias>("horizontalBias");
  t.Field<&CurvedWorldController::verticalBias>("verticalBias");
}

void CurvedWorldController::OnEnable() {
  RenderSettings::curvedWorld = true;
  Apply();
}

void CurvedWorldController::LateUpdate() { Apply(); }

void CurvedWorldController::OnDisable() { RenderSettings::curvedWorld = false; }

void CurvedWorldController::Apply() const {
  RenderSettings::bend = {horizontalBend, verticalBend, horizontalBias, verticalBias};
}

}  // namespace velmora
