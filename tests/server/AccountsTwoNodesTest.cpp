// Two accounts services on one PostgreSQL database agree: a name goes to one
// player of the title however many nodes are asked for it at once, a ticket
// from one node is good on the other, a recovery code sets a password once,
// a device reaches one account, and the log-in limits hold across both.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "AccountsFixture.h"

namespace velmora::test {
namespace {

class AccountsTwoNodes : public AccountsFixture {
 protected:
  void SetUp() override {
    AccountsFixture::SetUp();
    if (!OnPostgres()) GTEST_SKIP() << "two nodes share a PostgreSQL database";
  }
  void TearDown() override {
    second.Stop();
    AccountsFixture::TearDown();
  }
  void StartBoth() {
    StartService();
    std::string error;
    ASSERT_TRUE(second.Start(config, error)) << error;
    secondPort = second.Port();
  }
  // Runs call(i, nodePort) for i in [0, n), half of them through each node,
  // all at once.
  template <typename F>
  void AtOnce(int n, F call) {
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int i = 0; i < n; ++i) {
      threads.emplace_back([&, i] {
        ++ready;
        while (ready.load() < n) std::this_thread::yield();
        call(i, i % 2 == 0 ? port : secondPort);
      });
    }
    for (std::thread& t : threads) t.join();
  }

  Backend second;
  int secondPort = 0;
};

TEST_F(AccountsTwoNodes, ANameGoesToOnePlayerWhenBothNodesAreAskedAtOnce) {
  StartBoth();
  constexpr int kPlayers = 8;
  std::vector<std::string> tickets;
  for (int i = 0; i < kPlayers; ++i) {
    // Signed in on one node, the name asked for on either.
    tickets.push_back(CallAt(i % 2 == 0 ? port : secondPort, "/accounts/login-device",
                             {{"titleId", "velmora"}, {"customId", Numbered("device-", i)}})
                          .body.value("ticket", ""));
    ASSERT_FALSE(tickets.back().empty());
  }
  std::vector<int> codes(kPlayers, -1);
  AtOnce(kPlayers, [&](int i, int nodePort) {
    // Each asks for the same name in its own case.
    const std::string name = i % 2 == 0 ? "Nova" : "NOVA";
    JsonReply r = CallAt(nodePort, "/accounts/display-name", {{"displayName", name}}, tickets[i]);
    codes[static_cast<std::size_t>(i)] = r.ok() ? 0 : r.code();
  });
  EXPECT_EQ(1, std::count(codes.begin(), codes.end(), 0));
  EXPECT_EQ(kPlayers - 1, std::count(codes.begin(), codes.end(), 1058));
}

TEST_F(AccountsTwoNodes, ATicketFromOneNodeServesOnTheOtherAndADeviceReachesOneAccount) {
  StartBoth();
  std::vector<std::string> ids(6);
  AtOnce(6, [&](int i, int nodePort) {
    ids[static_cast<std::size_t>(i)] =
        CallAt(nodePort, "/accounts/login-device", {{"titleId", "velmora"}, {"customId", "one"}})
            .body.value("playerId", "");
  });
  for (const std::string& id : ids) EXPECT_EQ(ids[0], id);
  ASSERT_FALSE(ids[0].empty());

  JsonReply made = Register("ana@example.org", "secret1");
  ASSERT_TRUE(made.ok()) << made.body.dump();
  const std::string ticket = made.body["ticket"];
  EXPECT_TRUE(CallAt(secondPort, "/accounts/display-name", {{"displayName", "Ana"}}, ticket).ok());
  EXPECT_TRUE(CallAt(secondPort, "/accounts/statistics",
                     {{"statistics", {{{"name", "Score"}, {"value", 77}}}}}, ticket)
                  .ok());
  JsonReply board = Board(ticket);
  ASSERT_EQ(1u, board.body["entries"].size()) << board.body.dump();
  EXPECT_EQ("Ana", board.body["entries"][0]["displayName"]);
  EXPECT_EQ(77, board.body["entries"][0]["value"]);
  EXPECT_EQ(1006, CallAt(secondPort, "/accounts/register",
                         {{"titleId", "velmora"}, {"email", "ANA@example.org"}, {"password", "x12345"}})
                      .code());
}

TEST_F(AccountsTwoNodes, ARecoveryCodeSetsAPasswordOnceAcrossNodes) {
  StartBoth();
  ASSERT_TRUE(Register("ana@example.org", "first-pw").ok());
  ASSERT_TRUE(Call("/accounts/recover", {{"titleId", "velmora"}, {"email", "ana@example.org"}}).ok());
  std::string mail;
  for (const auto& e : std::filesystem::directory_iterator(config.accounts.outboxDir)) {
    std::ifstream in(e.path());
    std::ostringstream text;
    text << in.rdbuf();
    mail = text.str();
  }
  const std::size_t at = mail.find("token=");
  ASSERT_NE(std::string::npos, at);
  const std::string token = mail.substr(at + 6, 43);

  std::vector<int> codes(6, -1);
  AtOnce(6, [&](int i, int nodePort) {
    JsonReply r = CallAt(nodePort, "/accounts/reset-password",
                         {{"token", token}, {"password", Numbered("new-pw-", i)}});
    codes[static_cast<std::size_t>(i)] = r.ok() ? 0 : r.code();
  });
  ASSERT_EQ(1, std::count(codes.begin(), codes.end(), 0));
  EXPECT_EQ(5, std::count(codes.begin(), codes.end(), 1200));
  const int winner = static_cast<int>(std::find(codes.begin(), codes.end(), 0) - codes.begin());
  EXPECT_TRUE(Login("ana@example.org", Numbered("new-pw-", winner)).ok());
  EXPECT_EQ(1002, Login("ana@example.org", "first-pw").code());
}

TEST_F(AccountsTwoNodes, LogInLimitsHoldAcrossNodes) {
  config.accounts.loginAccountRate = 0.001;
  config.accounts.loginAccountBurst = 4;
  StartBoth();
  // The device spends its burst half on each node; once the nodes have told
  // each other (every 100 ms), both refuse it.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(Guest("busy").ok());
    ASSERT_TRUE(CallAt(secondPort, "/accounts/login-device",
                       {{"titleId", "velmora"}, {"customId", "busy"}})
                    .ok());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(1199, Guest("busy").code());
  EXPECT_EQ(1199, CallAt(secondPort, "/accounts/login-device",
                         {{"titleId", "velmora"}, {"customId", "busy"}})
                      .code());
  EXPECT_TRUE(Guest("calm").ok());
}

}  // namespace
}  // namespace velmora::test
