// The accounts service's JSON routes fed any body: the first byte picks the
// route (its low four bits) and whether the request carries the session
// ticket of a guest signed in at the start (0x10); the rest is the body. The
// store is a real SQLite file made once per fuzzing process.
//
// The log-in rate limits stay on and small, so after the first few attempts
// a body that passes every check is refused before its password is hashed
// (64 MiB and a good part of a second each): what is fuzzed is the reading
// of the bodies, not the hash.
//
// Whatever the body, the reply is a JSON object whose "ok" matches the
// status, a refusal names its error in the body and the header, a name the
// service settles on is already clean, and a leaderboard has at most 50 rows.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz/FuzzWorkDir.h"
#include "server/accounts/AccountForm.h"
#include "server/accounts/AccountsService.h"
#include "server/http/HttpMessage.h"

using namespace velmora;
using Json = nlohmann::json;

namespace {

constexpr const char* kPaths[] = {
    "/accounts/register",     "/accounts/login",      "/accounts/login-device",
    "/accounts/recover",      "/accounts/display-name", "/accounts/statistics",
    "/accounts/leaderboard",  "/accounts/leaderboard-around", "/accounts/reset-password"};
constexpr unsigned kRecover = 3;
constexpr unsigned kDisplayName = 4;
constexpr unsigned kFirstBoard = 6;
constexpr unsigned kReset = 8;

struct Service {
  AccountsService service;
  HttpRoutes routes;
  std::string ticket;

  Service() {
    const std::filesystem::path& dir = FuzzWorkDir("accounts");
    AccountsServiceConfig config;
    config.db = "sqlite:" + (dir / "accounts.db").string();
    config.outboxDir = (dir / "outbox").string();
    config.clock = [] { return std::int64_t(19783) * 86400 + 43200; };
    config.loginAddressRate = 1e-9;
    config.loginAddressBurst = 3;
    config.loginAccountRate = 1e-9;
    config.loginAccountBurst = 3;
    std::string error;
    if (!service.Open(config, nullptr, error)) std::abort();
    service.AddRoutes(routes);
    HttpResponse res = Call(2, R"({"titleId":"velmora","customId":"fuzz-device","create":true})", false);
    Json reply = Json::parse(res.body, nullptr, false);
    if (res.status != 200 || !reply.is_object() || !reply["ticket"].is_string()) std::abort();
    ticket = reply["ticket"].get<std::string>();
  }

  HttpResponse Call(unsigned route, std::string body, bool withTicket) {
    HttpRequest req;
    req.method = "POST";
    req.path = kPaths[route];
    req.remoteAddr = "127.0.0.1";
    req.headers.emplace_back("content-type", "application/json");
    if (withTicket) req.headers.emplace_back("authorization", "Bearer " + ticket);
    req.body = std::move(body);
    const HttpHandler* handler = routes.Find(req.method, req.path);
    if (!handler) std::abort();
    HttpResponse res;
    (*handler)(req, res);
    return res;
  }
};

Service& TheService() {
  static Service s;
  return s;
}

bool IsText(Json& reply, const char* key) {
  auto it = reply.find(key);
  return it != reply.end() && it->is_string() && !it->get<std::string>().empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Service& s = TheService();
  const unsigned route = (data[0] & 0x0f) % std::size(kPaths);
  const HttpResponse res =
      s.Call(route, std::string(reinterpret_cast<const char*>(data) + 1, size - 1), (data[0] & 0x10) != 0);

  Json reply = Json::parse(res.body, nullptr, false);
  if (!reply.is_object() || !reply["ok"].is_boolean()) std::abort();
  const bool ok = reply["ok"].get<bool>();
  if (ok != (res.status == 200)) std::abort();
  if (!ok) {
    if (res.status < 400 || res.status > 599 || !reply["code"].is_number_integer() || !IsText(reply, "message") ||
        !IsText(reply, "error") || reply["error"].get<std::string>() != res.Header(AccountsService::kErrorHeader))
      std::abort();
    return 0;
  }
  if (route == kDisplayName) {
    if (!IsText(reply, "displayName")) std::abort();
    const std::string settled = reply["displayName"].get<std::string>();
    std::string again, key, why;
    if (!AccountForm::CleanDisplayName(settled, again, key, why) || again != settled) std::abort();
  } else if (route >= kFirstBoard && route < kReset) {
    if (!reply["entries"].is_array() || reply["entries"].size() > 50) std::abort();
  } else if (route < kDisplayName) {
    if (route != kRecover && (!IsText(reply, "ticket") || !IsText(reply, "playerId"))) std::abort();
  }
  return 0;
}
