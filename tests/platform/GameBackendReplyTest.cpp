// The accounts client's reading of what the service answers, whatever a
// broken or hostile server sends.
#include <gtest/gtest.h>

#include "engine/platform/GameBackend.h"

using namespace velmora;

namespace {

// Everything one ReadReply call gives back. ok decides which part a test looks at: reply when
// true, error when false.
struct Read {
  bool ok;
  BackendReply reply;
  BackendError error;
};

// requestError is the failure of the request itself and stays empty when an answer came back.
// "login" names the call and opens the report of a failed request.
Read ReadOf(const std::string& text, const std::string& requestError = "") {
  Read r;
  r.ok = GameBackend::ReadReply("login", text, requestError, r.reply, r.error);
  return r;
}

}  // namespace

TEST(GameBackendReply, ReadsTheServicesAnswers) {
  Read r = ReadOf(R"({"ok":true,"ticket":"T","playerId":"00000000000000A1","created":true,)"
                  R"("profile":{"displayName":"Rin"}})");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.reply.ticket, "T");
  EXPECT_EQ(r.reply.playerId, "00000000000000A1");
  EXPECT_TRUE(r.reply.created);
  EXPECT_TRUE(r.reply.hasProfile);
  EXPECT_EQ(r.reply.profileName, "Rin");

  // 9007199254740993 is 2^53 + 1, which a double cannot hold and would turn into 9007199254740992,
  // so this value passes only if it is read as a whole number throughout.
  r = ReadOf(R"({"ok":true,"entries":[{"position":0,"displayName":"A","playerId":"1","value":-5},)"
             R"({"position":1,"displayName":"B","playerId":"2","value":9007199254740993}]})");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.reply.entries.size(), 2u);
  EXPECT_EQ(r.reply.entries[0].value, -5);
  EXPECT_EQ(r.reply.entries[1].position, 1);
  EXPECT_EQ(r.reply.entries[1].value, 9007199254740993LL);

  r = ReadOf(R"({"ok":false,"code":1100,"error":"notAuthenticated","message":"a session ticket is needed",)"
             R"("report":"/accounts/statistics: notAuthenticated (1100): a session ticket is needed"})");
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error.code, GameBackend::kNotSignedIn);
  EXPECT_EQ(r.error.message, "a session ticket is needed");
  EXPECT_NE(r.error.report.find("/accounts/statistics"), std::string::npos);
}

// Members of another type than the service sends read as missing: they used
// to throw out of the reply callback, or (a huge fraction as a whole number)
// be undefined behaviour, and take the game down.
TEST(GameBackendReply, MembersOfTheWrongTypeReadAsMissing) {
  Read r = ReadOf(R"({"ok":true,"ticket":5,"playerId":null,"created":"yes","profile":{"displayName":[1]},)"
                  R"("displayName":{},"entries":[7,{"position":"1","displayName":2,"value":1e300},)"
                  R"({"position":-3,"value":18446744073709551615},{"position":4.5,"value":2.5}]})");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.reply.ticket, "");
  EXPECT_EQ(r.reply.playerId, "");
  EXPECT_FALSE(r.reply.created);
  // The profile is an object, so it counts as present even though the name inside it cannot be
  // used.
  EXPECT_TRUE(r.reply.hasProfile);
  EXPECT_EQ(r.reply.profileName, "");
  EXPECT_EQ(r.reply.displayName, "");
  ASSERT_EQ(r.reply.entries.size(), 3u) << "the entry that is not an object is left out";
  // The first entry has a text position and 1e300, the second a negative position and 2^64 - 1,
  // which is beyond a signed 64-bit value, the third fractions. The names missing from the last
  // two read the same as the number 2 in the first.
  for (const BackendEntry& e : r.reply.entries) {
    EXPECT_EQ(e.position, 0);
    EXPECT_EQ(e.value, 0);
    EXPECT_EQ(e.displayName, "");
  }
}

TEST(GameBackendReply, AnythingElseIsNoReplyOfTheService) {
  // A request error wins even over a well-formed reply, as in the "timed out" row. The code must
  // be written as a whole number, so 1e3 is refused although it equals 1000, and it must fit:
  // 4294967296 is 2^32, which 32 bits would cut down to 0. In the last row the code is usable and
  // is kept, and only the message and report of the wrong type are replaced by other text.
  const struct {
    const char* text;
    const char* requestError;
    int code;
  } cases[] = {
      {"", "", GameBackend::kUnreachable},
      {"<html>502</html>", "", GameBackend::kUnreachable},
      {R"([{"ok":true}])", "", GameBackend::kUnreachable},
      {R"({"ok":"true"})", "", GameBackend::kUnreachable},
      {R"({"ok":false,"code":"1100"})", "", GameBackend::kUnreachable},
      {R"({"ok":false,"code":1e3})", "", GameBackend::kUnreachable},
      {R"({"ok":false,"code":4294967296})", "", GameBackend::kUnreachable},
      {R"({"ok":true,"ticket":"T"})", "timed out", GameBackend::kUnreachable},
      {R"({"ok":false,"code":1002,"message":7,"report":false})", "", 1002},
  };
  for (const auto& c : cases) {
    Read r = ReadOf(c.text, c.requestError);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error.code, c.code) << c.text;
    EXPECT_FALSE(r.error.message.empty()) << c.text;
    EXPECT_FALSE(r.error.report.empty()) << c.text;
  }
  Read r = ReadOf("", "Could not connect");
  EXPECT_EQ(r.error.report, "login: Could not connect");
}
