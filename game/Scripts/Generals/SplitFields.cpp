/*
 * Cuts a string in one pass, each separator opening a new field that later characters join.
 */
#include "game/Scripts/Generals/SplitFields.h"

namespace velmora {

std::vector<std::string> SplitFields(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

}  // namespace velmora
