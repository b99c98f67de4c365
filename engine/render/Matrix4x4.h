// A 4 x 4 matrix for the renderer's transforms, column-major as OpenGL
// reads it. It lives here rather than in engine/core/Math.h because only
// the renderer multiplies full projective matrices; game code works with
// positions, rotations and scales.
#pragma once

#include "engine/core/Math.h"

namespace velmora {

struct Matrix4x4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& At(int row, int col) { return m[col * 4 + row]; }
  float At(int row, int col) const { return m[col * 4 + row]; }

  static Matrix4x4 Identity() { return {}; }
  // Translation, then rotation, then scale applied to a point (T * R * S).
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  // World to view for a camera at position looking along its rotation's
  // forward (+z). View space is OpenGL's: x right, y up, looking down -z,
  // so the z axis is mirrored here.
  static Matrix4x4 View(Vector3 position, Quaternion rotation);
  static Matrix4x4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
  static Matrix4x4 Orthographic(float left, float right, float bottom, float top, float nearPlane, float farPlane);

  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;   // affine part only, no divide
  Vector3 MultiplyVector(Vector3 v) const;  // upper 3 x 3
};

}  // namespace velmora
