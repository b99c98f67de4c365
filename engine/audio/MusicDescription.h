// A music loop described as notes: instruments (layers that follow the
// note's pitch), a drum kit (short sounds), patterns of a few bars with one
// line of steps per instrument or drum, and the order the patterns play
// in. MusicSynth renders it into one seamless loop.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/SoundDescription.h"

namespace velmora {

struct Instrument {
  std::string name;
  std::vector<Layer> layers;  // freq unused; ratio and detune follow the note
  float gain = 1;
};

// One struck note (or drum hit) of a pattern, in steps from the pattern's start.
struct NoteEvent {
  int step = 0;
  int steps = 1;  // held for this many steps
  float freq = 0;  // 0 for a drum
  float velocity = 1;
};

struct Track {
  int instrument = -1;  // index into instruments, or
  int drum = -1;  // index into drums
  std::vector<NoteEvent> notes;
};

struct Pattern {
  std::string name;
  int bars = 1;
  std::vector<Track> tracks;
};

struct MusicDescription {
  std::string name;
  float tempo = 120;  // beats a minute
  int beatsPerBar = 4;
  int stepsPerBeat = 4;
  float swing = 0;  // every second step comes late by this part of a step
  std::vector<Instrument> instruments;
  std::vector<SoundDescription> drums;
  std::vector<Pattern> patterns;
  std::vector<int> sequence;  // indexes into patterns
  Finish finish;
};

}  // namespace velmora
