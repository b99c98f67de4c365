// The rectangle of a UI object, placed against its parent's rectangle.
//
// Anchors (0..1 of the parent's rect) say which point or stretch of the
// parent the object hangs from; anchoredPosition is the pivot's offset
// from that anchor point; sizeDelta is the size beyond the anchors'
// stretch; pivot (0..1 of the own rect) is the point that the object's
// Transform sits on. Everything is in canvas units (480 wide on a portrait
// phone); the canvas turns them into screen pixels.
//
// The object's Transform stays the single source of its pose: layout
// writes the local position (x and y; z is left alone) from the anchors,
// and a local position written by anyone else (game code, an animation)
// is taken back into anchoredPosition at the next layout, so both ways of
// moving a UI object keep working. Local scale and rotation of the
// Transform apply to the drawn and hit-tested rect as they are.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Math.h"
#include "engine/ui/UIRect.h"

namespace velmora {

class RectTransform;
class Canvas;

// What a copy knows about its local position when it is made (see
// RectTransform::SyncState). Not settable from content.
struct RectTransformCopyState {
  RectTransform* owner = nullptr;
};

class RectTransform final : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};
  Vector2 pivot{0.5f, 0.5f};

  RectTransform() { copyState_.owner = this; }
  static void Reflect(TypeBuilder<RectTransform>& t);

  // The rect in the object's own space: the pivot is the origin.
  UIRect rect() const { return RectIn(ParentRect()); }
  UIRect RectIn(const UIRect& parentRect) const;
  // The parent's rect; a parent without a RectTransform counts as a point.
  UIRect ParentRect() const;
  RectTransform* parentRectTransform() const;
  // The anchor point in the parent's space, for a given parent rect.
  Vector2 AnchorReference(const UIRect& parentRect) const;

  // Corners in world space, which under a canvas is screen pixels:
  // bottom-left, bottom-right, top-right, top-left.
  void GetWorldCorners(Vector3 out[4]) const;
  // Bounding box of the corners in screen pixels.
  UIRect ScreenRect() const;
  // The same in canvas units, from the canvas's bottom-left corner.
  UIRect CanvasRect() const;
  // A screen point in the object's own space (the space of rect()).
  Vector2 ScreenToLocal(Vector2 screenPoint) const;
  bool ContainsScreenPoint(Vector2 screenPoint) const;
  // The root canvas this object is drawn by, if any.
  Canvas* canvas() const;

  // Setters that apply at once, so that the pose can be read back in the
  // same frame. Setting the fields directly takes effect at the next layout.
  void SetAnchoredPosition(Vector2 p);
  void SetSizeDelta(Vector2 s);
  // Size along an axis (0 x, 1 y) whatever the anchors' stretch.
  void SetSizeWithCurrentAnchors(int axis, float size);
  // Places the pivot at a local position of the parent's space.
  void SetLocalPosition(Vector3 p);

  // Takes a move of the Transform into anchoredPosition, then writes the
  // local position for the parent rect. Called by layout.
  void SyncPosition(const UIRect& parentRect);
  void SyncPosition() { SyncPosition(ParentRect()); }

  // A RectTransform for an object that has none, keeping its placement:
  // the object's local position becomes the anchored position.
  static RectTransform* Ensure(GameObject* g);

 private:
  friend struct FieldTraits<RectTransformCopyState>;
  // Fresh: never laid out, anchoredPosition is the truth.
  // Synced: the local position was last set to syncedLocal_; any other
  //   value means the Transform was moved.
  // Adopt: the local position is the truth at the next layout.
  enum class SyncState { Fresh, Synced, Adopt };
  SyncState syncState_ = SyncState::Fresh;
  Vector2 syncedLocal_{};
  RectTransformCopyState copyState_;
};

template <>
struct FieldTraits<RectTransformCopyState> {
  static bool Parse(const ContentReader& r, RectTransformCopyState&) {
    return r.Fail("this field is kept by the engine, not set by content");
  }
  static void Copy(const RectTransformCopyState& s, RectTransformCopyState& d, CloneMap&);
};

}  // namespace velmora
