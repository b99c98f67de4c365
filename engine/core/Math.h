// Small value types of the engine: vectors, quaternions, colours and the
// float helpers the game uses. Written here rather than taken from GLM so
// that game code reads in the names it was designed with (Vector3.Lerp,
// Mathf.MoveTowards, SmoothDamp) and so that this header, which nearly every
// file includes, stays light.
#pragma once

#include <cmath>
#include <cstdint>

namespace velmora {

// Supplies the arithmetic that game code builds motion and blending on: component-wise operators,
// lengths, products, interpolation and stepping towards a target. The types are plain groups of
// floats with no shared state, so a result depends on the operands alone. Lerp limits t to 0 to 1
// in each type, and Vector3's version does so by handing a limited t to LerpUnclamped. Rotations
// take their angles in degrees and turn a vector through Quaternion's operator*.
struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr bool operator==(const Vector2&) const = default;

  float Magnitude() const { return std::sqrt(x * x + y * y); }
  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    // Limiting t keeps the result between a and b: with a.x = 2, b.x = 6 and t = 1.5, x ends at 6
    // rather than 8.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  // The axes fit Cross as written here: Cross(up, forward) gives (1 * 1 - 0 * 0, 0, 0), which is
  // right. Swapping the operands gives left.
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  // Exact comparison of each component, with no tolerance, so two positions reached by different
  // arithmetic may differ in the last bit and compare unequal.
  constexpr bool operator==(const Vector3&) const = default;
  // An index other than 0 or 1 selects z; there is no range check.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  // Saves the square root when only comparing lengths; the limit must then be squared too, so a
  // range of 5 is tested against 25.
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 Normalized() const {
    float m = Magnitude();
    // A vector too short to have a dependable direction becomes zero instead of being divided by
    // almost nothing. Callers therefore get either length 1 or exactly zero.
    return m > 1e-5f ? *this / m : zero();
  }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  // A t outside 0 to 1 extrapolates along the line: from 0 to 10 with t = 1.5 gives 15, where Lerp
  // gives 10.
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return LerpUnclamped(a, b, t < 0 ? 0 : (t > 1 ? 1 : t));
  }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float m = d.Magnitude();
    // Landing exactly on the target prevents overshoot and lets callers test for arrival with ==.
    // The zero test still matters when maxDelta is negative, as the division below would otherwise
    // be by zero.
    if (m <= maxDelta || m == 0) return target;
    // From the origin to (3, 4, 0) with maxDelta 2, m is 5 and the step is (1.2, 1.6, 0), which
    // has length 2.
    return current + d / m * maxDelta;
  }
  static constexpr Vector3 Min(Vector3 a, Vector3 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  static constexpr Vector3 Max(Vector3 a, Vector3 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }
};

constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr bool operator==(const Vector4&) const = default;
};

// Unit quaternion. Euler angles are in degrees and follow the usual game
// engine convention: a rotation about z, then x, then y (q = qy * qx * qz).
struct Quaternion {
  // The default is the identity rotation, hence w = 1 rather than 0.
  float x = 0, y = 0, z = 0, w = 1;

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  constexpr bool operator==(const Quaternion&) const = default;

  // Order matters: for unit quaternions (a * b) * v equals a * (b * v), so the right-hand rotation
  // is applied first.
  Quaternion operator*(const Quaternion& b) const {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
            w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
  }
  Vector3 operator*(Vector3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vector3 q{x, y, z};
    // Holds 2(q x v), which both remaining terms share. For 90 degrees about y, q is (0, 0.707, 0)
    // with w = 0.707, and v = (0, 0, 1) gives t = (1.414, 0, 0); adding (1, 0, 0) and (0, 0, -1)
    // to v leaves (1, 0, 0).
    Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
  }
  // Negating the vector part inverts the rotation only at unit length; nothing here divides by the
  // squared length.
  Quaternion Inverse() const { return {-x, -y, -z, w}; }

  static Quaternion AngleAxis(float degrees, Vector3 axis);
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  // Euler angles in degrees, each in [0, 360).
  Vector3 EulerAngles() const;
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
};

struct Color {
  // Alpha starts at 1, so a default colour is opaque black; clear() is the transparent one.
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  constexpr bool operator==(const Color&) const = default;
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  // Alpha is scaled along with the other channels, and nothing is limited to 1.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  static constexpr Color Lerp(Color a, Color b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
  }
};

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Infinity = INFINITY;

constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float Abs(float v) { return v < 0 ? -v : v; }
constexpr float Min(float a, float b) { return a < b ? a : b; }
constexpr float Max(float a, float b) { return a > b ? a : b; }
// Zero counts as positive, so the result is never 0.
constexpr float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
inline float MoveTowards(float current, float target, float maxDelta) {
  // Returning the target itself ends the approach exactly: from 0 to 1 in steps of 0.3 the values
  // are about 0.3, 0.6, 0.9 and then 1.
  if (Abs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}
// Repeats t in [0, length).
inline float Repeat(float t, float length) {
  // Using floor makes negative input wrap upwards: t = -1 with length 5 gives -1 - (-1 * 5) = 4.
  // The clamp holds rounding errors within the bounds.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
inline float PingPong(float t, float length) {
  // One full cycle is there and back, hence twice the length. With length 3, t = 4 stays 4 and the
  // result is 3 - |4 - 3| = 2, on the way back down.
  t = Repeat(t, length * 2.0f);
  return length - Abs(t - length);
}
inline bool Approximately(float a, float b) {
  // The tolerance grows with the larger operand, about 0.001 at 1000, and has a floor of roughly
  // 0.00000095 so that values near zero can still match.
  return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), 1.1920929e-7f * 8);
}
// Conversion of a float to a whole number for display, saving, posting or
// counting: nearest integer, halves to the even neighbour. Every such
// conversion in the game goes through this one helper.
int RoundToInt(float v);
int CeilToInt(float v);
int FloorToInt(float v);

// Critically damped spring towards target (the camera's smoothing).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = Infinity);
Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed = Infinity);
}  // namespace Mathf

}  // namespace velmora
