/*
 * Builds, converts and blends rotations, and rounds and smooths numbers. Angles come in and go out
 * in degrees, while the trigonometry inside works on radians. Euler and EulerAngles must agree on
 * one order of turns, so a change to either needs the matching change in the other. The smoothing
 * functions keep their state in the caller's velocity, so each smoothed value needs its own.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace velmora {

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.Normalized();
  float half = degrees * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

namespace {

// AngleAxis about an axis already of unit length, as AngleAxis computes it
// to the last bit; an angle of zero (most Euler parts) needs no sine.
Quaternion AboutUnitAxis(float degrees, Vector3 n) {
  float half = degrees * Mathf::Deg2Rad * 0.5f;
  // Returning half instead of a literal 0 keeps the sign of a negative zero, just as std::sin
  // would.
  float s = half == 0 ? half : std::sin(half);
  float c = half == 0 ? 1.0f : std::cos(half);
  return {n.x * s, n.y * s, n.z * s, c};
}

}  // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  static const Vector3 right = Vector3::right().Normalized(), up = Vector3::up().Normalized(),
                       forward = Vector3::forward().Normalized();
  Quaternion qx = AboutUnitAxis(xDeg, right);
  Quaternion qy = AboutUnitAxis(yDeg, up);
  Quaternion qz = AboutUnitAxis(zDeg, forward);
  // The rightmost factor acts first: z, then x, then y.
  return qy * qx * qz;
}

static float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 359.9995f) r = 0;  // keep -0.0001 from reading as 359.9999
  return r;
}

Vector3 Quaternion::EulerAngles() const {
  // Inverse of Euler(): q = qy * qx * qz, i.e. R = Ry Rx Rz.
  // R[1][2] = -sin(x); R[0][2] = cos(x) sin(y); R[2][2] = cos(x) cos(y);
  // R[1][0] = cos(x) sin(z); R[1][1] = cos(x) cos(z).
  float sinX = -2.0f * (y * z - w * x);
  // Rounding can push the value just past 1, where asin would return NaN.
  sinX = Mathf::Clamp(sinX, -1.0f, 1.0f);
  float ex, ey, ez;
  if (std::fabs(sinX) > 0.99999f) {
    // Gimbal lock: z folded into y.
    ex = std::asin(sinX);
    // At x = 90 only y - z can be recovered, at -90 only y + z: Euler(90, 30, 10) reads back as
    // about (90, 20, 0).
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    ez = 0;
  } else {
    ex = std::asin(sinX);
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  }
  return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  float cosTheta = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping b takes the shorter way round.
  if (cosTheta < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosTheta = -cosTheta;
  }
  float k0, k1;
  // This close together, sin(theta) nears zero and the division loses precision; linear weights
  // serve instead, and the normalization below restores unit length.
  if (cosTheta > 0.9995f) {
    k0 = 1 - t;
    k1 = t;
  } else {
    float theta = std::acos(cosTheta);
    float s = std::sin(theta);
    k0 = std::sin((1 - t) * theta) / s;
    k1 = std::sin(t * theta) / s;
  }
  Quaternion r{a.x * k0 + b.x * k1, a.y * k0 + b.y * k1, a.z * k0 + b.z * k1, a.w * k0 + b.w * k1};
  float n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
  return {r.x / n, r.y / n, r.z / n, r.w / n};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() == 0) return identity();
  Vector3 r = Vector3::Cross(up, f).Normalized();
  if (r.SqrMagnitude() == 0) r = Vector3::right();
  Vector3 u = Vector3::Cross(f, r);
  // Rotation matrix columns r, u, f to quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch divides by four times a component known to be large, so s stays clear of zero. A
  // half turn about y has trace -1 and m11 = 1, giving s = 4 and y = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q;
}

namespace Mathf {

int RoundToInt(float v) {
  // std::nearbyint rounds in the current mode, which the engine never
  // changes from round-to-nearest-even; do it explicitly anyway so that the
  // result does not depend on the floating-point environment.
  double d = static_cast<double>(v);
  double f = std::floor(d);
  double diff = d - f;
  double r;
  if (diff > 0.5) {
    r = f + 1;
  } else if (diff < 0.5) {
    r = f;
  } else {
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3) gives -2.
    r = std::fmod(f, 2.0) == 0 ? f : f + 1;
  }
  return static_cast<int>(r);
}

int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // Approximates exp(-x), the decay of a critically damped spring, without calling exp.
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTarget = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance chased limits the speed; target is shifted to match, so the real one is
  // kept for the overshoot test.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  float result = target + (change + temp) * e;
  // True once the result has passed the real target from either side; it then stops there with
  // zero velocity.
  if ((originalTarget - current > 0.0f) == (result > originalTarget)) {
    result = originalTarget;
    velocity = deltaTime > 0 ? (result - originalTarget) / deltaTime : 0;
  }
  return result;
}

Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
  // Each axis is limited on its own, so a diagonal move can exceed maxSpeed overall.
  return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime, maxSpeed),
          SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime, maxSpeed),
          SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime, maxSpeed)};
}

}  // namespace Mathf
}  // namespace velmora
