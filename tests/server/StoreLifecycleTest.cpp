/*
 * Checks what becomes of stored players when the service is started, stopped, killed or kept from
 * writing its score file. Posts go to a log beside that file first and are folded into the players
 * table later, at the latest by a stop that can write. The tests therefore compare the answers of
 * the running service with what a separate sqlite3 connection finds in the file, and look at the
 * table only after a stop. After a kill, the next start must first recover the posts from the log.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <chrono>
#include <set>
#include <thread>

#include "server/score/GoalTables.h"
#include "server/score/SqliteMigrations.h"
#include "server/score/SqliteScoreStore.h"
#include "tests/server/ServiceFixture.h"

namespace velmora::test {
namespace {

class StoreLifecycle : public ServiceFixture {
 protected:
  // Must name the file that SetUp puts into config.db. The post logs lie beside it, under this
  // name with "-posts" and "-posts2" added.
  std::string DbPath() const { return (dir / "scores.db").string(); }

  // Creates the file if there is none, which lets a test prepare it before the service starts.
  // Waits up to five seconds for a lock held by another connection; the caller closes the handle.
  sqlite3* OpenRaw() {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    return db;
  }

  // Returns the first column of the first row, or -1 when there is no row or the statement fails,
  // so a broken query does not pass for a count of 0. A NULL, such as SUM over no rows, reads as
  // 0.
  static std::int64_t QueryInt(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sql;
    std::int64_t v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return v;
  }

  Reply Mission() { return Post("/GetMissions.php", {{"table", "MissionsPellor"}}); }
  Reply Challenge() { return Post("/GetChallenge.php", {{"table", "ChallengePellor"}}); }
};

TEST_F(StoreLifecycle, AnOlderFileIsMigratedAndKeepsItsPlayers) {
  sqlite3* db = OpenRaw();
  std::string error;
  ASSERT_TRUE(SqliteMigrations::Apply(db, GoalTables::Default(), error, 1)) << error;
  // The row says nothing about wins, so the player must come out of the migration absent from the
  // multiplayer ranking.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO players (id_user, name, avatar, country, score, reached_at,"
                         " created_at, updated_at) VALUES ('old', 'Oldtimer', 'Null', 'DE', 4321,"
                         " 1, 1, 1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  StartService();
  EXPECT_EQ(Country("DE").body, "Oldtimer;Null;4321");
  EXPECT_EQ(Multiplayer().body, "null");
  // Worse than the stored score, 10 against 4321, but with two wins: the wins must count while the
  // best score stays.
  EXPECT_EQ(PostScore("old", "Oldtimer", 10, "DE", 2).body, "Done");
  EXPECT_EQ(Multiplayer().body, "Oldtimer;Null;2");
  EXPECT_EQ(Country("DE").body, "Oldtimer;Null;4321");
  EXPECT_NE(Mission().body, "null");

  db = OpenRaw();
  EXPECT_EQ(QueryInt(db, "PRAGMA user_version;"), SqliteMigrations::LatestVersion());
  EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM missions;"),
            static_cast<std::int64_t>(GoalTables::Default().missions.size()));
  sqlite3_close(db);
}

TEST_F(StoreLifecycle, AFileFromANewerServerIsRefusedUntouched) {
  sqlite3* db = OpenRaw();
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  std::string error;
  EXPECT_FALSE(service.Start(config, error));
  EXPECT_NE(error.find("schema version 99 is newer"), std::string::npos) << error;
  db = OpenRaw();
  // Still 99: the refused start did not stamp its own version on the file.
  EXPECT_EQ(QueryInt(db, "PRAGMA user_version;"), 99);
  sqlite3_close(db);
}

TEST_F(StoreLifecycle, StartRefusesBadSettingsClearly) {
  // Runs throughout, holding both its port and config.db, which the cases below depend on.
  StartService();
  const std::string taken = Numbered("127.0.0.1:", service.Port());
  const std::string otherDb = "sqlite:" + (dir / "other.db").string();
  struct Case {
    std::string listen;
    std::string db;
    const char* error;
  };
  // The first two cases name the database in use and still expect the complaint about the address,
  // so the address has to be checked before the database is opened. The last one gets a database
  // of its own, so that only the taken port can be at fault.
  const std::vector<Case> cases = {
      {"localhost", config.db, "listen address must be HOST:PORT"},
      {"127.0.0.1:99999", config.db, "listen port must be 0 to 65535"},
      {"127.0.0.1:0", "mysql://db/scores", "database must be sqlite:PATH or postgres://"},
      {"127.0.0.1:0", "postgres://127.0.0.1:1/scores", "cannot connect to the database"},
      {"127.0.0.1:0", "sqlite:", "database must be sqlite:PATH"},
      {taken, otherDb, "cannot listen on"},
  };
  for (const Case& c : cases) {
    Backend other;
    // A fresh copy for each case, so that only the address and the database differ from settings
    // known to work.
    BackendConfig bad = config;
    bad.listen = c.listen;
    bad.db = c.db;
    std::string error;
    EXPECT_FALSE(other.Start(bad, error)) << c.listen << " " << c.db;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST_F(StoreLifecycle, LoadedGoalsReachARunningServiceAndABadFileChangesNothing) {
  StartService();
  const std::string path = (dir / "goals.json").string();
  std::ofstream(path) << R"({"missionKinds": ["cup"],
    "missions": [{"id": "X1", "kind": 0, "count": 3, "reward": "scoreBoosters", "amount": 1}],
    "challenges": [{"id": "Y1", "word": "GO", "reward": "keys", "min": 1, "max": 1}]})";
  std::string error;
  ASSERT_TRUE(ScoreService::LoadGoalsFile(config.db, path, error)) << error;
  // The mission's fields in order: id, the day from the fixture's clock, kind 0, count 3, the
  // reward scoreBoosters as number 4, and amount 1.
  EXPECT_EQ(Mission().body, "X1;2024-03-01;0;3;4;1");
  EXPECT_EQ(Challenge().body, "Y1;2024-03-01;GO;1;1,1");

  // X2 lacks its other fields. The error counts missions from 1, so the first entry is "mission
  // 1".
  std::ofstream(path) << R"({"missionKinds": ["cup"], "missions": [{"id": "X2"}], "challenges": []})";
  EXPECT_FALSE(ScoreService::LoadGoalsFile(config.db, path, error));
  EXPECT_NE(error.find("mission 1"), std::string::npos) << error;
  EXPECT_FALSE(ScoreService::LoadGoalsFile(config.db, (dir / "missing.json").string(), error));
  // Neither the bad file nor the missing one replaced the goals loaded before.
  EXPECT_EQ(Mission().body, "X1;2024-03-01;0;3;4;1");

  // Empty tables: no goal today, which the game shows as "no missions".
  std::ofstream(path) << R"({"missionKinds": ["cup"], "missions": [], "challenges": []})";
  ASSERT_TRUE(ScoreService::LoadGoalsFile(config.db, path, error)) << error;
  EXPECT_EQ(Mission().body, "null");
  EXPECT_EQ(Challenge().body, "null");
}

// Posts that arrive together are appended to the post log in one
// transaction. A post the log refuses must not take the others of its
// transaction down, whether the refusal undoes only its own statement or the
// whole transaction, and a refused post must not show in the rankings.
TEST_F(StoreLifecycle, ARefusedPostInABatchLeavesTheOthersDone) {
  // Started once only so that the log file and its posts table exist; the service must be stopped
  // again before the triggers are added. They are part of the file and so still apply after the
  // restart.
  StartService();
  service.Stop();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((DbPath() + "-posts").c_str(), &db), SQLITE_OK);
  // ABORT undoes just the refused insert and leaves the transaction open. ROLLBACK ends the
  // transaction and takes the inserts made before it along, so those posts have to be written
  // again.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER refuse_one BEFORE INSERT ON posts"
                         " WHEN NEW.name = 'Abort' BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                         "CREATE TRIGGER refuse_all BEFORE INSERT ON posts"
                         " WHEN NEW.name = 'Rollback' BEGIN SELECT RAISE(ROLLBACK, 'undone'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  config.logRequests = false;
  // Leaves room for the limit of 1000 asked for below, which has to cover all the accepted posts.
  config.score.maxLimit = 2000;
  StartService();

  constexpr int kThreads = 16;
  constexpr int kPosts = 60;
  // Of the 60 posts of a thread 9 are named Abort and 4 Rollback (38 fits both rules and counts as
  // Abort). That leaves 47, or 16 * 47 = 752 accepted in all.
  auto nameOf = [](int i) { return i % 7 == 3 ? "Abort" : i % 11 == 5 ? "Rollback" : "P"; };
  std::vector<std::vector<Reply>> replies(kThreads);
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) {
        // Each thread appends to its own vector, and the outer one is not resized, so no lock is
        // needed.
        replies[t].push_back(PostScore(Numbered(Numbered("t", t) + "-", i), nameOf(i), 1000 + i,
                                       "FR"));
      }
    });
  }
  for (auto& p : posters) p.join();

  // The posts did share transactions, or this showed nothing. How much they
  // share depends on the machine's load; that some of them did does not.
  const std::string metrics = Get("/metrics").body;
  auto counter = [&](const std::string& name) {
    // The newline before and the space after the name keep longer names and the describing comment
    // lines from matching; the two extra characters are skipped to reach the number.
    std::size_t at = metrics.find("\n" + name + " ");
    return at == std::string::npos ? -1LL : std::stoll(metrics.substr(at + name.size() + 2));
  };
  // All 960 posts count as writes, the refused ones included.
  EXPECT_EQ(counter("velmora_store_writes_total"), kThreads * kPosts);
  // Fewer batches than writes means that at least one batch held several posts.
  EXPECT_LT(counter("velmora_store_write_batches_total"), kThreads * kPosts);

  // The rankings hold exactly the posts answered "Done": none refused.
  std::multiset<std::string> answered;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kPosts; ++i) {
      const Reply& r = replies[t][static_cast<std::size_t>(i)];
      const bool refused = std::string(nameOf(i)) != "P";
      EXPECT_EQ(r.body == "Done", !refused) << t << "-" << i << ": " << r.status << " " << r.body;
      if (refused) {
        EXPECT_EQ(r.status, 500);
      } else {
        answered.insert("P;Null;" + std::to_string(1000 + i));
      }
    }
  }
  const std::string ranking = Post("/GetScoreCountryVelmora.php",
                                   {{"table", "useVelmora"}, {"country", "FR"}, {"limit", "1000"}})
                                  .body;
  std::multiset<std::string> shown;
  for (std::size_t at = 0; at < ranking.size();) {
    // The last entry has no newline after it: find gives npos, min turns that into the size, and
    // the loop ends.
    std::size_t end = std::min(ranking.find('\n', at), ranking.size());
    shown.insert(ranking.substr(at, end - at));
    at = end + 1;
  }
  EXPECT_EQ(shown, answered);

  // And after a restart the file holds the same players.
  service.Stop();
  db = OpenRaw();
  // Counted by name, so a refused post that slipped into the table shows in the next check.
  EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM players WHERE name = 'P';"),
            static_cast<std::int64_t>(answered.size()));
  EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM players WHERE name <> 'P';"), 0);
  sqlite3_close(db);
}

// A server killed outright (no shutdown, so nothing folded into the players
// table) loses no post it answered: the next start reads them from the log.
TEST_F(StoreLifecycle, AKilledServerKeepsEveryAnsweredPost) {
  // Carries the child's port to the parent, which cannot know it otherwise, as the system picks
  // it. A 0 says that the start failed.
  int ports[2];
  ASSERT_EQ(::pipe(ports), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ports[0]);
    Backend inChild;
    BackendConfig childConfig = config;
    childConfig.logRequests = false;
    childConfig.logSink = nullptr;
    std::string error;
    int childPort = inChild.Start(childConfig, error) ? inChild.Port() : 0;
    if (::write(ports[1], &childPort, sizeof childPort) != sizeof childPort) ::_exit(1);
    // The child must not return into the test framework or run the destructor of inChild, which
    // could shut down in good order. It waits here to be killed.
    for (;;) ::pause();
  }
  ::close(ports[1]);
  ASSERT_EQ(::read(ports[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  ::close(ports[0]);
  ASSERT_NE(port, 0);
  // Two posts of one player (the better one counts) and a race result each.
  for (int i = 0; i < 40; ++i) {
    // Player i scores 100 + i first, then 50 with a win, so the recovery must keep the better
    // score and still add the win.
    ASSERT_EQ(PostScore(Numbered("k", i), Numbered("K", i), 100 + i, "NO").body, "Done");
    ASSERT_EQ(PostScore(Numbered("k", i), Numbered("K", i), 50, "NO", 1).body, "Done");
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);

  StartService();
  const std::string top = Country("NO", "2").body;
  EXPECT_EQ(top, "K39;Null;139\nK38;Null;138");
  // All forty have one win; the tie goes to K0, who posted first.
  EXPECT_EQ(Multiplayer("1").body, "K0;Null;1");
  service.Stop();
  sqlite3* db = OpenRaw();
  EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM players WHERE country = 'NO';"), 40);
  // The best scores 100 to 139: 4000 + 780 = 4780. A second post taken for the score would lower
  // the sum.
  EXPECT_EQ(QueryInt(db, "SELECT SUM(score) FROM players;"), 40 * 100 + 39 * 40 / 2);
  EXPECT_EQ(QueryInt(db, "SELECT SUM(wins) FROM players;"), 40);
  sqlite3_close(db);
}

TEST_F(StoreLifecycle, APostLogWrittenInTurnsIsReadBackInOrderAfterAKill) {
  // The writer moves to the other log file after every post it can, so each
  // player's rows lie in both files and only their order says which is last.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeEnds[0]);
    std::string error;
    SqliteScoreStore::Tuning tuning;
    tuning.switchLogFrames = 1;
    auto store = SqliteScoreStore::Open(DbPath(), GoalTables::Default(), error, tuning);
    std::uint64_t switches = 0;
    bool ok = store != nullptr;
    for (int round = 0; ok && round < 5; ++round) {
      for (int p = 0; ok && p < 20; ++p) {
        // Each round raises a player's score by 10 and adds a win, so a round lost or read twice
        // shows in the wins.
        ScorePost post{Numbered("p", p), Numbered("P", p), "Null", "SE", 10 * round + p, 1, 0, 0};
        ok = store->PostScore(post, error);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    // Stays 0 if opening the store or any post failed, and the parent then stops at its check on
    // the number of switches.
    if (ok) switches = store->LogSwitches();
    if (::write(pipeEnds[1], &switches, sizeof switches) != sizeof switches) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(pipeEnds[1]);
  std::uint64_t switches = 0;
  ASSERT_EQ(::read(pipeEnds[0], &switches, sizeof switches),
            static_cast<ssize_t>(sizeof switches));
  ::close(pipeEnds[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_GE(switches, 10u) << "the posts did not go to both files";

  std::string error;
  auto store = SqliteScoreStore::Open(DbPath(), GoalTables::Default(), error);
  ASSERT_NE(store, nullptr) << error;
  std::vector<RankingRow> rows;
  ASSERT_TRUE(store->TopCountry("SE", 3, rows, error));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "P19");
  // The last round is 4, so P19 ends at 10 * 4 + 19 = 59 and the third player at 57.
  EXPECT_EQ(rows[0].value, 59);
  EXPECT_EQ(rows[2].value, 57);
  ASSERT_TRUE(store->TopMultiplayer(50, rows, error));
  ASSERT_EQ(rows.size(), 20u);
  // One win in each of five rounds. Rows skipped in one file, or counted twice, would give another
  // number.
  for (const RankingRow& row : rows) EXPECT_EQ(row.value, 5) << row.name;
  // Closes the store, which folds the log into the table; the checks on the file below need that
  // done.
  store.reset();
  sqlite3* db = OpenRaw();
  EXPECT_EQ(QueryInt(db, "SELECT SUM(wins) FROM players;"), 100);
  // Player p ends at 40 + p, so the sum is 800 + 190 = 990.
  EXPECT_EQ(QueryInt(db, "SELECT SUM(score) FROM players;"), 20 * 40 + 19 * 20 / 2);
  sqlite3_close(db);
  // Everything is in the table, so a clean stop leaves both log files empty.
  for (const char* suffix : {"-posts", "-posts2"}) {
    ASSERT_EQ(sqlite3_open((DbPath() + suffix).c_str(), &db), SQLITE_OK);
    EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM posts;"), 0) << suffix;
    sqlite3_close(db);
  }
}

TEST_F(StoreLifecycle, ASecondServerOnTheSameFileIsRefusedUntilTheFirstStops) {
  StartService();
  ASSERT_EQ(PostScore("one", "First", 5, "NZ").body, "Done");
  Backend second;
  std::string error;
  EXPECT_FALSE(second.Start(config, error));
  EXPECT_NE(error.find("is in use by another score service"), std::string::npos) << error;
  EXPECT_EQ(Country("NZ").body, "First;Null;5") << "the first one goes on";
  service.Stop();
  ASSERT_TRUE(second.Start(config, error)) << error;
  // Send uses the fixture's port, which still belongs to the first server.
  port = second.Port();
  EXPECT_EQ(Country("NZ").body, "First;Null;5");
  second.Stop();
}

TEST_F(StoreLifecycle, PostsAreKeptWhileTheScoreFileCannotBeWritten) {
  StartService();
  ASSERT_EQ(PostScore("w1", "Before", 10, "IS").body, "Done");
  // Another program holds the file's write lock, through the stop as well:
  // the fold cannot write, the posts stay in the log.
  sqlite3* holder = OpenRaw();
  // With no waiting, BEGIN IMMEDIATE fails at once if the service happens to hold the write lock.
  sqlite3_busy_timeout(holder, 0);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(PostScore("w2", "During", 30, "IS").body, "Done");
  ASSERT_EQ(PostScore("w1", "Before", 20, "IS").body, "Done");
  // The answer includes posts that cannot have reached the players table yet.
  EXPECT_EQ(Country("IS").body, "During;Null;30\nBefore;Null;20");
  service.Stop();
  ASSERT_EQ(sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(holder);

  StartService();
  // These scores can only come from the log, as the table was locked from before the posts until
  // after the stop.
  EXPECT_EQ(Country("IS").body, "During;Null;30\nBefore;Null;20");
  service.Stop();
  sqlite3* db = OpenRaw();
  // 30 for w2 and 20 for w1, whose earlier 10 was replaced, not added.
  EXPECT_EQ(QueryInt(db, "SELECT SUM(score) FROM players WHERE country = 'IS';"), 50);
  sqlite3_close(db);
}

TEST_F(StoreLifecycle, StopUnderLoadKeepsEveryAnsweredPost) {
  config.logRequests = false;
  StartService();
  constexpr int kThreads = 8;
  std::vector<std::vector<std::string>> done(kThreads);
  std::atomic<bool> stopped{false};
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      // 2000 is only a cap; the flag normally ends the loop. It is set after Stop returns, so the
      // threads keep posting right through the shutdown.
      for (int i = 0; i < 2000 && !stopped; ++i) {
        std::string id = Numbered(Numbered("t", t) + "-", i);
        // Only answered posts are noted. One that got an error may or may not be kept, and the
        // test makes no claim about it.
        if (PostScore(id, "P", i).body == "Done") done[t].push_back(id);
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  service.Stop();
  stopped = true;
  // The lists in done may be read only once their threads have ended.
  for (auto& p : posters) p.join();
  EXPECT_FALSE(service.Running());

  sqlite3* db = OpenRaw();
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM players WHERE id_user = ?1;", -1, &st,
                               nullptr),
            SQLITE_OK);
  std::size_t answered = 0;
  for (const auto& ids : done) {
    for (const std::string& id : ids) {
      ++answered;
      // A statement that has been stepped must be reset before it takes a new value.
      sqlite3_reset(st);
      sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
      EXPECT_EQ(sqlite3_column_int(st, 0), 1) << id << " was answered Done but not kept";
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  // Without a single answered post the loop above would pass and prove nothing.
  EXPECT_GT(answered, 0u);
  // The file opens again as it was left.
  StartService();
  EXPECT_NE(World("1").body, "null");
}

}  // namespace
}  // namespace velmora::test
