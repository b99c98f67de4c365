/*
 * Turns an image into quads for the draw list. Populate takes the colour and the drawn rect, then
 * emits one quad for a plain or filled image, or up to nine through PopulateSliced. Partial
 * horizontal and vertical fills cut the rect and its texture coordinates by the same share, so the
 * picture is not squeezed; a radial fill keeps the whole quad and passes the fill settings along
 * with it.
 */
#include "engine/ui/Image.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace velmora {

void Image::Reflect(TypeBuilder<Image>& t) {
  t.Field<&Image::sprite>("sprite");
  t.Field<&Image::type>("type");
  t.Field<&Image::preserveAspect>("preserveAspect");
  t.Field<&Image::fillCenter>("fillCenter");
  t.Field<&Image::fillMethod>("fillMethod");
  t.Field<&Image::fillOrigin>("fillOrigin");
  t.Field<&Image::fillAmount>("fillAmount");
  t.Field<&Image::fillClockwise>("fillClockwise");
}

UIRect Image::DrawnRect() const {
  const RectTransform* rt = rectTransform();
  if (!rt) return {};
  UIRect r = rt->rect();
  const Sprite* sp = sprite.Get();
  if (!sp || !preserveAspect || type == ImageType::Sliced) return r;
  Vector2 size = sp->size();
  if (size.x <= 0 || size.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  // A 200 x 100 sprite in a 100 x 100 rect has ratio 2 against 1, so the height becomes 50; with
  // pivot.y 0.5 the rect moves up by 25 and stays centred.
  float spriteRatio = size.x / size.y, rectRatio = r.width / r.height;
  if (spriteRatio > rectRatio) {
    float old = r.height;
    r.height = r.width / spriteRatio;
    r.y += (old - r.height) * rt->pivot.y;
  } else {
    float old = r.width;
    r.width = r.height * spriteRatio;
    r.x += (old - r.width) * rt->pivot.x;
  }
  return r;
}

void Image::Populate(UIDrawContext& ctx) const {
  Color c = finalColor();
  if (c.a <= 0) return;
  const Sprite* sp = sprite.Get();
  const Transform* t = transform();
  UIRect r = DrawnRect();
  Vector2 uv0 = sp ? sp->uvMin() : Vector2{0, 0};
  Vector2 uv1 = sp ? sp->uvMax() : Vector2{1, 1};
  auto add = [&](const UIRect& rect, Vector2 a, Vector2 b) {
    UIQuad* q = ctx.AddQuad(t, rect, a, b, c, gameObject()->InstanceId());
    if (q && sp) {
      q->sprite = sp;
      q->texture = sp->icon ? nullptr : sp->texture.Get();
      q->icon = sp->icon.Get();
    }
    return q;
  };

  // Sliced without a sprite has no borders to keep and falls through to the single quad below.
  if (type == ImageType::Sliced && sp) {
    PopulateSliced(ctx, r, *sp, c);
    return;
  }
  if (type != ImageType::Filled) {
    add(r, uv0, uv1);
    return;
  }
  float amount = Mathf::Clamp01(fillAmount);
  if (amount <= 0) return;
  switch (fillMethod) {
    case FillMethod::Horizontal: {
      float du = (uv1.x - uv0.x) * amount;
      if (fillOrigin == 1) {
        // At 0.25 of a rect 200 wide this starts 50 before the right edge and shows the last
        // quarter of the texture range.
        r.x = r.xMax() - r.width * amount;
        uv0.x = uv1.x - du;
      } else {
        uv1.x = uv0.x + du;
      }
      r.width *= amount;
      add(r, uv0, uv1);
      break;
    }
    case FillMethod::Vertical: {
      float dv = (uv1.y - uv0.y) * amount;
      if (fillOrigin == 1) {
        r.y = r.yMax() - r.height * amount;  // from the top: the top rows of the picture
        uv1.y = uv0.y + dv;
      } else {
        uv0.y = uv1.y - dv;  // from the bottom: the bottom rows
      }
      r.height *= amount;
      add(r, uv0, uv1);
      break;
    }
    case FillMethod::Radial360: {
      UIQuad* q = add(r, uv0, uv1);
      // A full turn needs no radial data and stays a plain quad.
      if (q && amount < 1) {
        q->radial.active = true;
        q->radial.amount = amount;
        // Wraps the origin into 0..3, negative values too: -1 % 4 is -1, and adding 4 gives 3.
        q->radial.origin = ((fillOrigin % 4) + 4) % 4;
        q->radial.clockwise = fillClockwise;
      }
      break;
    }
  }
}

void Image::PopulateSliced(UIDrawContext& ctx, const UIRect& r, const Sprite& sp, Color c) const {
  // Rect units per border pixel: at 50 pixels per unit a border of 10 becomes 20 wide.
  const float unit = 100 / (sp.pixelsPerUnit > 0 ? sp.pixelsPerUnit : 100);
  float bl = sp.border.left * unit, br = sp.border.right * unit;
  float bb = sp.border.bottom * unit, bt = sp.border.top * unit;
  // Borders wider than the rect shrink together, as the sliced look would
  // otherwise fold over itself.
  if (bl + br > r.width && bl + br > 0) {
    // Two borders of 30 in a width of 40 give k = 2/3, so each becomes 20 and the middle column
    // has no width.
    float k = r.width / (bl + br);
    bl *= k;
    br *= k;
  }
  if (bb + bt > r.height && bb + bt > 0) {
    float k = r.height / (bb + bt);
    bb *= k;
    bt *= k;
  }
  Vector2 uv0 = sp.uvMin(), uv1 = sp.uvMax();
  float sw = sp.rect.width > 0 ? sp.rect.width : 1, sh = sp.rect.height > 0 ? sp.rect.height : 1;
  float du = uv1.x - uv0.x, dv = uv1.y - uv0.y;
  const float xs[4] = {r.xMin(), r.xMin() + bl, r.xMax() - br, r.xMax()};
  const float ys[4] = {r.yMin(), r.yMin() + bb, r.yMax() - bt, r.yMax()};
  // The texture cuts use the unshrunk borders, so a squeezed border still shows its whole part of
  // the picture.
  const float us[4] = {uv0.x, uv0.x + du * sp.border.left / sw, uv1.x - du * sp.border.right / sw, uv1.x};
  // v runs down the picture, so the bottom edge of the rect is uv1.y.
  const float vs[4] = {uv1.y, uv1.y - dv * sp.border.bottom / sh, uv0.y + dv * sp.border.top / sh, uv0.y};
  const Transform* t = transform();
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !fillCenter) continue;
      UIRect cell = UIRect::MinMax(xs[i], ys[j], xs[i + 1], ys[j + 1]);
      UIQuad* q = ctx.AddQuad(t, cell, {us[i], vs[j + 1]}, {us[i + 1], vs[j]}, c, gameObject()->InstanceId());
      if (!q) continue;
      q->sprite = &sp;
      q->texture = sp.icon ? nullptr : sp.texture.Get();
      q->icon = sp.icon.Get();
    }
}

}  // namespace velmora
