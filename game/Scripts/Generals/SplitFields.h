// The game's records are fields joined by a separator (";" in the saved data,
// the score service's replies and the goal strings). Splitting keeps every
// field, empty ones included: "a;;b" has three fields and "" has one.
#pragma once

#include <string>
#include <vector>

namespace velmora {

std::vector<std::string> SplitFields(const std::string& s, char sep = ';');

}  // namespace velmora
