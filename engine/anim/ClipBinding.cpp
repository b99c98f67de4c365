/*
 * Resolves the paths in a clip to live transforms and component setters, then writes sampled key
 * values through them. Bind fills two lists that run parallel to the clip's tracks and properties;
 * Apply walks them by the same indexes, so it has to be given the clip that was bound. A target
 * that is not found leaves an empty entry, which is what later tells it apart from a target that
 * was found and then destroyed.
 */
#include "engine/anim/ClipBinding.h"

#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

namespace {

Transform* FindPath(Transform* root, const std::string& path) {
  if (!root) return nullptr;
  return path.empty() ? root : root->Find(path);
}

}  // namespace

void ClipBinding::Bind(const AnimationClip& clip, Transform* root) {
  clipId_ = clip.InstanceId();
  anyBound_ = false;
  // Assigning empty entries drops the targets of an earlier binding and keeps index i here matched
  // to track i of the clip, even where a track is skipped below.
  transforms_.assign(clip.tracks.size(), Ref<Transform>());
  properties_.assign(clip.properties.size(), PropertyTarget{});
  // Named only in a warning: binding again (a player's targets were made
  // anew) must not copy the name every time.
  auto owner = [root]() -> std::string { return root ? root->gameObject()->name() : std::string("?"); };
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    Transform* t = FindPath(root, clip.tracks[i].path);
    if (!t) {
      LogWarningOnce("clip \"" + clip.name() + "\" on \"" + owner() + "\": no object \"" + clip.tracks[i].path +
                     "\"; its track is skipped");
      continue;
    }
    transforms_[i] = t;
    anyBound_ = true;
  }
  for (size_t i = 0; i < clip.properties.size(); ++i) {
    const PropertyTrack& p = clip.properties[i];
    Transform* t = FindPath(root, p.path);
    const TypeInfo* type = TypeRegistry::Find(p.component);
    Component* target = nullptr;
    // The first component in the object's order whose type is, or derives from, the named one is
    // taken. The setter is then looked up on that component's actual type, not on the type the
    // clip names.
    if (t && type)
      for (Component* c : t->gameObject()->components())
        if (c->type() && c->type()->IsA(type)) {
          target = c;
          break;
        }
    AnimatedFields::Setter set = target ? AnimatedFields::Find(target->type(), p.field) : nullptr;
    if (!set) {
      LogWarningOnce("clip \"" + clip.name() + "\" on \"" + owner() + "\": no " + p.component + "." + p.field +
                     " at \"" + p.path + "\"; its track is skipped");
      continue;
    }
    properties_[i] = {target, set};
    anyBound_ = true;
  }
}

bool ClipBinding::HasLostTargets() const {
  if (!anyBound_) return false;
  // A slot of 0 means the track found nothing when bound, so it does not count as lost. A non-zero
  // slot that no longer resolves does.
  for (const Ref<Transform>& r : transforms_)
    if (r.Slot() != 0 && !r) return true;
  for (const PropertyTarget& p : properties_)
    if (p.component.Slot() != 0 && !p.component) return true;
  return false;
}

void ClipBinding::Apply(const AnimationClip& clip, float t) const {
  const size_t nt = transforms_.size() < clip.tracks.size() ? transforms_.size() : clip.tracks.size();
  for (size_t i = 0; i < nt; ++i) {
    Transform* x = transforms_[i].Get();
    if (!x) continue;
    const TransformTrack& track = clip.tracks[i];
    // Sampling reads a key even when the time lies before the first one, so an empty channel has
    // to be passed over; the transform then keeps its own value.
    if (!track.position.empty()) {
      Vector3 p = keyframes::Sample(track.position, t);
      if (!(p == x->localPosition())) x->SetLocalPosition(p);
    }
    if (!track.rotation.empty()) {
      Quaternion q = Quaternion::Euler(keyframes::Sample(track.rotation, t));
      if (!(q == x->localRotation())) x->SetLocalRotation(q);
    }
    if (!track.scale.empty()) {
      Vector3 s = keyframes::Sample(track.scale, t);
      if (!(s == x->localScale())) x->SetLocalScale(s);
    }
  }
  const size_t np = properties_.size() < clip.properties.size() ? properties_.size() : clip.properties.size();
  for (size_t i = 0; i < np; ++i)
    if (Component* c = properties_[i].component.Get()) properties_[i].set(c, keyframes::Sample(clip.properties[i].keys, t));
  for (size_t i = 0; i < nt; ++i) {
    const TransformTrack& track = clip.tracks[i];
    if (track.active.empty()) continue;
    GameObject* g = transforms_[i] ? transforms_[i]->gameObject() : nullptr;
    if (!g) continue;
    bool on = keyframes::Sample(track.active, t);
    if (g->activeSelf() != on) g->SetActive(on);
  }
}

}  // namespace velmora
