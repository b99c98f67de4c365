// A texture drawn in the object's rect without a sprite: pictures that
// arrive while the game runs, such as avatars and the rival's live view.
// uvRect picks the part of the texture shown (x, y from its top-left
// corner, in 0..1 of its size). Without a texture it is a plain colour.
#pragma once

#include "engine/core/FieldTraits.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Texture.h"
#include "engine/ui/UIRect.h"

namespace velmora {

template <>
struct FieldTraits<UIRect> {
  // [x, y, width, height]
  static bool Parse(const ContentReader& r, UIRect& out) {
    if (!r.IsArray() || r.Size() != 4) return r.Fail("expected [x, y, width, height]");
    return r.At(0).Read(out.x) && r.At(1).Read(out.y) && r.At(2).Read(out.width) && r.At(3).Read(out.height);
  }
  static void Copy(const UIRect& s, UIRect& d, CloneMap&) { d = s; }
};

class RawImage final : public Graphic {
 public:
  Ref<Texture> texture;
  UIRect uvRect{0, 0, 1, 1};

  static void Reflect(TypeBuilder<RawImage>& t) {
    t.Field<&RawImage::texture>("texture");
    t.Field<&RawImage::uvRect>("uvRect");
  }

  void Populate(UIDrawContext& ctx) const override;
};

}  // namespace velmora
