// The reading of the score server's replies, apart from the requests so that
// it links, and is fuzzed, on its own.
#include "game/Scripts/Generals/ScoreProtocol.h"
#include "game/Scripts/Generals/SplitFields.h"

namespace velmora {

bool ScoreProtocol::ParseRanking(const std::string& text, std::vector<ScoreProtocol::Row>& rows) {
  rows.clear();
  if (text.empty() || text == "null") return false;
  for (const std::string& line : SplitFields(text, '\n')) {
    if (line.empty()) continue;
    std::vector<std::string> f = SplitFields(line, ';');
    Row r;
    r.name = f.size() > 0 ? f[0] : "";
    r.avatar = f.size() > 1 ? f[1] : "Null";
    r.score = f.size() > 2 ? f[2] : "0";
    rows.push_back(std::move(r));
  }
  return true;
}

bool ScoreProtocol::ParseGoal(const std::string& text, size_t fieldCount, std::vector<std::string>& fields) {
  fields.clear();
  if (text.empty() || text == "null") return false;
  std::vector<std::string> f = SplitFields(text, ';');
  if (f.size() != fieldCount) return false;
  fields = std::move(f);
  return true;
}

}  // namespace velmora
