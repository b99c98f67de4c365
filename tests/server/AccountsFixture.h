// Starts the backend on a free loopback port with its own files and talks
// to the accounts routes over real HTTP and JSON, as the game does.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "ServiceFixture.h"

namespace velmora::test {

// Sends JSON to the backend's account routes over loopback and returns the HTTP status with the
// parsed body. The route helpers build a request body and pass it through Call, which adds the
// fixture's port, to CallAt, which does the exchange. SetUp only prepares the configuration, so a
// test can still change it before starting the service.
struct JsonReply {
  int status = 0;
  nlohmann::json body;
  // Both accessors need a JSON object: a missing key gives the default, but value() throws on a
  // null or unparsed body.
  int code() const { return body.value("code", 0); }
  bool ok() const { return body.value("ok", false); }
};

class AccountsFixture : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    // The service reads its time from `now`, so a test reaches an expiry by adding to it instead
    // of waiting.
    config.accounts.clock = [this] { return now.load(); };
    // Zero rates let a test log in many guests from one address; a test of the limits sets its
    // own.
    config.accounts.loginAddressRate = 0;
    config.accounts.loginAccountRate = 0;
    config.accounts.outboxDir = (dir / "outbox").string();
    config.noticeSink = [this](std::string_view line) {
      std::lock_guard<std::mutex> lock(logMutex);
      notices.emplace_back(line);
    };
  }

  // Filled by the sink under logMutex; take that lock to read it too.
  std::vector<std::string> notices;

  JsonReply Call(const std::string& path, const nlohmann::json& body,
                 const std::string& ticket = "") {
    return CallAt(port, path, body, ticket);
  }
  // A call to the backend on nodePort; safe from several threads at once.
  static JsonReply CallAt(int nodePort, const std::string& path, const nlohmann::json& body,
                          const std::string& ticket = "") {
    httplib::Client client("127.0.0.1", nodePort);
    client.set_read_timeout(30, 0);
    httplib::Headers headers;
    if (!ticket.empty()) headers.emplace("Authorization", "Bearer " + ticket);
    httplib::Result r = client.Post(path.c_str(), headers, body.dump(), "application/json");
    // A status of -1 means no HTTP reply came at all.
    if (!r) return JsonReply{-1, {}};
    // With exceptions turned off, a body that is not JSON becomes a discarded value and the status
    // still reaches the caller.
    return JsonReply{r->status, nlohmann::json::parse(r->body, nullptr, false)};
  }

  JsonReply Register(const std::string& email, const std::string& password) {
    return Call("/accounts/register",
                {{"titleId", "velmora"}, {"email", email}, {"password", password}});
  }
  JsonReply Login(const std::string& email, const std::string& password) {
    return Call("/accounts/login", {{"titleId", "velmora"},
                                    {"email", email},
                                    {"password", password},
                                    {"profile", true}});
  }
  JsonReply Guest(const std::string& device) {
    return Call("/accounts/login-device", {{"titleId", "velmora"},
                                           {"customId", device},
                                           {"create", true},
                                           {"profile", true}});
  }
  // A signed-in guest's ticket.
  std::string GuestTicket(const std::string& device) {
    JsonReply r = Guest(device);
    // An ASSERT cannot be used in a function that returns a value, so after a failure the test
    // goes on with an empty ticket, which sends no Authorization header.
    EXPECT_TRUE(r.ok()) << r.body.dump();
    return r.body.value("ticket", "");
  }
  JsonReply SetName(const std::string& ticket, const std::string& name) {
    return Call("/accounts/display-name", {{"displayName", name}}, ticket);
  }
  JsonReply SetScore(const std::string& ticket, long long value) {
    // The extra braces make an array of one object: [{"name": "Score", "value": 5}] for a value of
    // 5.
    return Call("/accounts/statistics",
                {{"statistics", {{{"name", "Score"}, {"value", value}}}}}, ticket);
  }
  JsonReply Board(const std::string& ticket, int start = 0, int max = 50) {
    return Call("/accounts/leaderboard", {{"statistic", "Score"}, {"start", start}, {"max", max}},
                ticket);
  }
  JsonReply Around(const std::string& ticket, int max = 50) {
    return Call("/accounts/leaderboard-around", {{"statistic", "Score"}, {"max", max}}, ticket);
  }
};

}  // namespace velmora::test
