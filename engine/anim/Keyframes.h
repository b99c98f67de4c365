// Keyframes of a clip's tracks and how a track is read at a time.
//
// Keys of one channel are sorted by time (equal times make a jump). Between
// two keys the value moves linearly, or along a smooth ease in and out when
// the earlier key has `ease` set; before the first key and after the last
// the nearest key holds.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace velmora {

struct Vector3Key {
  float time = 0;
  Vector3 value;
  bool ease = false;  // the segment from this key to the next eases in and out
};

struct FloatKey {
  float time = 0;
  float value = 0;
  bool ease = false;
};

// Show/hide keys step: the value of the last key at or before the time.
struct BoolKey {
  float time = 0;
  bool value = true;
};

// Position, Euler rotation (degrees) and scale of one object, local to its
// parent, and whether it is switched on. Any channel may be empty.
// Rotation keys are blended as Euler angles, so a key of 0 and one of 720
// spin twice, as authored.
struct TransformTrack {
  std::string path;  // from the animated object: "" is the object itself, "Hips/Spine" a descendant
  std::vector<Vector3Key> position;
  std::vector<Vector3Key> rotation;
  std::vector<Vector3Key> scale;
  std::vector<BoolKey> active;
};

// A float field of a component on the object at `path`, set through
// AnimatedFields (a fade, a fill, a size).
struct PropertyTrack {
  std::string path;
  std::string component;  // the registered class name
  std::string field;
  std::vector<FloatKey> keys;
};

namespace keyframes {

inline float Ease(float u) { return u * u * (3.0f - 2.0f * u); }

// Index of the last key at or before t, or -1 when t is before every key.
template <class Key>
int Before(const std::vector<Key>& keys, float t) {
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  return int(it - keys.begin()) - 1;
}

template <class Key, class V>
V Sample(const std::vector<Key>& keys, float t) {
  int i = Before(keys, t);
  if (i < 0) return keys.front().value;
  if (size_t(i) + 1 >= keys.size()) return keys.back().value;
  const Key& a = keys[size_t(i)];
  const Key& b = keys[size_t(i) + 1];
  float span = b.time - a.time;
  float u = span > 0 ? (t - a.time) / span : 1.0f;
  if (a.ease) u = Ease(u);
  return a.value + (b.value - a.value) * u;
}

inline Vector3 Sample(const std::vector<Vector3Key>& keys, float t) { return Sample<Vector3Key, Vector3>(keys, t); }
inline float Sample(const std::vector<FloatKey>& keys, float t) { return Sample<FloatKey, float>(keys, t); }
inline bool Sample(const std::vector<BoolKey>& keys, float t) {
  int i = Before(keys, t);
  return keys[size_t(i < 0 ? 0 : i)].value;
}

}  // namespace keyframes
}  // namespace velmora
