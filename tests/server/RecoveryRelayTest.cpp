// Recovery mail through a real SMTP conversation on loopback: STARTTLS
// before the password, the envelope and the message as the player gets it,
// and a relay that refuses leaves no code that works.
#include <gtest/gtest.h>

#include <filesystem>

#include "AccountsFixture.h"
#include "SmtpPeer.h"

namespace velmora::test {
namespace {

constexpr const char* kRelayPassword = "relay-pw-Zq8";

class RecoveryRelay : public AccountsFixture {
 protected:
  // The relay settings go into config here, before each test calls StartService.
  void SetUp() override {
    AccountsFixture::SetUp();
    peer = std::make_unique<SmtpPeer>(dir);
    config.accounts.smtpUrl = peer->Url();
    config.accounts.smtpUser = "velmora";
    config.accounts.smtpPassword = kRelayPassword;
    config.accounts.smtpCaFile = peer->CaFile();
  }
  void TearDown() override {
    // The base goes first, so the relay is still there while the service fixture is taken down.
    AccountsFixture::TearDown();
    peer.reset();
  }

  JsonReply Recover(const std::string& email) {
    return Call("/accounts/recover", {{"titleId", "velmora"}, {"email", email}});
  }
  // Cuts each command at its first space or colon and marks those that came over TLS: "MAIL
  // FROM:<x>" inside TLS becomes "MAIL+tls". A bare "QUIT" has neither separator and is kept
  // whole.
  std::vector<std::string> Verbs() {
    std::vector<std::string> verbs;
    for (const SmtpPeer::Command& c : peer->Commands()) {
      verbs.push_back(c.line.substr(0, c.line.find_first_of(" :")) + (c.tls ? "+tls" : ""));
    }
    return verbs;
  }
  // Takes the 43 characters after "token=". A message that ends sooner gives a shorter string, so
  // callers check the size.
  static std::string TokenIn(const std::string& message) {
    std::size_t at = message.find("token=");
    return at == std::string::npos ? "" : message.substr(at + 6, 43);
  }
  // No log line, notice or reply holds the relay's password.
  void ExpectPasswordNowhere(const JsonReply& reply) {
    EXPECT_EQ(std::string::npos, reply.body.dump().find(kRelayPassword));
    // Both lists are read under the lock, because the service may still be logging from its own
    // threads.
    std::lock_guard<std::mutex> lock(logMutex);
    for (const auto* lines : {&logLines, &notices}) {
      for (const std::string& l : *lines) EXPECT_EQ(std::string::npos, l.find(kRelayPassword)) << l;
    }
  }

