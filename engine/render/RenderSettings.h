// The scene-wide values every shader reads: fog, ambient light, the sky,
// the world-bending amounts and the effects level.
//
// The curved world bends what lies ahead of the camera: at view distance d
// past the bias, a point moves sideways by horizontalBend x (d - bias)^2 /
// 1000 and down by verticalBend x (d - bias)^2 / 1000 (each axis with its
// own bias), so that the far track curves away while the near track stays
// straight. Nothing bends while curvedWorld is off.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace velmora {

class Material;

struct WorldBend {
  float horizontalBend = 0;
  float verticalBend = 0;
  float horizontalBias = 0;
  float verticalBias = 0;

  // The bend's offset in view space (x right, y up) at `distance` ahead of
  // the camera. The shader does the same sum.
  Vector2 OffsetAt(float distance) const {
    float dx = Mathf::Max(0.0f, distance - horizontalBias);
    float dy = Mathf::Max(0.0f, distance - verticalBias);
    return {horizontalBend * dx * dx * 0.001f, -verticalBend * dy * dy * 0.001f};
  }
};

class RenderSettings {
 public:
  static inline bool fog = false;
  static inline Color fogColor{0.75f, 0.82f, 0.9f, 1};
  // Linear fog between the start and end distances from the camera.
  static inline float fogStartDistance = 0;
  static inline float fogEndDistance = 300;
  static inline Color ambientLight{0.45f, 0.45f, 0.5f, 1};
  // Drawn behind everything by cameras that clear to the sky; its colours
  // "_TopColor", "_HorizonColor", "_BottomColor", "_CloudColor" and its
  // "_Rotation" in degrees about the vertical axis.
  static inline Ref<Material> skybox;

  static inline bool curvedWorld = false;
  static inline WorldBend bend;

  // 0 high, 1 medium, 2 low (the game's reducedEffect): medium draws half
  // the particles, low none and a plain sky.
  static inline int effectsLevel = 0;

  static void ResetForTests();
};

}  // namespace velmora
