// Writes a clip as a 16-bit PCM WAV file, for listening to and measuring
// the synthesised sounds outside the game.
#pragma once

#include <string>

#include "engine/audio/AudioClip.h"

namespace velmora {

bool WriteWavFile(const AudioClip& clip, const std::string& path, std::string& error);

}  // namespace velmora
