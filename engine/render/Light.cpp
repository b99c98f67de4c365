/*
 * Keeps enabled lights in a shared list; removal can move the last light to the front, changing
 * which comes first.
 */
#include "engine/render/Light.h"

#include "engine/core/Transform.h"

namespace velmora {

void Light::Reflect(TypeBuilder<Light>& t) {
  t.Field<&Light::color>("color");
  t.Field<&Light::intensity>("intensity");
}

void Light::OnEnable() { list_.Add(this, listIndex_); }
void Light::OnDisable() { list_.Remove(listIndex_); }

Vector3 Light::direction() const { return transform()->forward(); }

}  // namespace velmora
