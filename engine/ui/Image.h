// A sprite (or a plain colour) drawn in the object's rect.
//
// Simple stretches the sprite over the rect; Sliced keeps the sprite's
// borders at their size and stretches the middle; Filled shows only a part
// of it: fillAmount (0..1) of the width (fillOrigin 0 from the left, 1 from
// the right), of the height (0 from the bottom, 1 from the top) or of a
// full turn around the centre (Radial360; origin 0 bottom, 1 right, 2 top,
// 3 left). Timer bars, the save-me ring and progress bars are filled images.
#pragma once

#include "engine/core/FieldTraits.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace velmora {

enum class ImageType { Simple, Sliced, Filled };
VELMORA_ENUM_NAMES(ImageType, "Simple", "Sliced", "Filled");
enum class FillMethod { Horizontal, Vertical, Radial360 };
VELMORA_ENUM_NAMES(FillMethod, "Horizontal", "Vertical", "Radial360");

class Image final : public Graphic {
 public:
  Ref<Sprite> sprite;
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;
  bool fillCenter = true;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;

  static void Reflect(TypeBuilder<Image>& t);

  void Populate(UIDrawContext& ctx) const override;
  // The part of the rect that is drawn for Simple and Filled images with
  // preserveAspect (the sprite's shape, placed by the pivot).
  UIRect DrawnRect() const;

 private:
  void PopulateSliced(UIDrawContext& ctx, const UIRect& r, const Sprite& sp, Color c) const;
};

}  // namespace velmora
