// Note names as musicians write them: a letter A to G, an optional sharp
// (#) or flat (b), and an octave where C4 is middle C and A4 is 440 Hz.
#pragma once

#include <string_view>

namespace velmora {

// False when the text is not a note name.
bool ParseNoteName(std::string_view text, float& hertz);

}  // namespace velmora
