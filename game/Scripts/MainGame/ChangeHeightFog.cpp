/*
 * Scales fog distances and the backdrop's opacity by the hero's height as a share of maxHeight, on
 * physics steps during flyScene; ResetValue puts the original look back and ends the updates.
 */
#include "game/Scripts/MainGame/ChangeHeightFog.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

void ChangeHeightFog::Reflect(TypeBuilder<ChangeHeightFog>& t) {
  t.Field<&ChangeHeightFog::maxHeight>("maxHeight");
  t.Field<&ChangeHeightFog::fogOrigin>("fogOrigin");
  t.Field<&ChangeHeightFog::fogMinValue>("fogMinValue");
  t.Field<&ChangeHeightFog::matBGFakeCity>("matBGFakeCity");
  t.Field<&ChangeHeightFog::colorOrigin>("colorOrigin");
  t.Method<&ChangeHeightFog::ResetValue>("ResetValue");
}

void ChangeHeightFog::FixedUpdate() {
  GameObject* hero = Modules::mainCharacter.Get();
  if (!hero || Modules::statusGame != StatusGame::flyScene) return;
  float a = hero->transform()->position().y / maxHeight;
  // With the default fields, height 25 gives a = 0.5 and fog from 35 to 65; at 50 the lower limits
  // hold it at 0 to 30.
  RenderSettings::fogStartDistance = std::max(fogMinValue.x, fogOrigin.x * (1 - a));
  RenderSettings::fogEndDistance = std::max(fogMinValue.y, fogOrigin.y * (1 - a));
  if (Material* m = matBGFakeCity.Get()) {
    Color c = colorOrigin;
    c.a = std::max(0.0f, 1 - a);
    m->color = c;
  }
}

void ChangeHeightFog::ResetValue() {
  RenderSettings::fogStartDistance = fogOrigin.x;
  RenderSettings::fogEndDistance = fogOrigin.y;
  if (Material* m = matBGFakeCity.Get()) m->color = colorOrigin;
  // FixedUpdate stays off after this until the component is enabled again for another flight.
  SetEnabled(false);
}

}  // namespace velmora
