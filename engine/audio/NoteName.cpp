/*
 * Turns a note name into hertz by way of its MIDI number, leaving the output untouched when the
 * text does not parse.
 */
#include "engine/audio/NoteName.h"

#include <cmath>

namespace velmora {

bool ParseNoteName(std::string_view text, float& hertz) {
  if (text.size() < 2) return false;
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  char letter = text[0];
  if (letter < 'A' || letter > 'G') return false;
  int semitone = kSemitone[letter - 'A'];
  size_t i = 1;
  if (text[i] == '#') {
    ++semitone;
    ++i;
  } else if (text[i] == 'b') {
    --semitone;
    ++i;
  }
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  if (i + 1 != text.size() || text[i] < '0' || text[i] > '9') return false;
  int octave = (text[i] - '0') * (negative ? -1 : 1);
  // A4 gives 5 * 12 + 9 = 69 and so 440 Hz; C4 gives 60, about 261.6 Hz.
  int midi = (octave + 1) * 12 + semitone;
  hertz = float(440.0 * std::exp2((midi - 69) / 12.0));
  return true;
}

}  // namespace velmora
