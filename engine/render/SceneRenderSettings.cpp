/*
 * Registers the scene's look as named fields and pushes it into the static RenderSettings when the
 * component is enabled.
 */
#include "engine/render/SceneRenderSettings.h"

#include "engine/render/RenderSettings.h"

namespace velmora {

void SceneRenderSettings::Reflect(TypeBuilder<SceneRenderSettings>& t) {
  t.Field<&SceneRenderSettings::fog>("fog");
  t.Field<&SceneRenderSettings::fogColor>("fogColor");
  t.Field<&SceneRenderSettings::fogStartDistance>("fogStartDistance");
  t.Field<&SceneRenderSettings::fogEndDistance>("fogEndDistance");
  t.Field<&SceneRenderSettings::ambientLight>("ambientLight");
  t.Field<&SceneRenderSettings::skybox>("skybox");
}

// The copy goes one way: editing these fields later changes nothing until the next enabling, and
// with several such objects the last one enabled wins.
void SceneRenderSettings::OnEnable() {
  RenderSettings::fog = fog;
  RenderSettings::fogColor = fogColor;
  RenderSettings::fogStartDistance = fogStartDistance;
  RenderSettings::fogEndDistance = fogEndDistance;
  RenderSettings::ambientLight = ambientLight;
  RenderSettings::skybox = skybox;
}

}  // namespace velmora
