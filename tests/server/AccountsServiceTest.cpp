// The accounts service over HTTP: registration and log-ins, guests, tickets,
// rate limits, recovery, display names, statistics and leaderboards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AccountsFixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Checks the account routes by the status, error code and JSON fields of real HTTP replies. Every
// test calls StartService itself, after setting any limits or lifetimes it needs in config.
// Recovery is followed from end to end: the mail is read from the outbox directory, its token cut
// out and handed to Reset, and the new password tried with a log-in. Expiry is reached by moving
// `now`, which the service uses as its clock.
class AccountsServiceTest : public AccountsFixture {
 protected:
  // The mails in the outbox, oldest first.
  std::vector<std::string> Outbox() {
    std::vector<fs::path> files;
    std::error_code ec;
    // With an error code passed in, an outbox directory that does not exist gives an empty range
    // instead of an exception, and so no mails.
    for (const auto& e : fs::directory_iterator(config.accounts.outboxDir, ec)) {
      if (e.path().extension() == ".eml") files.push_back(e.path());
    }
    // Directory order is unspecified. Sorting by path gives oldest first as long as the file names
    // sort by time, which the recovery test relies on when it takes mails[1] as the newer one.
    std::sort(files.begin(), files.end());
    std::vector<std::string> mails;
    for (const fs::path& f : files) {
      std::ifstream in(f, std::ios::binary);
      std::ostringstream ss;
      ss << in.rdbuf();
      mails.push_back(ss.str());
    }
    return mails;
  }

