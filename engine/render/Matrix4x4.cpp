/*
 * Builds and multiplies column-major matrices for column vectors: elements 0 to 3 are the first
 * column, and 12 to 14 hold the translation. In a product the right-hand matrix acts first, so
 * projection * view * model takes a model point to clip space.
 */
#include "engine/render/Matrix4x4.h"

#include <cmath>

namespace velmora {

Matrix4x4 Matrix4x4::TRS(Vector3 p, Quaternion q, Vector3 s) {
  Matrix4x4 r;
  // Each column is the image of one scaled axis, which gives T * R * S without multiplying
  // matrices.
  Vector3 cx = q * Vector3(s.x, 0, 0);
  Vector3 cy = q * Vector3(0, s.y, 0);
  Vector3 cz = q * Vector3(0, 0, s.z);
  r.m[0] = cx.x, r.m[1] = cx.y, r.m[2] = cx.z, r.m[3] = 0;
  r.m[4] = cy.x, r.m[5] = cy.y, r.m[6] = cy.z, r.m[7] = 0;
  r.m[8] = cz.x, r.m[9] = cz.y, r.m[10] = cz.z, r.m[11] = 0;
  r.m[12] = p.x, r.m[13] = p.y, r.m[14] = p.z, r.m[15] = 1;
  return r;
}

Matrix4x4 Matrix4x4::View(Vector3 p, Quaternion q) {
  // Inverse of the camera's rigid pose, then z mirrored: the engine's
  // forward is +z, OpenGL's camera looks down -z.
  Quaternion inv = q.Inverse();
  Vector3 rx = inv * Vector3(1, 0, 0);
  Vector3 ry = inv * Vector3(0, 1, 0);
  Vector3 rz = inv * Vector3(0, 0, 1);
  Vector3 t = inv * (-p);
  Matrix4x4 r;
  // Negating the third row mirrors z: from a camera at z = -10 with no rotation, the origin lands
  // at view z = -10, in front.
  r.m[0] = rx.x, r.m[1] = rx.y, r.m[2] = -rx.z, r.m[3] = 0;
  r.m[4] = ry.x, r.m[5] = ry.y, r.m[6] = -ry.z, r.m[7] = 0;
  r.m[8] = rz.x, r.m[9] = rz.y, r.m[10] = -rz.z, r.m[11] = 0;
  r.m[12] = t.x, r.m[13] = t.y, r.m[14] = -t.z, r.m[15] = 1;
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovY, float aspect, float n, float f) {
  // 60 degrees gives 1 / tan(30°), about 1.73.
  float t = 1.0f / std::tan(fovY * Mathf::Deg2Rad * 0.5f);
  Matrix4x4 r;
  // The default is identity, so element 15 must be cleared for w to be exactly -z.
  for (float& v : r.m) v = 0;
  r.m[0] = t / aspect;
  r.m[5] = t;
  // After the divide by w, the near plane maps to -1 and the far plane to 1; the planes must
  // differ.
  r.m[10] = (f + n) / (n - f);
  r.m[11] = -1;
  r.m[14] = 2 * f * n / (n - f);
  return r;
}

Matrix4x4 Matrix4x4::Orthographic(float l, float rt, float b, float t, float n, float f) {
  Matrix4x4 r;
  // Elements not set here rely on the identity default, which leaves w at 1.
  r.m[0] = 2 / (rt - l);
  r.m[5] = 2 / (t - b);
  r.m[10] = -2 / (f - n);
  r.m[12] = -(rt + l) / (rt - l);
  r.m[13] = -(t + b) / (t - b);
  r.m[14] = -(f + n) / (f - n);
  return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, c);
      r.At(row, c) = s;
    }
  return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

}  // namespace velmora
