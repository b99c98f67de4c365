// The score server's replies as the game reads them: rankings, missions and
// challenges. Whatever the server sends, rows and fields come out whole.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/Scripts/Generals/ScoreProtocol.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScoreProtocol::Row> rows;
  if (ScoreProtocol::ParseRanking(text, rows)) {
    for (const ScoreProtocol::Row& r : rows)
      if (r.name.find('\n') != std::string::npos || r.avatar.find(';') != std::string::npos) std::abort();
  } else if (!rows.empty()) {
    std::abort();
  }
  for (size_t count : {size_t(6), size_t(5)}) {
    std::vector<std::string> fields;
    if (ScoreProtocol::ParseGoal(text, count, fields) ? fields.size() != count : !fields.empty()) std::abort();
  }
  return 0;
}