  // The code in the mail's link: 43 characters of URL-safe base64.
  static std::string TokenOf(const std::string& mail) {
    std::size_t at = mail.find("token=");
    EXPECT_NE(std::string::npos, at);
    // The EXPECT above records a failure but does not return. Without this check npos + 6 would
    // wrap round to 5 and text from the start of the mail would pass as a token.
    if (at == std::string::npos) return "";
    // The 6 skips "token=" itself. If the token were shorter than 43, the cut would take in what
    // follows it, and the alphabet check below would catch a line break or a quote.
    std::string token = mail.substr(at + 6, 43);
    EXPECT_EQ(std::string::npos, token.find_first_not_of(
                                     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"));
    return token;
  }

  JsonReply Reset(const std::string& token, const std::string& password) {
    return Call("/accounts/reset-password", {{"token", token}, {"password", password}});
  }
};

TEST_F(AccountsServiceTest, RegistersLogsInAndRefusesWrongOrTakenCredentials) {
  StartService();
  JsonReply made = Register("Ana@Example.org", "secret1");
  ASSERT_TRUE(made.ok()) << made.body.dump();
  EXPECT_TRUE(made.body["created"].get<bool>());
  EXPECT_EQ(43u, made.body["ticket"].get<std::string>().size());
  const std::string id = made.body["playerId"];

  // The address is registered and used here in different letter case, and must still reach the
  // same player.
  JsonReply in = Login("ana@example.ORG", "secret1");
  ASSERT_TRUE(in.ok()) << in.body.dump();
  EXPECT_EQ(id, in.body["playerId"]);
  EXPECT_EQ(id, in.body["profile"]["playerId"]);
  EXPECT_EQ("", in.body["profile"]["displayName"]);
  EXPECT_NE(made.body["ticket"], in.body["ticket"]);

  struct Case {
    const char* what;
    JsonReply reply;
    int status;
    int code;
  };
  // The requests run while this table is built, from top to bottom, and the loop only compares the
  // stored replies. A wrong password and an unknown address share 401 and 1002, so the reply does
  // not tell them apart. The last case sends a JSON string where the route expects an object.
  const Case cases[] = {
      {"same address, other case", Register("ANA@example.org", "another1"), 409, 1006},
      {"wrong password", Login("ana@example.org", "secret2"), 401, 1002},
      {"unknown address", Login("bob@example.org", "secret1"), 401, 1002},
      {"bad address", Register("ana.example.org", "secret1"), 400, 1005},
      {"short password", Register("cy@example.org", "12345"), 400, 1007},
      {"unknown title", Call("/accounts/login-device", {{"titleId", "other"}, {"customId", "d"}}),
       400, 1003},
      {"not JSON", Call("/accounts/login", "just text"), 400, 1000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.status, c.reply.status) << c.what;
    EXPECT_EQ(c.code, c.reply.code()) << c.what;
    EXPECT_FALSE(c.reply.ok()) << c.what;
    EXPECT_FALSE(c.reply.body.value("message", "").empty()) << c.what;
    EXPECT_NE(std::string::npos, c.reply.body.value("report", "").find(std::to_string(c.code)))
        << c.what;
  }
  // A six-character password is enough.
  EXPECT_TRUE(Register("cy@example.org", "123456").ok());
}

TEST_F(AccountsServiceTest, GuestLogInReachesTheSameAccountFromTheSameDevice) {
  StartService();
  JsonReply first = Guest("device-A");
  ASSERT_TRUE(first.ok()) << first.body.dump();
  EXPECT_TRUE(first.body["created"].get<bool>());
  // The name is set through the first log-in and read back through the second, which shows that
  // both reach the same stored account.
  ASSERT_TRUE(SetName(first.body["ticket"], "Rin").ok());

  JsonReply again = Guest("device-A");
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE(again.body["created"].get<bool>());
  EXPECT_EQ(first.body["playerId"], again.body["playerId"]);
  EXPECT_EQ("Rin", again.body["profile"]["displayName"]);

  JsonReply other = Guest("device-B");
  ASSERT_TRUE(other.ok());
  EXPECT_NE(first.body["playerId"], other.body["playerId"]);

  // With `create` false, an unknown device is answered with 1001 instead of getting a new account.
  JsonReply noCreate = Call("/accounts/login-device",
                            {{"titleId", "velmora"}, {"customId", "device-C"}, {"create", false}});
  EXPECT_EQ(1001, noCreate.code());
}

TEST_F(AccountsServiceTest, CallsNeedAValidUnexpiredTicket) {
  config.accounts.ticketSeconds = 600;
  StartService();
  const std::string ticket = GuestTicket("device-A");
  EXPECT_TRUE(SetScore(ticket, 5).ok());
  // The empty string sends no Authorization header at all; the last one is the valid ticket with
  // one character too many.
  for (const std::string& bad : {std::string(), std::string("not-a-ticket"), ticket + "x"}) {
    JsonReply r = SetScore(bad, 5);
    EXPECT_EQ(401, r.status) << bad;
    EXPECT_EQ(1100, r.code()) << bad;
  }
  // The lifetime is 600: at 599 the ticket still works, at exactly 600 it is refused. The call
  // made at 599 does not extend it.
  now += 599;
  EXPECT_TRUE(Board(ticket).ok());
  now += 1;
  JsonReply expired = Board(ticket);
  EXPECT_EQ(1100, expired.code());
  // Signing in again gives a fresh ticket.
  EXPECT_TRUE(Board(GuestTicket("device-A")).ok());
}

TEST_F(AccountsServiceTest, LogInAttemptsAreLimitedPerAccountAndPerAddress) {
  // The burst lets three log-ins through, and the rate is too small to earn a fourth while the
  // test runs.
  config.accounts.loginAccountRate = 0.001;
  config.accounts.loginAccountBurst = 3;
  StartService();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Guest("device-A").ok()) << i;
  JsonReply limited = Guest("device-A");
  EXPECT_EQ(429, limited.status);
  EXPECT_EQ(1199, limited.code());
  // Another account from the same address is not held back by that one.
  EXPECT_TRUE(Guest("device-B").ok());
  service.Stop();

  // The account limit is switched off so that only the address limit can refuse. Each log-in below
  // uses another device, and the fifth from this address is refused.
  config.accounts.loginAccountRate = 0;
  config.accounts.loginAddressRate = 0.001;
  config.accounts.loginAddressBurst = 4;
  StartService();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Guest(Numbered("device-", i)).ok()) << i;
  EXPECT_EQ(1199, Guest("device-9").code());
  // This test registers no such account, so a check of the credentials would answer 1002. Getting
  // 1199 shows that password log-ins draw on the same address limit and that it is applied first.
  EXPECT_EQ(1199, Login("ana@example.org", "secret1").code());
}

