// What the PostgreSQL stores share: the schema steps (per store, under one
// lock, a newer database refused) and the time limits on every connection.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "server/common/PgConnection.h"
#include "tests/server/ServiceFixture.h"

namespace velmora::test {
namespace {

// SetUp skips when there is no cluster. GTEST_SKIP there keeps the test body from running, but
// TearDown still runs.
class PgStore : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    if (!OnPostgres()) GTEST_SKIP() << "needs the PostgreSQL cluster";
  }
  // SetTimeouts is static, so limits set by one test would reach the connections of the next one
  // in the same process. Putting the defaults back here also covers a test that stopped early at
  // an ASSERT.
  void TearDown() override {
    PgConnection::SetTimeouts(PgTimeouts{});
    ServiceFixture::TearDown();
  }
  // A failed connect is recorded but does not end the test, and the caller gets null. Callers
  // therefore assert on the pointer before they dereference it.
  std::unique_ptr<PgConnection> Connect(const std::string& conninfo) {
    std::string error;
    std::unique_ptr<PgConnection> db = PgConnection::Connect(conninfo, error);
    EXPECT_TRUE(db) << error;
    return db;
  }
  // Gives the first column of the first row as text. No rows gives an empty string, so a
  // comparison with a real value still fails.
  std::string Value(PgConnection& db, const std::string& sql) {
    PgRows rows;
    std::string error;
    EXPECT_TRUE(db.Query(sql, {}, &rows, error)) << error;
    return rows.rows.empty() ? "" : rows.rows[0][0];
  }
};

TEST_F(PgStore, NodesStartingAtOnceOnANewDatabaseMakeEachSchemaOnce) {
  // All four nodes share one config and so one database. Each thread writes only its own slot of
  // started and errors, which needs no lock as long as the results are read after the joins.
  Backend nodes[4];
  std::string errors[4];
  bool started[4] = {};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] { started[i] = nodes[i].Start(config, errors[i]); });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(started[i]) << errors[i];
  for (Backend& node : nodes) node.Stop();
  auto db = Connect(config.db);
  ASSERT_TRUE(db);
  // The score and the account schemas count their steps apart.
  EXPECT_EQ("1", Value(*db, "SELECT COUNT(*) FROM velmora_schema"));
  // Four starts must leave a single row; a second one would mean that two nodes had each recorded
  // the same step.
  EXPECT_EQ("1", Value(*db, "SELECT COUNT(*) FROM velmora_accounts_schema"));
  EXPECT_EQ("1", Value(*db, "SELECT version FROM velmora_accounts_schema"));
}

TEST_F(PgStore, AnAccountStoreFromANewerServerIsRefusedUntouched) {
  StartService();
  service.Stop();
  {
    // The inner scope destroys this connection before the service starts again on the altered
    // database.
    auto db = Connect(config.db);
    ASSERT_TRUE(db);
    std::string error;
    ASSERT_TRUE(db->Exec("UPDATE velmora_accounts_schema SET version = 99", error)) << error;
  }
  std::string error;
  EXPECT_FALSE(service.Start(config, error));
  EXPECT_NE(error.find("account store schema version 99 is newer"), std::string::npos) << error;
  auto db = Connect(config.db);
  ASSERT_TRUE(db);
  // The refused start must not have written its own, lower version over the 99.
  EXPECT_EQ("99", Value(*db, "SELECT version FROM velmora_accounts_schema"));
}

