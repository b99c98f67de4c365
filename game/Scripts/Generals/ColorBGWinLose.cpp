/*
 * Recolours two materials in place for a win or a loss.
 */
#include "game/Scripts/Generals/ColorBGWinLose.h"

#include "engine/render/Material.h"

namespace velmora {

void ColorBGWinLose::Reflect(TypeBuilder<ColorBGWinLose>& t) {
  t.Field<&ColorBGWinLose::matBackground>("matBackground");
  t.Field<&ColorBGWinLose::matGlow>("matGlow");
  t.Field<&ColorBGWinLose::winBackground>("winBackground");
  t.Field<&ColorBGWinLose::loseBackground>("loseBackground");
  t.Field<&ColorBGWinLose::winGlow>("winGlow");
  t.Field<&ColorBGWinLose::loseGlow>("loseGlow");
  t.Method<&ColorBGWinLose::SetColor>("SetColor");
}

void ColorBGWinLose::SetColor(bool winStatus) {
  // Each material is checked by itself, so an unset one is skipped and the other still gets its
  // colour, which stays until the next call.
  if (Material* m = matBackground.Get()) m->color = winStatus ? winBackground : loseBackground;
  if (Material* m = matGlow.Get()) m->color = winStatus ? winGlow : loseGlow;
}

}  // namespace velmora
