// Upper case of player names as the rival panel shows them. UTF-8 in and
// out; the scripts of the game's languages that have cases (Latin with its
// accented letters, including Vietnamese, Greek and Cyrillic) are mapped,
// everything else (and any byte that is not valid UTF-8) is kept as it is.
#pragma once

#include <string>

namespace velmora {

std::string UpperCase(const std::string& utf8);

}  // namespace velmora
