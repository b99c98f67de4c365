// The reading of the score server's replies, apart from the requests so that
// it links, and is fuzzed, on its own.
#include "game/Scripts/Generals/ScoreProtocol.h"

#include <algorithm>
#include <string_view>

#include "game/Scripts/Generals/SplitFields.h"

namespace velmora {

namespace {

// A field of a row: from `from` to the next ";" (or the end), and where the
// next one starts (npos when this was the last).
std::string_view Field(std::string_view line, size_t& from) {
  const size_t end = line.find(';', from);
  const std::string_view field = line.substr(from, end == std::string_view::npos ? end : end - from);
  from = end == std::string_view::npos ? end : end + 1;
  return field;
}

}  // namespace

bool ScoreProtocol::ParseRanking(const std::string& text, std::vector<ScoreProtocol::Row>& rows) {
  rows.clear();
  if (text.empty() || text == "null") return false;
  const std::string_view all = text;
  for (size_t start = 0; start < all.size();) {
    const size_t end = std::min(all.find('\n', start), all.size());
    const std::string_view line = all.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    // Fields past the third are left alone; missing ones take their defaults.
    size_t at = 0;
    Row r;
    r.name = Field(line, at);
    r.avatar = at == std::string_view::npos ? "Null" : std::string(Field(line, at));
    r.score = at == std::string_view::npos ? "0" : std::string(Field(line, at));
    rows.push_back(std::move(r));
  }
  return true;
}

bool ScoreProtocol::ParseGoal(const std::string& text, size_t fieldCount, std::vector<std::string>& fields) {
  fields.clear();
  if (text.empty() || text == "null") return false;
  if (static_cast<size_t>(std::count(text.begin(), text.end(), ';')) + 1 != fieldCount) return false;
  fields = SplitFields(text, ';');
  return true;
}

}  // namespace velmora
