#include "game/Scripts/Generals/ScoreProtocol.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/picture/Picture.h"
#include "engine/picture/PictureSprites.h"
#include "engine/platform/Device.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/SaveLoadData.h"

namespace velmora {

std::string ScoreProtocol::CountryCode() {
  std::string c = SaveLoadData::LoadData("CodeCountry", true);
  return c.empty() ? "Null" : c;
}

WebRequest::Form ScoreProtocol::PostScoreForm(const std::string& deviceId) {
  return PostScoreForm(deviceId, {Modules::winNow, Modules::loseNow, Modules::failNow});
}

WebRequest::Form ScoreProtocol::PostScoreForm(const std::string& deviceId, const Counters& counters) {
  return {{"table", "useVelmora"},
          {"idUser", deviceId},
          {"name", Modules::fbName},
          {"avatar", Modules::fbLinkAvatar.empty() ? "Null" : Modules::fbLinkAvatar},
          {"score", std::to_string(Mathf::RoundToInt(Modules::totalScore))},
          {"country", CountryCode()},
          {"win", std::to_string(counters.win)},
          {"lose", std::to_string(counters.lose)},
          {"fail", std::to_string(counters.fail)}};
}

WebRequest::Form ScoreProtocol::WorldForm() { return {{"table", "useVelmora"}, {"limit", "30"}}; }
WebRequest::Form ScoreProtocol::CountryForm() {
  return {{"table", "useVelmora"}, {"limit", "30"}, {"country", CountryCode()}};
}
WebRequest::Form ScoreProtocol::MultiplayerForm() { return {{"table", "useVelmora"}, {"limit", "30"}}; }

// The budget counts nominal steps, not measured time: with requestTime 0.5 and maxTime 2 it polls
// four times, then hands over to WaitUntil. Holding the shared pointer by value keeps the request
// alive while the routine is suspended.
Routine ScoreProtocol::Wait(std::shared_ptr<WebRequest> request, float requestTime, float maxTime) {
  float waited = 0;
  while (!request->isDone() && waited < maxTime) {
    co_await WaitForSeconds{requestTime};
    waited += requestTime;
  }
  // A named awaitable: GCC 12 mishandles a temporary with a lambda inside
  // a co_await expression.
  WaitUntil finished{[request] { return request->isDone(); }};
  co_await std::move(finished);
}

namespace {

// A post sent and not settled yet, with the races it carries.
struct PendingPost {
  std::shared_ptr<WebRequest> request;
  ScoreProtocol::Counters carried;
};
std::vector<PendingPost>& Pending() {
  static std::vector<PendingPost> pending;
  return pending;
}

// The posts' answers are read here and nowhere else, so a post counts once
// whoever waits for it.
void Settle(PendingPost& post) {
  if (post.request->text() != "Done") return;
  // Never below none: a record reset meanwhile (a test) already let them go.
  Modules::winNow = std::max(0, Modules::winNow - post.carried.win);
  Modules::loseNow = std::max(0, Modules::loseNow - post.carried.lose);
  Modules::failNow = std::max(0, Modules::failNow - post.carried.fail);
}

}  // namespace

void ScoreProtocol::SettlePosts() {
  auto& pending = Pending();
  for (size_t i = 0; i < pending.size();) {
    if (!pending[i].request->isDone()) {
      ++i;
      continue;
    }
    Settle(pending[i]);
    pending.erase(pending.begin() + std::ptrdiff_t(i));
  }
}

ScoreProtocol::Counters ScoreProtocol::CountersInFlight() {
  Counters c;
  for (const PendingPost& p : Pending()) {
    c.win += p.carried.win;
    c.lose += p.carried.lose;
    c.fail += p.carried.fail;
  }
  return c;
}

Routine ScoreProtocol::PostScore(bool& statusPost) {
  std::string id = Device::DeviceUniqueIdentifier();
  if (id == "Null") {
    statusPost = true;
    co_return;
  }
  SettlePosts();
  Counters inFlight = CountersInFlight();
  Counters carried{Modules::winNow - inFlight.win, Modules::loseNow - inFlight.lose, Modules::failNow - inFlight.fail};
  auto request = WebRequest::PostForm(Modules::linkPost, PostScoreForm(id, carried));
  Pending().push_back({request, carried});
  co_await Wait(request, Modules::requestTime, Modules::maxTime);
  SettlePosts();
  statusPost = request->text() == "Done";
}

Routine ScoreProtocol::LoadAvatar(std::string url, std::function<void(Ref<Sprite>)> use) {
  // The avatar's polling step; unlike the form requests there is no budget.
  constexpr float kPollStep = 0.1f;
  // Avatars are shown from their bottom-left corner at this size at most.
  constexpr int kAvatarSide = 128;
  if (!IsAvatarLink(url)) co_return;
  auto request = WebRequest::Get(url);
  while (!request->isDone()) co_await WaitForSeconds{kPollStep};
  if (!request->error().empty()) co_return;
  Picture picture;
  std::string error;
  if (!DecodePicture(request->text(), picture, error)) {
    LogWarningOnce("avatar " + url + ": " + error);
    co_return;
  }
  // Texture rows run from the top, so the bottom rows start at height - h.
  const int w = std::min(picture.width, kAvatarSide);
  const int h = std::min(picture.height, kAvatarSide);
  Ref<Sprite> sprite = PictureSprites::Put(url, Crop(picture, 0, picture.height - h, w, h));
  if (sprite && use) use(sprite);
}

}  // namespace velmora
