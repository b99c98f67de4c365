// The account screen's button sound. The screen comes before the loading
// scene registers the game's sounds, so it brings its own players; seven
// places are kept, of which the buttons use the first.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class AudioSource;

class PlayerNameSound : public Component {
 public:
  static inline Ref<PlayerNameSound> instance;
  Ref<AudioSource> Player1, Player2, Player3, Player4, Player5, Player6, Player7;

  static void Reflect(TypeBuilder<PlayerNameSound>& t);
  void Start() override { instance = this; }
  void Player1Sound();
};

}  // namespace velmora
