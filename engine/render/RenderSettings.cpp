/*
 * Puts the scene-wide static values back to their declared defaults, since they otherwise last as
 * long as the process.
 */
#include "engine/render/RenderSettings.h"

#include "engine/render/Material.h"

namespace velmora {

void RenderSettings::ResetForTests() {
  fog = false;
  fogColor = {0.75f, 0.82f, 0.9f, 1};
  fogStartDistance = 0;
  fogEndDistance = 300;
  ambientLight = {0.45f, 0.45f, 0.5f, 1};
  skybox = nullptr;
  curvedWorld = false;
  bend = {};
  effectsLevel = 0;
}

}  // namespace velmora