TEST_F(AccountsServiceTest, RecoveryMailLandsInTheOutboxAndItsTokenWorksOnceBeforeItExpires) {
  config.accounts.recoverySeconds = 900;
  StartService();
  ASSERT_TRUE(Register("ana@example.org", "first-pw").ok());
  {
    // The lock is held for this block only: the sink needs the same mutex while the service runs,
    // and the end of the test locks it again.
    std::lock_guard<std::mutex> lock(logMutex);
    bool told = false;
    for (const std::string& l : notices) told |= l.find("outbox") != std::string::npos;
    EXPECT_TRUE(told) << "the start says where recovery mail goes";
  }
  // An unknown address is refused and sends nothing, which is why the outbox holds exactly one
  // mail after the next request.
  EXPECT_EQ(1001, Call("/accounts/recover", {{"titleId", "velmora"}, {"email", "x@example.org"}})
                      .code());
  ASSERT_TRUE(Call("/accounts/recover", {{"titleId", "velmora"}, {"email", "ANA@example.org"}}).ok());
  std::vector<std::string> mails = Outbox();
  ASSERT_EQ(1u, mails.size());
  EXPECT_NE(std::string::npos, mails[0].find("To: <ana@example.org>"));
  const std::string token = TokenOf(mails[0]);

  // A password refused as too short does not use up the token: the same one succeeds on the next
  // line.
  EXPECT_EQ(1007, Reset(token, "short").code());
  JsonReply reset = Reset(token, "second-pw");
  ASSERT_TRUE(reset.ok()) << reset.body.dump();
  EXPECT_EQ(1200, Reset(token, "third-pw").code()) << "a token works once";
  EXPECT_TRUE(Login("ana@example.org", "second-pw").ok());
  EXPECT_EQ(1002, Login("ana@example.org", "first-pw").code());

  ASSERT_TRUE(Call("/accounts/recover", {{"titleId", "velmora"}, {"email", "ana@example.org"}}).ok());
  mails = Outbox();
  ASSERT_EQ(2u, mails.size());
  const std::string late = TokenOf(mails[1]);
  // The token's age is now exactly recoverySeconds, which already counts as expired. The log-in
  // after it shows that the refused reset left the password alone.
  now += 900;
  EXPECT_EQ(1200, Reset(late, "fourth-pw").code()) << "an expired token is refused";
  EXPECT_TRUE(Login("ana@example.org", "second-pw").ok());

  // The page from the mail: the code filled in, escaped.
  Reply page = Get("/accounts/reset-password?token=%22%3E%3Cb%3E");
  EXPECT_EQ(200, page.status);
  // The query decodes to a quote and angle brackets around a letter b. Unescaped, they could close
  // an attribute and open an element in the page, so they may appear only as entities.
  EXPECT_NE(std::string::npos, page.body.find("&quot;&gt;&lt;b&gt;"));
  EXPECT_EQ(std::string::npos, page.body.find("\"><b>"));

  // Neither token, used or expired, nor the new password may appear in any log line.
  std::lock_guard<std::mutex> lock(logMutex);
  for (const std::string& l : logLines) {
    for (const std::string& secret : {token, late, std::string("second-pw")}) {
      EXPECT_EQ(std::string::npos, l.find(secret)) << l;
    }
  }
}

TEST_F(AccountsServiceTest, DisplayNamesAreCleanedAndUniqueIgnoringCase) {
  StartService();
  const std::string a = GuestTicket("device-A");
  const std::string b = GuestTicket("device-B");
  JsonReply set = SetName(a, "  Mira  ");
  ASSERT_TRUE(set.ok()) << set.body.dump();
  EXPECT_EQ("Mira", set.body["displayName"]);

  JsonReply taken = SetName(b, "MIRA");
  EXPECT_EQ(409, taken.status);
  EXPECT_EQ(1058, taken.code());
  // The same player may keep or re-case the name.
  EXPECT_TRUE(SetName(a, "mira").ok());

  // In order: two characters, 26 characters, a line break, a tab, angle brackets, only spaces, and
  // a zero-width space (U+200B) that would make two names look alike. These give 1008, while a
  // well-formed name that is taken gives 1058.
  const char* refused[] = {"ab", "12345678901234567890123456", "bad\nname", "tab\tname",
                           "<b>bold</b>", "   ", "zero\xE2\x80\x8Bwidth"};
  for (const char* name : refused) EXPECT_EQ(1008, SetName(b, name).code()) << name;
  // Letters of every script count as characters, not bytes.
  EXPECT_TRUE(SetName(b, "ミラ星").ok());
  // The name has three characters in nine bytes, and is compared with other names like any Latin
  // one.
  EXPECT_EQ(1058, SetName(GuestTicket("device-C"), "ミラ星").code());
  EXPECT_TRUE(SetName(GuestTicket("device-D"), "Élodie").ok());
  // Case is ignored outside ASCII as well: É and é count as the same letter.
  EXPECT_EQ(1058, SetName(GuestTicket("device-E"), "ÉLODIE").code());
}

