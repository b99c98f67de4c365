// Kept copies of templates, for the copies play makes and throws away again
// and again (the power-up timer panels, the models the hero wears, the
// run-start buttons): a copy given back is switched off and kept, and the
// next copy of the same template is that one, put back to how a new copy
// would be, instead of a new tree of objects.
//
// A copy taken is what Instantiate would make: every registered field, the
// local poses, the names, the layers, the switches of the tree and the
// enabled flags are the template's again; each component puts back its own
// runtime state (Component::ResetForReuse), and wakes and starts again as a
// new copy's would, so an Awake must bear being called again on the same
// component. Components the game added to a copy after it was made stay on
// it, made new again the same way. A copy given back reads as destroyed: every reference made to it, to
// what is under it and to its components so far reads as none, and its
// delayed calls and routines are dropped.
//
// A take with no copy of its own template kept takes a kept copy of another
// template of the same shape (the same children, the same kinds of
// components), made into a copy of its template. A kept copy whose tree no
// longer has its template's shape (children or components added or
// removed) is destroyed on the next take instead.
#pragma once

#include "engine/core/Math.h"

namespace velmora {

class GameObject;
class Transform;

class CopyPool {
 public:
  // As Instantiate(original, parent).
  static GameObject* Take(const GameObject* original, Transform* parent);
  // As Instantiate(original, position, rotation): a root of the current scene.
  static GameObject* Take(const GameObject* original, Vector3 position, Quaternion rotation);
  // Keeps a copy that Take made for the next Take of its original; anything
  // else is destroyed (Destroy).
  static void Give(GameObject* copy);
  // The same after a delay of game time, as Destroy(copy, delaySeconds).
  static void Give(GameObject* copy, float delaySeconds);
  // Makes copies of original until count of them are kept, so that the
  // first copies taken in play need no new objects.
  static void Keep(const GameObject* original, int count);
  // Makes a live copy of another template of the same shape (a model
  // shown in place of another) what a new copy of original would be, where it
  // is: switched off, made again as Take makes a kept copy, and switched on
  // as original is; references to it read as none from then on, as when it is
  // destroyed. False, and nothing done, when the shapes differ.
  static bool Remake(const GameObject* original, GameObject* copy);
  // Copies kept of original right now (tests, benches).
  static int KeptCount(const GameObject* original);

 private:
  static bool SameShape(const GameObject* original, const GameObject* copy);
  static void ResetTree(const GameObject* original, GameObject* copy);
  static void Renew(GameObject* g);
  static GameObject* Reuse(const GameObject* original);
  static void Reset(const GameObject* original, GameObject* copy);
  static void Remember(const GameObject* original, GameObject* copy, bool kept);
};

}  // namespace velmora
