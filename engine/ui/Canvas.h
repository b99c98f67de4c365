// The root of a UI tree: lays its objects out in canvas units and maps
// them to the screen.
//
// The canvas is referenceResolution (480 x 800) scaled to the screen. With
// the default Expand mode the scale is the smaller of width / 480 and
// height / 800, so the whole reference area always fits and the canvas
// grows along the other axis: a 1080 x 1920 phone gets scale 2.25 and a
// canvas of 480 x 853.3, a 4:3 tablet a canvas wider than 480. Content
// that anchors to the canvas edges therefore stays on screen on every
// shape of portrait phone. MatchWidthOrHeight blends the two axes as
// the usual scaler does (0 matches width, 1 height).
//
// The canvas places its own Transform so that world space under it is
// screen pixels (origin bottom-left, y up): position at the screen's
// centre, scale = scale factor. Canvases draw in sortOrder, ties in
// hierarchy order; later ones are on top and hit first.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Math.h"

namespace velmora {

class RectTransform;

enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
VELMORA_ENUM_NAMES(ScreenMatchMode, "MatchWidthOrHeight", "Expand", "Shrink");

class Canvas final : public Component {
 public:
  Vector2 referenceResolution{480, 800};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
  float matchWidthOrHeight = 0;
  int sortOrder = 0;

  static void Reflect(TypeBuilder<Canvas>& t);

  // Screen pixels per canvas unit for the current screen.
  float scaleFactor() const;
  static float ScaleFor(Vector2 referenceResolution, ScreenMatchMode mode, float match, int screenWidth,
                        int screenHeight);
  // The canvas's size in canvas units.
  Vector2 size() const;
  // A canvas under another canvas is drawn as part of that one.
  bool isRootCanvas() const;
  RectTransform* rectTransform() const;

  // Places the canvas on the screen and lays out every active object
  // under it. Runs once a frame (LateUpdate) and before hit tests and
  // drawing; with nothing changed it writes nothing and allocates nothing.
  void UpdateLayout();
  static void UpdateAllLayouts();
  // Active root canvases in draw order (bottom first).
  static const std::vector<Canvas*>& ActiveCanvases();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void ApplyPose();
};

}  // namespace velmora
