/*
 * Turns a camera component into what a renderer needs: a view matrix from its transform, a
 * projection from its lens fields and a sorted list of the enabled cameras. Enabling and disabling
 * keep the shared list current, and sorting works on a copy of it.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace velmora {

void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.Field<&Camera::fieldOfView>("fieldOfView");
  t.Field<&Camera::nearClipPlane>("nearClipPlane");
  t.Field<&Camera::farClipPlane>("farClipPlane");
  t.Field<&Camera::orthographic>("orthographic");
  t.Field<&Camera::orthographicSize>("orthographicSize");
  t.Field<&Camera::clearFlags>("clearFlags");
  t.Field<&Camera::backgroundColor>("backgroundColor");
  t.Field<&Camera::cullingMask>("cullingMask");
  t.Field<&Camera::depth>("depth");
  t.Field<&Camera::targetTexture>("targetTexture");
}

void Camera::OnEnable() { list_.Add(this, listIndex_); }
void Camera::OnDisable() { list_.Remove(listIndex_); }

// The transform's scale is not used, so scaling the object does not alter the view.
Matrix4x4 Camera::ViewMatrix() const {
  const Transform* t = transform();
  return Matrix4x4::View(t->position(), t->rotation());
}

Matrix4x4 Camera::ProjectionMatrix(float aspect) const {
  // Size 5 at aspect 2 spans -10 to 10 across and -5 to 5 up.
  if (orthographic)
    return Matrix4x4::Orthographic(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize,
                                   orthographicSize, nearClipPlane, farClipPlane);
  return Matrix4x4::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

void Camera::DrawOrder(std::vector<Camera*>& out) {
  out = list_.items();
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    bool ta = bool(a->targetTexture), tb = bool(b->targetTexture);
    if (ta != tb) return ta;
    if (a->depth != b->depth) return a->depth < b->depth;
    // List removal reorders entries, so the id keeps equal depths in a repeatable order.
    return a->InstanceId() < b->InstanceId();
  });
}

}  // namespace velmora
