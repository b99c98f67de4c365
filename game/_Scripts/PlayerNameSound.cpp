/*
 * Registers seven audio sources as fields and one method that plays the first of them.
 */
#include "game/_Scripts/PlayerNameSound.h"

#include "engine/audio/AudioSource.h"

namespace velmora {

void PlayerNameSound::Reflect(TypeBuilder<PlayerNameSound>& t) {
  t.Field<&PlayerNameSound::Player1>("Player1");
  t.Field<&PlayerNameSound::Player2>("Player2");
  t.Field<&PlayerNameSound::Player3>("Player3");
  t.Field<&PlayerNameSound::Player4>("Player4");
  t.Field<&PlayerNameSound::Player5>("Player5");
  t.Field<&PlayerNameSound::Player6>("Player6");
  t.Field<&PlayerNameSound::Player7>("Player7");
  t.Method<&PlayerNameSound::Player1Sound>("Player1Sound");
}

// With no source in the first place the press is silent; the other six are not tried instead.
void PlayerNameSound::Player1Sound() {
  if (AudioSource* s = Player1.Get()) s->Play();
}

}  // namespace velmora
