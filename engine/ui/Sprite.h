// A picture for an Image: a region of a texture, or a vector icon.
//
// rect is in the texture's pixels, from its top-left corner (y down, as
// texture rows run). For a vector icon the rect is (0, 0, icon width,
// icon height) and the "texture" is the icon rasterised at that size.
// border (in the same pixels) marks the edges that a sliced image keeps
// unstretched.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Texture.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/VectorIcon.h"

namespace velmora {

struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  constexpr bool operator==(const SpriteBorder&) const = default;
};

class Sprite final : public Object {
 public:
  Sprite() = default;
  explicit Sprite(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  Ref<Texture> texture;
  Ref<VectorIcon> icon;
  UIRect rect;
  Vector2 pivot{0.5f, 0.5f};
  SpriteBorder border;
  // Sprite pixels per canvas unit × 100: 100 draws one pixel per unit.
  float pixelsPerUnit = 100;

  // The sprite's size in canvas units, as an Image shows it at its natural size.
  Vector2 size() const { return {rect.width * 100 / pixelsPerUnit, rect.height * 100 / pixelsPerUnit}; }
  // Corners of rect as texture coordinates (0..1, v down); (0, 0)-(1, 1)
  // for vector icons and for sprites without a texture.
  Vector2 uvMin() const;
  Vector2 uvMax() const;

  // A sprite covering the whole of a texture (for pictures such as avatars).
  static std::unique_ptr<Sprite> FromTexture(std::string name, Texture* texture);

 private:
  std::string name_;
};

inline Vector2 Sprite::uvMin() const {
  const Texture* t = texture.Get();
  if (icon || !t || t->width() <= 0 || t->height() <= 0) return {0, 0};
  return {rect.x / float(t->width()), rect.y / float(t->height())};
}

inline Vector2 Sprite::uvMax() const {
  const Texture* t = texture.Get();
  if (icon || !t || t->width() <= 0 || t->height() <= 0) return {1, 1};
  return {rect.xMax() / float(t->width()), rect.yMax() / float(t->height())};
}

inline std::unique_ptr<Sprite> Sprite::FromTexture(std::string name, Texture* texture) {
  auto s = std::make_unique<Sprite>(std::move(name));
  s->texture = texture;
  if (texture) s->rect = UIRect(0, 0, float(texture->width()), float(texture->height()));
  return s;
}

}  // namespace velmora
