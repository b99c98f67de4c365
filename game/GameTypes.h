// Registers every component class of the engine and the game with the
// reflection registry, so that content files can name them.
#pragma once

namespace velmora {

void RegisterGameTypes();

}  // namespace velmora
