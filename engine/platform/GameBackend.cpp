#include "engine/platform/GameBackend.h"

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "engine/platform/WebRequest.h"

namespace velmora {

namespace {

using Json = nlohmann::json;

struct Session {
  std::string base;
  std::string title;
  std::string ticket;
  std::string playerId;
};

Session& S() {
  static Session s;
  return s;
}

void TraceAnswer(const char* action, bool ok, int code) {
  Trace::EventRaw("account", {{"action", std::string("\"") + action + "\""},
                              {"ok", ok ? "true" : "false"},
                              {"code", std::to_string(code)}});
}

// Calls `path` with `body`; hands the parsed reply to `ok`, or an error to
// `fail`. The answer is traced under `action`.
void Call(const char* action, const std::string& path, const Json& body, bool ticket,
          std::function<void(const Json&)> ok, GameBackend::Error fail) {
  auto failWith = [action, fail](BackendError e) {
    TraceAnswer(action, false, e.code);
    if (fail) fail(e);
  };
  if (ticket && S().ticket.empty()) {
    failWith({GameBackend::kNotSignedIn, "Not logged in", std::string(action) + ": not logged in"});
    return;
  }
  if (S().base.empty()) {
    failWith({GameBackend::kUnreachable, "No game server is set",
              std::string(action) + ": no game server address is set"});
    return;
  }
  std::vector<std::string> headers;
  if (ticket) headers.push_back("Authorization: Bearer " + S().ticket);
  std::string url = S().base;
  if (url.back() != '/') url += '/';
  url += path;
  auto request = WebRequest::PostJson(url, body.dump(), headers);
  request->OnDone([action, ok, failWith](const WebRequest& r) {
    Json reply = Json::parse(r.text(), nullptr, false);
    if (reply.is_object() && reply.value("ok", false) == true && r.error().empty()) {
      TraceAnswer(action, true, 0);
      if (ok) ok(reply);
      return;
    }
    BackendError e;
    if (reply.is_object() && reply.contains("code") && reply["code"].is_number_integer()) {
      e.code = reply["code"].get<int>();
      e.message = reply.value("message", std::string("The game server refused the request"));
      e.report = reply.value("report", e.message);
    } else {
      e.code = GameBackend::kUnreachable;
      e.message = "The game server cannot be reached";
      e.report = std::string(action) + ": " + (r.error().empty() ? "not a reply of the service" : r.error());
    }
    if (e.code == GameBackend::kNotSignedIn) S().ticket.clear();
    failWith(std::move(e));
  });
}

void LogIn(const char* action, const std::string& path, Json body, GameBackend::LoggedIn ok,
           GameBackend::Error fail) {
  body["titleId"] = S().title;
  Call(action, path, body, false, [ok](const Json& reply) {
    S().ticket = reply.value("ticket", "");
    S().playerId = reply.value("playerId", "");
    BackendLogin login;
    login.playerId = S().playerId;
    login.created = reply.value("created", false);
    auto profile = reply.find("profile");
    if (profile != reply.end() && profile->is_object()) {
      login.hasProfile = true;
      login.displayName = profile->value("displayName", "");
    }
    if (ok) ok(login);
  }, std::move(fail));
}

std::vector<BackendEntry> ReadEntries(const Json& reply) {
  std::vector<BackendEntry> entries;
  auto list = reply.find("entries");
  if (list == reply.end() || !list->is_array()) return entries;
  for (const Json& e : *list) {
    if (!e.is_object()) continue;
    BackendEntry entry;
    entry.position = e.value("position", 0);
    entry.displayName = e.value("displayName", "");
    entry.playerId = e.value("playerId", "");
    entry.value = e.value("value", 0LL);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

void GameBackend::Configure(const std::string& baseAddress, const std::string& titleId) {
  S().base = baseAddress;
  S().title = titleId;
  SignOut();
}

const std::string& GameBackend::BaseAddress() { return S().base; }
const std::string& GameBackend::TitleId() { return S().title; }
bool GameBackend::SignedIn() { return !S().ticket.empty(); }
const std::string& GameBackend::PlayerId() { return S().playerId; }

void GameBackend::SignOut() {
  S().ticket.clear();
  S().playerId.clear();
}

void GameBackend::RegisterWithEmail(const std::string& email, const std::string& password,
                                    LoggedIn ok, Error fail) {
  LogIn("register", "accounts/register", {{"email", email}, {"password", password}, {"profile", true}},
        std::move(ok), std::move(fail));
}

void GameBackend::LoginWithEmail(const std::string& email, const std::string& password,
                                 bool profile, LoggedIn ok, Error fail) {
  LogIn("login", "accounts/login", {{"email", email}, {"password", password}, {"profile", profile}},
        std::move(ok), std::move(fail));
}

void GameBackend::LoginWithCustomId(const std::string& customId, bool create, bool profile,
                                    LoggedIn ok, Error fail) {
  LogIn("guest", "accounts/login-device",
        {{"customId", customId}, {"create", create}, {"profile", profile}}, std::move(ok),
        std::move(fail));
}

void GameBackend::SendRecoveryEmail(const std::string& email, Done ok, Error fail) {
  Call("recover", "accounts/recover", {{"titleId", S().title}, {"email", email}}, false,
       [ok](const Json&) {
         if (ok) ok();
       },
       std::move(fail));
}

void GameBackend::UpdateDisplayName(const std::string& name,
                                    std::function<void(const std::string& name)> ok, Error fail) {
  Call("name", "accounts/display-name", {{"displayName", name}}, true,
       [ok](const Json& reply) {
         if (ok) ok(reply.value("displayName", ""));
       },
       std::move(fail));
}

void GameBackend::UpdateStatistics(const std::vector<std::pair<std::string, int>>& values,
                                   Done ok, Error fail) {
  Json list = Json::array();
  for (const auto& [name, value] : values) list.push_back({{"name", name}, {"value", value}});
  Call("statistic", "accounts/statistics", {{"statistics", list}}, true,
       [ok](const Json&) {
         if (ok) ok();
       },
       std::move(fail));
}

void GameBackend::GetLeaderboard(const std::string& statistic, int start, int maxCount,
                                 Entries ok, Error fail) {
  Call("leaderboard", "accounts/leaderboard",
       {{"statistic", statistic}, {"start", start}, {"max", maxCount}}, true,
       [ok](const Json& reply) {
         if (ok) ok(ReadEntries(reply));
       },
       std::move(fail));
}

void GameBackend::GetLeaderboardAroundPlayer(const std::string& statistic, int maxCount,
                                             Entries ok, Error fail) {
  Call("around", "accounts/leaderboard-around", {{"statistic", statistic}, {"max", maxCount}},
       true,
       [ok](const Json& reply) {
         if (ok) ok(ReadEntries(reply));
       },
       std::move(fail));
}

}  // namespace velmora
