// The game state record as data, for the headless runner's dump and trace.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

class ModulesState {
 public:
  // Every plain field of the record as one JSON object keyed by field name
  // (enumerations by their value names, lists as arrays).
  static std::string Dump();
  // FNV-1a hash of the run fields.
  static uint64_t RunFieldsHash();
};

}  // namespace velmora