  std::unique_ptr<SmtpPeer> peer;
};

TEST_F(RecoveryRelay, TheMailGoesThroughTheRelayOverTlsAndItsCodeSetsThePassword) {
  StartService();
  ASSERT_TRUE(Register("Ana@Example.org", "first-pw").ok());
  JsonReply sent = Recover("ana@example.org");
  ASSERT_TRUE(sent.ok()) << sent.body.dump();

  // The second EHLO belongs there: SMTP has the client greet again after STARTTLS, as nothing
  // learned in the clear may be kept.
  const std::vector<std::string> expected = {"EHLO",      "STARTTLS",      "EHLO+tls",
                                             "AUTH+tls",  "MAIL+tls",      "RCPT+tls",
                                             "DATA+tls",  "QUIT+tls"};
  EXPECT_EQ(expected, Verbs());
  // The NUL is appended as a char, since inside a C string it would cut off the rest.
  EXPECT_EQ(std::string("velmora") + '\0' + kRelayPassword, peer->Credentials());
  const auto commands = peer->Commands();
  // This must be an ASSERT, because commands 4 and 5 are indexed below and the EXPECT above does
  // not stop the test.
  ASSERT_EQ(expected.size(), commands.size());
  // The first 36 characters run through the closing ">", so parameters after the address do not
  // matter.
  EXPECT_EQ("MAIL FROM:<no-reply@velmora.invalid>", commands[4].line.substr(0, 36));
  // The address as the player registered it.
  EXPECT_EQ("RCPT TO:<Ana@Example.org>", commands[5].line);

  const std::string message = peer->Message();
  // Keeping two characters of the blank line leaves the last header its own line end, and cutting
  // there keeps the body from matching a header.
  const std::string head = message.substr(0, message.find("\r\n\r\n") + 2);
  for (const char* header : {"From: Velmora <no-reply@velmora.invalid>\r\n",
                             "To: <Ana@Example.org>\r\n", "Subject: Reset your velmora password\r\n",
                             "Content-Type: text/plain; charset=utf-8\r\n", "Date: "}) {
    EXPECT_NE(std::string::npos, head.find(header)) << header << " in\n" << head;
  }
  const std::string token = TokenIn(message);
  ASSERT_EQ(43u, token.size()) << message;
  EXPECT_NE(std::string::npos, message.find("\r\n" + token + "\r\n")) << "the code on a line of its own";

  EXPECT_TRUE(Call("/accounts/reset-password", {{"token", token}, {"password", "second-pw"}}).ok());
  EXPECT_TRUE(Login("ana@example.org", "second-pw").ok());
  EXPECT_FALSE(std::filesystem::exists(config.accounts.outboxDir)) << "nothing goes to the outbox";
  EXPECT_NE(std::string::npos,
            Get("/metrics").body.find("velmora_accounts_mails_total{via=\"smtp\",result=\"sent\"} 1"));
  ExpectPasswordNowhere(sent);
}

TEST_F(RecoveryRelay, ARelayThatRefusesOrOffersNoTlsLeavesNoCodeThatWorks) {
  StartService();
  ASSERT_TRUE(Register("ana@example.org", "first-pw").ok());
  struct Case {
    const char* what;
    SmtpPeer::Refuse refuse;
    bool offerTls;
  };
  // The cases run against one service and one account, so the failed counter reaches 3 at the end.
  const Case cases[] = {
      {"refuses the recipient", SmtpPeer::Refuse::recipient, true},
      // It has read the message, code and all, when it refuses.
      {"refuses the message", SmtpPeer::Refuse::message, true},
      {"offers no STARTTLS", SmtpPeer::Refuse::nothing, false},
  };
  for (const Case& c : cases) {
    // Without this, a message or credentials from the case before would be taken for this one's.
    peer->Clear();
    peer->refuse = c.refuse;
    peer->offerTls = c.offerTls;
    JsonReply r = Recover("ana@example.org");
    EXPECT_EQ(502, r.status) << c.what;
    EXPECT_EQ(1201, r.code()) << c.what;
    EXPECT_FALSE(r.body.value("message", "").empty()) << c.what;
    ExpectPasswordNowhere(r);
    // With no TLS on offer the client has to give up before AUTH and before DATA, so the relay
    // sees neither password nor message.
    if (!c.offerTls) {
      EXPECT_EQ("", peer->Credentials()) << "the password never goes in the clear";
      EXPECT_EQ("", peer->Message());
    }
    const std::string token = TokenIn(peer->Message());
    // Makes sure this case really yields a code; otherwise the check below would be skipped and
    // the test would pass without trying one.
    if (c.refuse == SmtpPeer::Refuse::message) {
      ASSERT_EQ(43u, token.size());
    }
    if (!token.empty()) {
      EXPECT_EQ(1200, Call("/accounts/reset-password", {{"token", token}, {"password", "stolen-pw"}})
                          .code())
          << c.what;
    }
    // The first password still works, so neither the failed mail nor the attempted reset changed
    // the account.
    EXPECT_TRUE(Login("ana@example.org", "first-pw").ok()) << c.what;
  }
  EXPECT_NE(std::string::npos, Get("/metrics").body.find(
                                   "velmora_accounts_mails_total{via=\"smtp\",result=\"failed\"} 3"));
}

}  // namespace
}  // namespace velmora::test
