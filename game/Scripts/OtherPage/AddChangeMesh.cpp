/*
 * Instantiates the template under this object's transform on start; without a template it does
 * nothing.
 */
#include "game/Scripts/OtherPage/AddChangeMesh.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace velmora {

void AddChangeMesh::Start() {
  if (GameObject* tpl = objectCheck.Get()) Instantiate(tpl, transform());
}

}  // namespace velmora
