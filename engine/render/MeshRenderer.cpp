/*
 * Registers the mesh and material fields by name and lists the component only while it is enabled.
 */
#include "engine/render/MeshRenderer.h"

namespace velmora {

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
  t.Field<&MeshRenderer::mesh>("mesh");
  t.Field<&MeshRenderer::material>("material");
}

void MeshRenderer::OnEnable() { list_.Add(this, listIndex_); }
void MeshRenderer::OnDisable() { list_.Remove(listIndex_); }

}  // namespace velmora
