/*
 * Registers the blob's fields and keeps it in the shared list only while it is enabled.
 */
#include "engine/render/ShadowBlob.h"

namespace velmora {

void ShadowBlob::Reflect(TypeBuilder<ShadowBlob>& t) {
  t.Field<&ShadowBlob::size>("size");
  t.Field<&ShadowBlob::color>("color");
}

void ShadowBlob::OnEnable() { list_.Add(this, listIndex_); }
void ShadowBlob::OnDisable() { list_.Remove(listIndex_); }

}  // namespace velmora