TEST_F(AccountsServiceTest, LeaderboardsListFiftyFromAPositionAndAroundThePlayer) {
  StartService();
  std::vector<std::string> tickets;
  // Scores fall from 1000 for Runner0 to 410 for Runner59. Once Runner59 is given 5000 it takes
  // position 0, and every other Runner i stands at position i + 1; the positions checked below
  // follow from this.
  for (int i = 0; i < 60; ++i) {
    tickets.push_back(GuestTicket(Numbered("device-", i)));
    ASSERT_TRUE(SetName(tickets.back(), Numbered("Runner", i)).ok());
    ASSERT_TRUE(SetScore(tickets.back(), 1000 - i * 10).ok());
  }
  // A value set again moves the player; the statistic takes the sent value.
  ASSERT_TRUE(SetScore(tickets[59], 5000).ok());

  // Asks for 100 rows and gets 50, the most one reply holds.
  JsonReply top = Board(tickets[0], 0, 100);
  ASSERT_TRUE(top.ok()) << top.body.dump();
  const auto& rows = top.body["entries"];
  ASSERT_EQ(50u, rows.size());
  EXPECT_EQ("Runner59", rows[0]["displayName"]);
  EXPECT_EQ(5000, rows[0]["value"]);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(int(i), rows[i]["position"]);
    if (i > 0) {
      EXPECT_GE(rows[i - 1]["value"].get<int>(), rows[i]["value"].get<int>());
    }
  }
  // Of 60 players, positions 50 to 59 are left, so ten rows come back although 50 were asked for.
  JsonReply rest = Board(tickets[0], 50, 50);
  ASSERT_EQ(10u, rest.body["entries"].size());
  EXPECT_EQ(50, rest.body["entries"][0]["position"]);

  // Signs in again because only the ticket was kept. The older ticket in tickets[30] stays valid
  // and is used for the next call.
  const std::string me = Guest("device-30").body["playerId"];
  JsonReply around = Around(tickets[30], 11);
  ASSERT_TRUE(around.ok());
  const auto& near = around.body["entries"];
  // Eleven rows put five on each side of the player: Runner30 stands at 31, so the window runs
  // from 26 to 36 and the player is at index 5.
  ASSERT_EQ(11u, near.size());
  EXPECT_EQ(me, near[5]["playerId"]);
  EXPECT_EQ(31, near[5]["position"]);
  EXPECT_EQ(26, near[0]["position"]);
  // At the end of the board the window keeps its size.
  JsonReply last = Around(tickets[58], 11);
  // Runner58 is last, at 59. A centred window would run from 54 to 64, past the end, so it shifts
  // back to 49 to 59.
  EXPECT_EQ(11u, last.body["entries"].size());
  EXPECT_EQ(59, last.body["entries"][10]["position"]);

  // An entry without a value is refused with the same code as a value out of range.
  EXPECT_EQ(1010, Call("/accounts/statistics", {{"statistics", {{{"name", "Score"}}}}}, tickets[0])
                      .code());
  // 1LL << 40 does not fit in 32 bits, and is refused rather than cut down. The LL matters:
  // shifting a plain int that far is undefined.
  EXPECT_EQ(1010, SetScore(tickets[0], 1LL << 40).code());
}

TEST_F(AccountsServiceTest, HealthAndMetricsCoverTheAccounts) {
  StartService();
  const std::string ticket = GuestTicket("device-A");
  // One character is too short for a name. The refusal is wanted here, to give the counter for
  // refused name calls its 1.
  SetName(ticket, "x");
  Reply health = Get("/healthz");
  EXPECT_EQ(200, health.status);
  EXPECT_EQ("ok\n", health.body);
  Reply metrics = Get("/metrics");
  EXPECT_NE(std::string::npos,
            metrics.body.find("velmora_accounts_calls_total{action=\"guest\",outcome=\"ok\"} 1"));
  EXPECT_NE(std::string::npos,
            metrics.body.find("velmora_accounts_calls_total{action=\"name\",outcome=\"refused\"} 1"));
  EXPECT_NE(std::string::npos, metrics.body.find("velmora_http_requests_total"));
  // The ticket lets its holder act as the player, so it must not show up in the metrics text.
  EXPECT_EQ(std::string::npos, metrics.body.find(ticket));
}

}  // namespace
}  // namespace velmora::test
