#include "game/GameTypes.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "game/Scripts/OtherPage/LoadDataGame.h"

namespace velmora {

void RegisterGameTypes() {
  // Engine components.
  // Every object has its transform; content cannot add another.
  TypeRegistry::Register<Transform>("Transform").create = nullptr;
  TypeRegistry::Register<AudioSource>("AudioSource");
  // Game components.
  TypeRegistry::Register<LoadDataGame>("LoadDataGame");
}

}  // namespace velmora