TEST_F(PgStore, WithNoRelayAndNoOutboxRecoveryMailIsRefusedAndTheStartSaysSo) {
  config.accounts.outboxDir.clear();
  config.accounts.loginAddressRate = 0;
  std::vector<std::string> notices;
  // The sink has to be in place before StartService, because the notice is expected as soon as the
  // start returns.
  config.noticeSink = [&](std::string_view line) { notices.emplace_back(line); };
  StartService();
  ASSERT_EQ(1u, notices.size());
  EXPECT_NE(std::string::npos, notices[0].find("recovery mail is refused")) << notices[0];
  httplib::Client client("127.0.0.1", port);
  auto body = [](const std::string& email) {
    return "{\"titleId\":\"velmora\",\"email\":\"" + email + "\",\"password\":\"secret1\"}";
  };
  auto made = client.Post("/accounts/register", body("ana@example.org"), "application/json");
  ASSERT_TRUE(made);
  EXPECT_EQ(200, made->status) << made->body;
  auto recover = client.Post("/accounts/recover", body("ana@example.org"), "application/json");
  ASSERT_TRUE(recover);
  EXPECT_EQ(502, recover->status);
  EXPECT_NE(std::string::npos, recover->body.find("\"code\":1201")) << recover->body;
  EXPECT_FALSE(std::filesystem::exists("outbox")) << "nothing lands in the working directory";
  auto db = Connect(config.db);
  ASSERT_TRUE(db);
  // A refused recovery must leave no token row behind, since nobody could have received its code.
  EXPECT_EQ("0", Value(*db, "SELECT COUNT(*) FROM recovery_tokens"));
}

TEST_F(PgStore, EveryConnectionHasTimeLimitsThatTheUriMayChange) {
  // uriTail begins with "&", so it relies on config.db already having a "?" part, as
  // PgCluster::ConnInfo builds it. statementTimeout is the text SHOW prints: PostgreSQL picks the
  // largest unit that fits, so 250 ms reads "250ms", and zero, meaning no limit, has no unit.
  struct Case {
    const char* what;
    PgTimeouts timeouts;
    std::string uriTail;
    const char* statementTimeout;
  };
  const Case cases[] = {
      {"the defaults", PgTimeouts{}, "", "10s"},
      {"a setting", PgTimeouts{5, 250}, "", "250ms"},
      {"lifted", PgTimeouts{0, 0}, "", "0"},
      {"the URI wins", PgTimeouts{5, 250}, "&options=-c%20statement_timeout%3D3s", "3s"},
  };
  for (const Case& c : cases) {
    // The limits are set before connecting, so each case opens a connection of its own.
    PgConnection::SetTimeouts(c.timeouts);
    auto db = Connect(config.db + c.uriTail);
    ASSERT_TRUE(db) << c.what;
    EXPECT_EQ(c.statementTimeout, Value(*db, "SHOW statement_timeout")) << c.what;
  }
  // A statement past its limit fails and the connection serves on.
  PgConnection::SetTimeouts(PgTimeouts{5, 200});
  auto db = Connect(config.db);
  ASSERT_TRUE(db);
  std::string error;
  // The sleep of 3 s runs into the limit of 200 ms. The SELECT 1 below then shows that only the
  // statement was cancelled, not the session.
  EXPECT_FALSE(db->Query("SELECT pg_sleep(3)", {}, nullptr, error));
  EXPECT_NE(error.find("statement timeout"), std::string::npos) << error;
  EXPECT_EQ("1", Value(*db, "SELECT 1"));
  // A server that takes the connection and never answers is given up on
  // within the connect limit (the kernel completes the handshake; nobody
  // reads the start-up message).
  int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, so the kernel picks a free one at bind. getsockname
  // then reads it back into addr for the URI.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(0, ::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
  ASSERT_EQ(0, ::listen(silent, 4));
  ASSERT_EQ(0, ::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len));
  PgConnection::SetTimeouts(PgTimeouts{2, 200});
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(PgConnection::Connect(
      "postgresql://postgres@127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/none", error));
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::close(silent);
  // With a connect limit of 2 s, the lower bound shows that the client really waited and was not
  // turned away at once. The upper bound leaves room for a slow machine.
  EXPECT_GT(took, 1.5);
  EXPECT_LT(took, 5.0) << error;
}

}  // namespace
}  // namespace velmora::test
