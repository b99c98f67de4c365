/*
 * Works on each axis separately: overlaps and push depths compare interval ends, and
 * LeastPenetrationFace keeps the smallest depth that ShallowSide and PushDepth yield. SweepBoxes
 * and RayBox turn each axis into an interval of time or distance and narrow one common interval
 * with it; if that ends up empty, there is no hit.
 */
#include "engine/physics/Box.h"

#include <cmath>
#include <utility>

namespace velmora {

Vector3 AxisOverlap(const Box& a, const Box& b) {
  Vector3 aMin = a.Min(), aMax = a.Max(), bMin = b.Min(), bMax = b.Max();
  Vector3 o;
  for (int i = 0; i < 3; ++i) o[i] = Mathf::Min(aMax[i], bMax[i]) - Mathf::Max(aMin[i], bMin[i]);
  return o;
}

float PushDepth(const Box& a, const Box& b, int axis, int side) {
  // With a centred at 1.8, b at 0 and both half sizes 1, side +1 gives 1 - 0.8 = 0.2 and side -1
  // gives 2.8 + 1 = 3.8.
  if (side > 0) return (b.center[axis] + b.halfExtents[axis]) - (a.center[axis] - a.halfExtents[axis]);
  return (a.center[axis] + a.halfExtents[axis]) - (b.center[axis] - b.halfExtents[axis]);
}

int ShallowSide(const Box& a, const Box& b, int axis) {
  // Equal depths, as with concentric boxes, give +1.
  return PushDepth(a, b, axis, 1) <= PushDepth(a, b, axis, -1) ? 1 : -1;
}

Face LeastPenetrationFace(const Box& a, const Box& b) {
  Face best;
  best.depth = INFINITY;
  // Ties go to the vertical axis first: a box standing exactly on a corner
  // of another is standing on it.
  static constexpr int kOrder[3] = {1, 0, 2};
  for (int axis : kOrder) {
    int side = ShallowSide(a, b, axis);
    float depth = PushDepth(a, b, axis, side);
    if (depth < best.depth) best = {axis, side, depth};
  }
  return best;
}

Sweep SweepBoxes(const Box& a, Vector3 motion, const Box& b, float slop) {
  Sweep s;
  s.enter = -INFINITY;
  s.exit = INFINITY;
  for (int i = 0; i < 3; ++i) {
    float d = a.center[i] - b.center[i];
    float reach = a.halfExtents[i] + b.halfExtents[i] - slop;
    if (reach <= 0) return {};
    float m = motion[i];
    // Without motion there is nothing to divide by: the axis either overlaps throughout or rules
    // out a hit.
    if (m == 0) {
      if (std::fabs(d) >= reach) return {};
      continue;
    }
    // With d = -4, reach = 2 and m = 8 the axis overlaps from t = 0.25 to t = 0.75.
    float t0 = (-reach - d) / m;
    float t1 = (reach - d) / m;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > s.enter) {
      s.enter = t0;
      s.enterAxis = i;
    }
    if (t1 < s.exit) {
      s.exit = t1;
      s.exitAxis = i;
    }
  }
  // Strict comparisons: an overlap that starts exactly at t = 1 or ends exactly at t = 0 is no
  // hit.
  s.hit = s.enter < s.exit && s.enter < 1 && s.exit > 0;
  return s;
}

bool RayBox(Vector3 origin, Vector3 direction, float maxDistance, const Box& box, float& distance, Vector3& normal) {
  Vector3 lo = box.Min(), hi = box.Max();
  float enter = -INFINITY, exit = INFINITY;
  int enterAxis = -1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these faces must start between them or on one. An all-zero direction
    // leaves enterAxis at -1 and misses.
    if (direction[i] == 0) {
      if (origin[i] < lo[i] || origin[i] > hi[i]) return false;
      continue;
    }
    float t0 = (lo[i] - origin[i]) / direction[i];
    float t1 = (hi[i] - origin[i]) / direction[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      enterAxis = i;
    }
    exit = Mathf::Min(exit, t1);
  }
  // enter < 0 means the origin is inside (or on a face, leaving the box).
  if (enterAxis < 0 || enter > exit || enter < 0 || enter > maxDistance) return false;
  distance = enter;
  normal = Vector3::zero();
  normal[enterAxis] = direction[enterAxis] > 0 ? -1.0f : 1.0f;
  return true;
}

float DistanceSquared(const Box& box, Vector3 point) {
  Vector3 lo = box.Min(), hi = box.Max();
  float sum = 0;
  for (int i = 0; i < 3; ++i) {
    float d = 0;
    if (point[i] < lo[i])
      d = lo[i] - point[i];
    else if (point[i] > hi[i])
      d = point[i] - hi[i];
    // An axis on which the point lies within the box adds 0; 3 outside on x and 4 on y give 25.
    sum += d * d;
  }
  return sum;
}

Vector3 ContactPointOnFace(const Box& a, const Box& b, int axis, int side) {
  Vector3 aMin = a.Min(), aMax = a.Max(), bMin = b.Min(), bMax = b.Max();
  Vector3 p;
  for (int i = 0; i < 3; ++i) {
    if (i == axis) {
      p[i] = side > 0 ? (bMax[i] + aMin[i]) * 0.5f : (bMin[i] + aMax[i]) * 0.5f;
    } else {
      // Intervals [0, 4] and [2, 10] share [2, 4], giving 3.
      p[i] = (Mathf::Max(aMin[i], bMin[i]) + Mathf::Min(aMax[i], bMax[i])) * 0.5f;
    }
  }
  return p;
}

}  // namespace velmora
