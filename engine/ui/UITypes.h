// Registers every interface component with the reflection registry, bases
// before the classes built on them.
#pragma once

namespace velmora {

void RegisterUITypes();

}  // namespace velmora
