// Geometry of axis-aligned boxes: overlaps, push-out depths, sweeps, rays.
// Everything the solver and the queries need, with no state of its own.
#pragma once

#include "engine/core/Math.h"

namespace velmora {

struct Box {
  Vector3 center;
  Vector3 halfExtents;

  constexpr Vector3 Min() const { return center - halfExtents; }
  constexpr Vector3 Max() const { return center + halfExtents; }
};

// Per axis, the length of the overlap of the two boxes' intervals: positive
// when they overlap along that axis, negative (the gap) when they do not. The
// boxes intersect only when all three are positive.
Vector3 AxisOverlap(const Box& a, const Box& b);

// How far `a` must move along `axis` to just touch `b` from the side `side`
// (+1: a ends above b's upper face, -1: below its lower face). Negative when
// it is already clear of b on that side.
float PushDepth(const Box& a, const Box& b, int axis, int side);

// The side of `b` that `a` leaves by the shorter way along `axis`.
int ShallowSide(const Box& a, const Box& b, int axis);

// The axis and side with the least push-out depth: where least penetration
// says the contact face is.
struct Face {
  int axis = 1;
  int side = 1;
  float depth = 0;
};
Face LeastPenetrationFace(const Box& a, const Box& b);

// `a` moves by `motion` over t in [0, 1] while `b` stands. They "overlap"
// while every axis overlaps by more than `slop`. `hit` when that holds at
// some moment of the move; `enter` and `exit` bound it (enter < 0: already
// overlapping at the start; exit > 1: still at the end). `enterAxis` is the
// last axis to start overlapping (the face the move went in through), -1
// when all overlapped from the start; `exitAxis` the first to stop.
struct Sweep {
  bool hit = false;
  float enter = 0;
  float exit = 0;
  int enterAxis = -1;
  int exitAxis = -1;
};
Sweep SweepBoxes(const Box& a, Vector3 motion, const Box& b, float slop);

// Distance along a ray (unit direction) to where it enters the box, if it
// does so within maxDistance. A ray that starts inside the box does not see
// it: rays find what lies ahead of their origin, not what holds it (and the
// hero's ground ray starts inside the hero's own box).
bool RayBox(Vector3 origin, Vector3 direction, float maxDistance, const Box& box, float& distance, Vector3& normal);

// Squared distance from a point to the nearest point of the box (0 inside).
float DistanceSquared(const Box& box, Vector3 point);

// Where to report a contact of `a` with `b` on a given face of b (side as in
// PushDepth, from b towards a): the centre of the two boxes' overlap across
// the face, and on the face itself (midway between the two faces, which
// coincide once the solver has pushed the boxes apart).
Vector3 ContactPointOnFace(const Box& a, const Box& b, int axis, int side);

}  // namespace velmora
