// An axis-aligned box given by its centre and half size, as queries return it.
#pragma once

#include "engine/core/Math.h"

namespace velmora {

struct Bounds {
  Vector3 center;
  Vector3 extents;  // half the size on each axis, never negative

  constexpr Vector3 Min() const { return center - extents; }
  constexpr Vector3 Max() const { return center + extents; }
  constexpr Vector3 Size() const { return extents * 2.0f; }
  // Points on the faces count as inside.
  constexpr bool Contains(Vector3 p) const {
    Vector3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  constexpr bool operator==(const Bounds&) const = default;
};

}  // namespace velmora
