/*
 * Turns each account operation into a POST request with a JSON body, and its reply into a success
 * or an error callback. The operations build their body and go through Call, log-ins by way of
 * LogIn, which also stores the ticket and player in the shared Session; ReadReply decides how an
 * answer counts. Configure has to come first, since without a base address a call ends in an
 * error, and operations that need a ticket fail until a log-in has succeeded. Callbacks may be
 * left empty.
 */
#include "engine/platform/GameBackend.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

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

// The values are handed over as raw JSON text, so the quotes are put around the action here, with
// no escaping; an action must be a plain word such as login.
void TraceAnswer(const char* action, bool ok, int code) {
  Trace::EventRaw("account", {{"action", std::string("\"") + action + "\""},
                              {"ok", ok ? "true" : "false"},
                              {"code", std::to_string(code)}});
}

// Members of a reply, by type; anything else reads as empty.
std::string TextOf(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool FlagOf(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// A whole number from lo to hi, or nothing (a fraction, a text, out of range).
std::optional<long long> WholeOf(const Json& object, const char* key, long long lo, long long hi) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  // Read as unsigned first, because a value beyond the signed range would turn negative in a
  // signed read: 18446744073709551615 is above the largest possible hi and gives nothing. The
  // parser stores non-negative numbers as unsigned, so the signed part below handles the negative
  // ones.
  if (it->is_number_unsigned()) {
    const auto u = it->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(hi)) return std::nullopt;
    return static_cast<long long>(u);
  }
  const auto v = it->get<std::int64_t>();
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

std::vector<BackendEntry> ReadEntries(const Json& reply) {
  std::vector<BackendEntry> entries;
  auto list = reply.find("entries");
  if (list == reply.end() || !list->is_array()) return entries;
  for (const Json& e : *list) {
    // Elements that are not objects are skipped, while an object with unusable members is kept: a
    // position of -3 is out of range and becomes 0.
    if (!e.is_object()) continue;
    BackendEntry entry;
    entry.position = static_cast<int>(
        WholeOf(e, "position", 0, std::numeric_limits<int>::max()).value_or(0));
    entry.displayName = TextOf(e, "displayName");
    entry.playerId = TextOf(e, "playerId");
    entry.value = WholeOf(e, "value", std::numeric_limits<long long>::min(),
                          std::numeric_limits<long long>::max())
                      .value_or(0);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Calls `path` with `body`; hands the reply to `ok`, or an error to `fail`.
// The answer is traced under `action`.
void Call(const char* action, const std::string& path, const Json& body, bool ticket,
          std::function<void(const BackendReply&)> ok, GameBackend::Error fail) {
  // Captures the action pointer, not its text, and the request may finish after Call has returned,
  // so action must be a string that lives on, as the literals passed here do.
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
    BackendReply reply;
    BackendError e;
    if (GameBackend::ReadReply(action, r.text(), r.error(), reply, e)) {
      TraceAnswer(action, true, 0);
      if (ok) ok(reply);
      return;
    }
    // The ticket goes before fail runs, so SignedIn() is already false inside the callback;
    // playerId stays until SignOut or the next log-in.
    if (e.code == GameBackend::kNotSignedIn) S().ticket.clear();
    failWith(std::move(e));
  });
}

void LogIn(const char* action, const std::string& path, Json body, GameBackend::LoggedIn ok,
           GameBackend::Error fail) {
  body["titleId"] = S().title;
  Call(action, path, body, false, [ok](const BackendReply& reply) {
    // Stored before ok is called, so that the callback can start an operation that needs the
    // ticket. The ticket itself is not part of BackendLogin.
    S().ticket = reply.ticket;
    S().playerId = reply.playerId;
    BackendLogin login;
    login.playerId = reply.playerId;
    login.created = reply.created;
    login.hasProfile = reply.hasProfile;
    login.displayName = reply.profileName;
    if (ok) ok(login);
  }, std::move(fail));
}

}  // namespace

