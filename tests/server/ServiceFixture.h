// Starts a score service on a free loopback port with its own SQLite file
// and talks to it over real HTTP, as the game does. With VELMORA_TEST_PG set
// (the PostgreSQL runs of these tests), the store is a fresh database on the
// run's throwaway cluster instead.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "server/Backend.h"
#include "tests/server/PgCluster.h"

namespace velmora::test {

// One HTTP answer reduced to what the tests compare. A request that got no HTTP answer comes back
// from Send as status -1 with an empty body, so it cannot be taken for a real reply such as "Done"
// or "null".
struct Reply {
  int status = 0;
  std::string body;
  std::string error;  // the X-Velmora-Error header
};

// prefix followed by n. (Spelled out: GCC 12 warns falsely on "x" + std::to_string(n).)
inline std::string Numbered(std::string prefix, long long n) {
  prefix += std::to_string(n);
  return prefix;
}

inline std::filesystem::path FreshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("velmora-server-" + name + "-" + std::to_string(::getpid()));
  // The process id keeps test programs running side by side apart, but ids are reused, so a
  // directory left by a run that died is emptied before use.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

class ServiceFixture : public ::testing::Test {
 protected:
  // 2024-03-01 12:00 UTC, day 19783.
  static constexpr std::int64_t kNoon = 19783LL * 86400 + 43200;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = FreshDir(std::string(info->test_suite_name()) + "-" + info->name());
    config.db = "sqlite:" + (dir / "scores.db").string();
    if (!PgTestDatabase::ClusterDir().empty()) {
      std::string error;
      ASSERT_TRUE(pg.Create("t_" + std::to_string(::getpid()), error)) << error;
      config.db = pg.ConnInfo();
      // The accounts live in the same database; their mail needs a place.
      config.accounts.outboxDir = (dir / "outbox").string();
    }
    config.score.addressRate = 0;
    config.score.deviceRate = 0;
    config.score.clock = [this] { return now.load(); };
    config.logSink = [this](std::string_view line) {
      std::lock_guard<std::mutex> lock(logMutex);
      logLines.emplace_back(line);
    };
  }

  void TearDown() override {
    service.Stop();
    pg.Drop();
    std::filesystem::remove_all(dir);
  }

  // May be called again after a Stop; port is then read afresh. A failed assertion here leaves
  // only this helper, not the calling test.
  void StartService() {
    std::string error;
    ASSERT_TRUE(service.Start(config, error)) << error;
    port = service.Port();
  }

  // Makes a new client for each request, so several threads can send at once without sharing a
  // connection.
  Reply Send(const std::string& path, const std::string& body, bool get = false) {
    // The port saved at start: clients may still be sending while Stop runs.
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    httplib::Result r = get ? client.Get(path.c_str())
                            : client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
    if (!r) return Reply{-1, "", "transport error"};
    return Reply{r->status, r->body, r->get_header_value("X-Velmora-Error")};
  }

  Reply Get(const std::string& path) { return Send(path, "", true); }

  Reply Post(const std::string& path, const httplib::Params& fields) {
    // Encodes the fields as a form body, so names with spaces or semicolons arrive intact.
    return Send(path, httplib::detail::params_to_query_str(fields));
  }

  // A score post as the game makes it.
  Reply PostScore(const std::string& id, const std::string& name, std::int64_t score,
                  const std::string& country = "US", int win = 0, int lose = 0, int fail = 0,
                  const std::string& avatar = "Null") {
    httplib::Params fields;
    fields.emplace("table", "useVelmora");
    fields.emplace("idUser", id);
    fields.emplace("name", name);
    fields.emplace("avatar", avatar);
    fields.emplace("score", std::to_string(score));
    fields.emplace("country", country);
    fields.emplace("win", std::to_string(win));
    fields.emplace("lose", std::to_string(lose));
    fields.emplace("fail", std::to_string(fail));
    return Post("/PostScoreVelmora.php", fields);
  }

  Reply Country(const std::string& country, const std::string& limit = "30") {
    return Post("/GetScoreCountryVelmora.php",
                {{"table", "useVelmora"}, {"limit", limit}, {"country", country}});
  }
  Reply World(const std::string& limit = "30") {
    return Post("/GetScoreVelmora.php", {{"table", "useVelmora"}, {"limit", limit}});
  }
  Reply Multiplayer(const std::string& limit = "30") {
    return Post("/GetDataMultiplayerVelmora.php", {{"table", "useVelmora"}, {"limit", limit}});
  }

  // True when the store is PostgreSQL.
  static bool OnPostgres() { return !PgTestDatabase::ClusterDir().empty(); }

  std::filesystem::path dir;
  PgTestDatabase pg;
  BackendConfig config;
  Backend service;
  int port = 0;
  std::atomic<std::int64_t> now{kNoon};
  std::mutex logMutex;
  std::vector<std::string> logLines;
};

}  // namespace velmora::test
