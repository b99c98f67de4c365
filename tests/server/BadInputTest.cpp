/*
 * Sends malformed, hostile and repeated fields to the score service over HTTP and checks the exact
 * refusal as well as what stays stored. The fixture starts the service with two players and keeps
 * a snapshot of the ranking replies, and tests of refused requests end by comparing a new snapshot
 * with it. Other tests store odd text, through a post or straight into the SQLite file, and check
 * that the replies still hold one player a row. Rows written by SQL need the service stopped first
 * and started again before they are read.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "tests/server/ServiceFixture.h"

namespace velmora::test {
namespace {

// Keeper starts at 500 in US and other at 300 in FR, so each country list has one known row to
// compare with.
class BadInput : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    StartService();
    ASSERT_EQ(PostScore("keeper", "Keeper", 500, "US", 1, 0, 0).body, "Done");
    ASSERT_EQ(PostScore("other", "Other", 300, "FR").body, "Done");
    before = Snapshot();
  }

  // Everything a refused request could have touched.
  std::string Snapshot() {
    // Joins the world list, both country lists and the multiplayer list into one string, so a
    // single comparison notices a changed score, name, country or order in them.
    return World("100").body + "|" + Country("US").body + "|" + Country("FR").body + "|" +
           Multiplayer().body;
  }

  // Takes a map, so a field can appear only once here; tests that need a repeated field append it
  // to the encoded text by hand.
  static std::string Form(const std::map<std::string, std::string>& fields) {
    httplib::Params p(fields.begin(), fields.end());
    return httplib::detail::params_to_query_str(p);
  }

  // A post that would be accepted as it stands. Its score of 900 beats keeper's stored 500, so if
  // a spoiled copy were taken by mistake the snapshot would show it.
  static std::map<std::string, std::string> GoodPost() {
    return {{"table", "useVelmora"}, {"idUser", "keeper"}, {"name", "Keeper"},
            {"avatar", "Null"},      {"score", "900"},     {"country", "US"},
            {"win", "0"},            {"lose", "0"},        {"fail", "0"}};
  }

  std::string before;
};

TEST_F(BadInput, RefusedPostsTellWhyAndChangeNothing) {
  struct Case {
    const char* field;
    std::string value;
    const char* error;
  };
  // Each row spoils one field of a good post and gives the reason expected after "Error: ". The
  // numeric rows sit just past the limits: 2147483648 is one above the largest score, 10001 one
  // above the largest win count, and a number too long for any integer type must still be reported
  // as out of range, not as malformed. Names of 65 and 300 letters get different reasons.
  const std::vector<Case> cases = {
      {"table", "users", "unknown table"},
      {"table", "useVelmora' OR '1'='1", "unknown table"},
      {"idUser", "", "idUser is missing"},
      {"idUser", "Null", "idUser is missing"},
      {"idUser", std::string(129, 'x'), "idUser is longer than 128 characters"},
      {"idUser", "a\nb", "idUser may hold only printable ASCII characters"},
      {"idUser", "keeper' --", "idUser may hold only printable ASCII characters"},
      {"score", "12.5", "score is not a whole number"},
      {"score", "1e3", "score is not a whole number"},
      {"score", "", "score is not a whole number"},
      {"score", " 5", "score is not a whole number"},
      {"score", "0x10", "score is not a whole number"},
      {"score", "900; DROP TABLE players", "score is not a whole number"},
      {"score", "-1", "score is out of range (0 to 2147483647)"},
      {"score", "2147483648", "score is out of range (0 to 2147483647)"},
      {"score", "99999999999999999999999999", "score is out of range (0 to 2147483647)"},
      {"name", std::string(65, 'n'), "name is longer than 64 characters"},
      {"name", std::string(300, 'n'), "name is too long"},
      {"name", "\xFF\xFE", "name is not UTF-8 text"},
      {"name", "\xC0\xBB", "name is not UTF-8 text"},  // an overlong ';'
      {"avatar", "javascript:alert(1)", "avatar must be Null or an http(s) link"},
      {"avatar", "file:///etc/passwd", "avatar must be Null or an http(s) link"},
      {"avatar", "http://", "avatar must be Null or an http(s) link"},
      {"avatar", "http://x/a\nb;Null;999999", "avatar link holds control characters"},
      {"avatar", "http://x/" + std::string(600, 'a'), "avatar link is too long"},
      {"country", "USA", "country must be two letters or Null"},
      {"country", "U1", "country must be two letters or Null"},
      {"country", "' OR 1=1 --", "country must be two letters or Null"},
      {"win", "-1", "win is out of range (0 to 10000)"},
      {"win", "10001", "win is out of range (0 to 10000)"},
      {"lose", "two", "lose is not a whole number"},
      {"fail", "1 OR 1", "fail is not a whole number"},
  };
  // Every case starts from a new good post, so the reason in the reply can only come from the one
  // field replaced.
  for (const Case& c : cases) {
    auto fields = GoodPost();
    fields[c.field] = c.value;
    Reply r = Send("/PostScoreVelmora.php", Form(fields));
    EXPECT_EQ(r.status, 400) << c.field << "=" << c.value;
    EXPECT_EQ(r.body, std::string("Error: ") + c.error) << c.field << "=" << c.value;
  }
  // Leaving a field out differs from sending it empty: an absent score is "missing", while the
  // empty score in the table above is "not a whole number".
  for (const char* missing : {"table", "score"}) {
    auto fields = GoodPost();
    fields.erase(missing);
    Reply r = Send("/PostScoreVelmora.php", Form(fields));
    EXPECT_EQ(r.body, std::string("Error: ") + missing + " is missing");
  }
  Reply twice = Send("/PostScoreVelmora.php", Form(GoodPost()) + "&score=1");
  EXPECT_EQ(twice.body, "Error: field score is given more than once");
  // A field name quoted in a reason cannot split the reply or its headers.
  Reply crlf = Send("/PostScoreVelmora.php", Form(GoodPost()) + "&a%0D%0AX-Evil%3A+1=1&a%0D%0AX-Evil%3A+1=2");
  // The name arrives as "a", CR, LF, "X-Evil: 1". CR and LF each turn into one space, which gives
  // the two spaces expected after the "a".
  EXPECT_EQ(crlf.body, "Error: field a  X-Evil: 1 is given more than once");
  EXPECT_EQ(crlf.error, "field a  X-Evil: 1 is given more than once");
  // The padding alone is 9000 bytes, so the request is refused for its size with 413 instead of
  // the 400 of a bad field.
  Reply huge = Send("/PostScoreVelmora.php", Form(GoodPost()) + "&pad=" + std::string(9000, 'p'));
  EXPECT_EQ(huge.status, 413);
  EXPECT_NE(huge.body, "Done");

  // One comparison at the end covers all the posts above, since a single stored 900 would alter
  // keeper's rows.
  EXPECT_EQ(Snapshot(), before);
}

// The two kinds of request fail differently: rankings send an empty body and give the reason apart
// from it, goals send "Error: " text that holds no ';'.
TEST_F(BadInput, RefusedRankingAndGoalRequestsReplyInAFormTheGameReadsAsFailure) {
  const std::pair<const char*, const char*> rankings[] = {
      {"/GetScoreVelmora.php", "table=scores&limit=30"},
      {"/GetScoreVelmora.php", "limit=30"},
      {"/GetScoreVelmora.php", "table=useVelmora&limit=30%3B+DROP+TABLE+players"},
      {"/GetScoreCountryVelmora.php", "table=useVelmora&limit=30&country=US%27+OR+%271%27%3D%271"},
      {"/GetScoreCountryVelmora.php", "table=useVelmora&limit=30&country=US&country=FR"},
      {"/GetDataMultiplayerVelmora.php", "table=useVelmora%27--&limit=30"},
  };
  for (auto [path, body] : rankings) {
    Reply r = Send(path, body);
    EXPECT_EQ(r.status, 400) << body;
    EXPECT_EQ(r.body, "") << body;  // any text would be drawn as a player row
    EXPECT_FALSE(r.error.empty()) << body;
  }
  for (const char* path : {"/GetMissions.php", "/GetChallenge.php"}) {
    for (const char* body : {"table=x", "table=MissionsPellor%27%3B+DELETE+FROM+missions%3B--", "",
                             "table=ChallengePellor&table=MissionsPellor"}) {
      Reply r = Send(path, body);
      EXPECT_EQ(r.status, 400) << path << " " << body;
      // Searching backwards from position 0 can match only at the start, so this tests that the
      // body begins with "Error: ".
      EXPECT_EQ(r.body.rfind("Error: ", 0), 0u) << r.body;
      EXPECT_EQ(r.body.find(';'), std::string::npos) << "must not parse as a goal";
    }
  }
  EXPECT_EQ(Snapshot(), before);
  // The DELETE text sent above must not have emptied the missions, so a proper request still gets
  // a goal and not "null".
  EXPECT_NE(Post("/GetMissions.php", {{"table", "MissionsPellor"}}).body, "null");
}

// Names and links are cleaned in different ways. In a name ';' and line breaks become spaces,
// while in a link they are percent-encoded so that the address keeps its meaning: "a;b c.png" is
// sent as "a%3Bb%20c.png".
TEST_F(BadInput, InjectionTextIsStoredAsTextAndBreaksNoRow) {
  const std::string evilName = "Robert'); DROP TABLE players;--\nNull;999999\r\x01";
  ASSERT_EQ(PostScore("evil", evilName, 700, "US", 0, 0, 0, "http://x.example/a;b c.png").body,
            "Done");
  // Quotes and semicolons are allowed in an id as long as it has no space, which is why this one
  // uses underscores.
  ASSERT_EQ(PostScore("x');DELETE_FROM_players;--", "Id", 1).body, "Done");
  // Unicode line separators go as well; other letters stay.
  ASSERT_EQ(PostScore("uni", "Zo\xC3\xAB\xE2\x80\xA8x", 600).body, "Done");

  std::string world = World().body;
  std::istringstream rows(world);
  std::string row;
  int count = 0;
  while (std::getline(rows, row)) {
    ++count;
    // A row is name;avatar;score, so exactly two semicolons mean that no stored text added a
    // field.
    EXPECT_EQ(std::count(row.begin(), row.end(), ';'), 2) << row;
    EXPECT_EQ(row.find('\r'), std::string::npos);
  }
  // The two players of the fixture plus the three posted here; a line break left in a name would
  // raise the count.
  EXPECT_EQ(count, 5);
  // The CR and the control byte at the end of the name leave nothing behind: the name stops right
  // after 999999.
  EXPECT_NE(world.find("Robert')  DROP TABLE players -- Null 999999;"
                       "http://x.example/a%3Bb%20c.png;700"),
            std::string::npos)
      << world;
  // The three bytes of U+2028 become one space, and the two bytes of the accented letter are kept.
  EXPECT_NE(world.find("Zo\xC3\xAB x;Null;600"), std::string::npos) << world;
}

TEST_F(BadInput, RowsWrittenOutsideTheServiceCannotBreakTheReply) {
  // As if an operator or an older server had stored raw text: the service
  // reads the file's players when it starts.
  service.Stop();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "scores.db").c_str(), &db), SQLITE_OK);
  // Waits up to five seconds for a lock on the file instead of failing at once.
  sqlite3_busy_timeout(db, 5000);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO players (id_user, name, avatar, country, score, reached_at,"
                         " created_at, updated_at) VALUES ('raw', 'Bad;Name\nX', 'http://a/;\n',"
                         " 'US', 1000, 0, 0, 0);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  StartService();
  std::string reply = Country("US").body;
  // The new row leads with 1000 over 500. Cleaning happens although the text never passed the
  // checks of a post, and the link's line break comes out as %0A.
  EXPECT_EQ(reply, "Bad Name X;http://a/%3B%0A;1000\nKeeper;Null;500");
}

TEST_F(BadInput, RepeatedFieldsAndBodiesThatAreNoFormAreRefusedWithAReason) {
  // Identical repeats too: the layer keeps every occurrence.
  Reply same = Send("/PostScoreVelmora.php", Form(GoodPost()) + "&score=900");
  EXPECT_EQ(same.status, 400);
  EXPECT_EQ(same.body, "Error: field score is given more than once");
  Reply sameRanking = Send("/GetScoreVelmora.php", "table=useVelmora&limit=30&limit=30");
  EXPECT_EQ(sameRanking.status, 400);
  EXPECT_EQ(sameRanking.body, "");

  // A multipart body is built by the HTTP client library itself, so this request does not go
  // through the form helpers.
  httplib::Client client("127.0.0.1", port);
  httplib::MultipartFormDataItems items = {{"table", "useVelmora", "", ""},
                                           {"idUser", "keeper", "", ""},
                                           {"score", "900", "", ""}};
  httplib::Result multipart = client.Post("/PostScoreVelmora.php", items);
  // The result is empty when no reply came, and reading the status through it would then be
  // invalid.
  ASSERT_TRUE(multipart);
  EXPECT_EQ(multipart->status, 400);
  EXPECT_EQ(multipart->body,
            "Error: multipart forms are not read: post application/x-www-form-urlencoded");
  // The % is the last character, so no hex digits can follow it.
  Reply badEscape = Send("/GetMissions.php", "table=MissionsPellor%");
  EXPECT_EQ(badEscape.body,
            "Error: the form is not url-encoded (a % is not followed by two hex digits)");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(BadInput, RepliesAreUtf8EvenForRowsWrittenByAnotherProgram) {
  service.Stop();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "scores.db").c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 5000);
  // Joining blob literals to the text puts in bytes that are not UTF-8. E9 and C3 each begin a
  // longer sequence that never comes.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO players (id_user, name, avatar, country, score, reached_at,"
                         " created_at, updated_at) VALUES ('latin1', 'Jos' || x'E9' || x'C3',"
                         " 'http://a/' || x'FF' || 'b/Zo' || x'C3AB', 'FR', 1000, 0, 0, 0);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  StartService();
  // In the name each stray byte becomes its own U+FFFD (EF BF BD), so two appear. In the link the
  // stray FF is written as %FF, while the valid pair C3 AB stays as it is.
  EXPECT_EQ(Country("FR").body,
            "Jos\xEF\xBF\xBD\xEF\xBF\xBD;http://a/%FFb/Zo\xC3\xAB;1000\nOther;Null;300");
}

// The path is logged in its encoded form and without the query, so a quote or line break in it
// cannot end the JSON string or start a new log line.
TEST_F(BadInput, TheRequestLogEscapesWhatAClientPutInThePath) {
  Reply r = Send("/a%22b%0A%FF%E2%80%A8%25?x=1", "");
  EXPECT_EQ(r.status, 404);
  // The log lines are shared with the service that writes them, so the lock is held for as long as
  // the reference to the last line is used.
  std::lock_guard<std::mutex> lock(logMutex);
  ASSERT_FALSE(logLines.empty());
  const std::string& line = logLines.back();
  EXPECT_NE(line.find("\"path\":\"/a%22b%0A%FF%E2%80%A8%25\""), std::string::npos) << line;
  // The cast makes bytes from 0x80 up compare as 128 to 255 and not as negative numbers.
  for (char c : line) {
    EXPECT_TRUE((static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F) ||
                c == '\n')
        << line;
  }
}

}  // namespace
}  // namespace velmora::test
