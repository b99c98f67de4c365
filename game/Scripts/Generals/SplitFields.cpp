/*
 * Cuts a string at each separator; text after the last one is a field too, so "a;" gives "a" and
 * "".
 */
#include "game/Scripts/Generals/SplitFields.h"

namespace velmora {

std::vector<std::string> SplitFields(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t at = s.find(sep, from);
    if (at == std::string::npos) {
      out.emplace_back(s, from);
      return out;
    }
    out.emplace_back(s, from, at - from);
    from = at + 1;
  }
}

}  // namespace velmora
