#include "engine/core/Math.h"
#include "game/Scripts/OtherPage/LoadListEnemy.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/WebRequest.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/ScoreProtocol.h"
#include "game/Scripts/Generals/SplitFields.h"

namespace velmora {

namespace {

// A decimal 32-bit integer, optionally signed, and nothing else.
bool ParseScore(const std::string& s, int32_t& out) {
  const char* first = s.data();
  const char* last = s.data() + s.size();
  if (first != last && *first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && end == last && first != last;
}

}  // namespace

void LoadListEnemy::Reflect(TypeBuilder<LoadListEnemy>& t) {
  t.Field<&LoadListEnemy::statusPost>("statusPost");
  t.Method<&LoadListEnemy::CallStart>("CallStart");
  t.Method<&LoadListEnemy::PostScoreWorld>("PostScoreWorld");
  t.Method<&LoadListEnemy::PostScoreFBNew>("PostScoreFBNew");
  t.Method<&LoadListEnemy::GetScoreFBNew>("GetScoreFBNew");
}

// The main page sends every game reset here, so the object must outlive the
// loading scene (its sound players go with it).
void LoadListEnemy::Awake() {
  if (!gameObject()->transform()->parent()) DontDestroyOnLoad(gameObject());
}

void LoadListEnemy::CallStart() {
  // A load still waiting from an earlier reset would append its rows to
  // this one's lists, so it ends here.
  CancelInvoke("PostScoreWorld");
  StopAllCoroutines();
  statusPost = false;
  Modules::fbNameEnemy.clear();
  Modules::fbHighScore.clear();
  Modules::fbAvatarEnemy.clear();
  if (Modules::countryEnemy == 1) {
    StartCoroutine(PostScore());
    PostScoreWorld();
  } else {
    PostScoreFBNew();
    GetScoreFBNew();
  }
}

void LoadListEnemy::PostScoreWorld() {
  if (!statusPost) {
    Invoke("PostScoreWorld", 1);
    return;
  }
  StartCoroutine(GetScoreCountry());
}

Routine LoadListEnemy::PostScore() { co_await ScoreProtocol::PostScore(statusPost); }

Routine LoadListEnemy::GetScoreCountry() {
  auto request = WebRequest::PostForm(Modules::linkGetCountry, ScoreProtocol::CountryForm());
  co_await ScoreProtocol::Wait(request, Modules::requestTime, Modules::maxTime);
  ReadRivals(request->text(), Modules::totalScore);
}

void LoadListEnemy::ReadRivals(const std::string& reply, float best) {
  if (reply.empty() || reply == "null") return;
  size_t begin = 0;
  while (begin <= reply.size()) {
    size_t end = reply.find('\n', begin);
    if (end == std::string::npos) end = reply.size();
    std::string line = reply.substr(begin, end - begin);
    begin = end + 1;
    if (line.empty()) continue;
    std::vector<std::string> f = SplitFields(line);
    int32_t score = 0;
    // A row without a readable score ends the reading; the rows before it stay.
    if (f.size() < 3 || !ParseScore(f[2], score)) break;
    if (best > float(score)) continue;
    // The player's own row (his posted name at his best) is no rival: alone
    // in his country he would race his own ghost.
    if (f[0] == Modules::fbName && score == Mathf::RoundToInt(best)) continue;
    Modules::fbNameEnemy.push_back(f[0]);
    Modules::fbHighScore.push_back(float(score));
    Modules::fbAvatarEnemy.push_back(f[1]);
  }
}

}  // namespace velmora