bool GameBackend::ReadReply(const char* action, const std::string& text,
                            const std::string& requestError, BackendReply& reply,
                            BackendError& error) {
  // The false turns exceptions off: text that does not parse yields a discarded value, which is
  // not an object and ends in the unreachable branch.
  const Json json = Json::parse(text, nullptr, false);
  if (json.is_object() && requestError.empty() && FlagOf(json, "ok")) {
    reply.ticket = TextOf(json, "ticket");
    reply.playerId = TextOf(json, "playerId");
    reply.created = FlagOf(json, "created");
    auto profile = json.find("profile");
    if (profile != json.end() && profile->is_object()) {
      reply.hasProfile = true;
      reply.profileName = TextOf(*profile, "displayName");
    }
    reply.displayName = TextOf(json, "displayName");
    reply.entries = ReadEntries(json);
    return true;
  }
  const std::optional<long long> code =
      json.is_object() ? WholeOf(json, "code", std::numeric_limits<int>::min(),
                                 std::numeric_limits<int>::max())
                       : std::nullopt;
  // A code in the reply is used even when requestError is set, so the service's own refusal wins
  // over the request layer's text. For example, code 7 with no message and no report gives
  // error.code 7 and the same stock sentence in both texts.
  if (code) {
    error.code = static_cast<int>(*code);
    error.message = TextOf(json, "message");
    if (error.message.empty()) error.message = "The game server refused the request";
    error.report = TextOf(json, "report");
    if (error.report.empty()) error.report = error.message;
  } else {
    // An object without a usable code lands here as well. With the action login and the
    // requestError "timed out", the report reads "login: timed out".
    error.code = kUnreachable;
    error.message = "The game server cannot be reached";
    error.report = std::string(action) + ": " +
                   (requestError.empty() ? "not a reply of the service" : requestError);
  }
  return false;
}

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

// Needs no ticket, so it works while signed out, and adds the title itself because it does not go
// through LogIn.
void GameBackend::SendRecoveryEmail(const std::string& email, Done ok, Error fail) {
  Call("recover", "accounts/recover", {{"titleId", S().title}, {"email", email}}, false,
       [ok](const BackendReply&) {
         if (ok) ok();
       },
       std::move(fail));
}

void GameBackend::UpdateDisplayName(const std::string& name,
                                    std::function<void(const std::string& name)> ok, Error fail) {
  Call("name", "accounts/display-name", {{"displayName", name}}, true,
       [ok](const BackendReply& reply) {
         // Hands over the name from the reply, which may differ from the one sent and is empty if
         // the reply has none.
         if (ok) ok(reply.displayName);
       },
       std::move(fail));
}

void GameBackend::UpdateStatistics(const std::vector<std::pair<std::string, int>>& values,
                                   Done ok, Error fail) {
  // Starts as an array so that an empty list is sent as [] rather than null. The pair of wins and
  // 3 becomes {"name":"wins","value":3}.
  Json list = Json::array();
  for (const auto& [name, value] : values) list.push_back({{"name", name}, {"value", value}});
  Call("statistic", "accounts/statistics", {{"statistics", list}}, true,
       [ok](const BackendReply&) {
         if (ok) ok();
       },
       std::move(fail));
}

void GameBackend::GetLeaderboard(const std::string& statistic, int start, int maxCount,
                                 Entries ok, Error fail) {
  Call("leaderboard", "accounts/leaderboard",
       {{"statistic", statistic}, {"start", start}, {"max", maxCount}}, true,
       [ok](const BackendReply& reply) {
         if (ok) ok(reply.entries);
       },
       std::move(fail));
}

void GameBackend::GetLeaderboardAroundPlayer(const std::string& statistic, int maxCount,
                                             Entries ok, Error fail) {
  // Unlike GetLeaderboard, the request carries no start position; the entries reach ok in the
  // order the reply lists them.
  Call("around", "accounts/leaderboard-around", {{"statistic", statistic}, {"max", maxCount}},
       true,
       [ok](const BackendReply& reply) {
         if (ok) ok(reply.entries);
       },
       std::move(fail));
}

}  // namespace velmora
