/*
 * Keeps player scores and daily goals in PostgreSQL, and the players' rankings in memory. Posts go
 * into a queue; one writer thread commits them in batches, installs the resulting rows in the
 * rankings and then answers the callers. A second thread waits for change notices and reads the
 * rows whose seq lies beyond lastSeq_, which is how other nodes' writes arrive. installMutex_
 * keeps those two installs apart, queueMutex_ guards the queue and the done flags, and poolMutex_
 * guards the idle connections.
 */
#include "server/score/PgScoreStore.h"

#include <poll.h>

#include <chrono>
#include <string_view>
#include <unordered_map>

#include "server/common/MetricsText.h"
#include "server/common/PgConnection.h"
#include "server/score/PgMigrations.h"

namespace velmora {

namespace {

// Every node's writer holds it for its transaction (see the header).
constexpr const char* kWriteLock = "SELECT pg_advisory_xact_lock(7415002)";
constexpr const char* kChannel = "velmora_players";
constexpr std::size_t kMaxBatch = 512;
constexpr int kCatchUpRows = 20000;

// RowFrom reads fields by number, so this order, the RETURNING list of kUpsert and the indexes 0
// to 13 there must change together.
constexpr const char* kColumns =
    "id, id_user, name, avatar, country, score, reached_at, created_at, updated_at, wins, loses,"
    " fails, wins_at, seq";

// The new rows are worked out from the rows as they stand in the database,
// not from this node's memory: another node may have changed them since. A
// post that changes nothing updates nothing and returns no row. One
// statement writes a whole batch, its posts passed as arrays; a player may
// appear once in it (the writer splits batches where one repeats).
constexpr const char* kUpsert =
    "INSERT INTO players AS p (id_user, name, avatar, country, score, reached_at, created_at,"
    " updated_at, wins, loses, fails, wins_at, seq)"
    " SELECT u.id_user, u.name, u.avatar, u.country, u.score, $9::bigint, $9::bigint, $9::bigint,"
    " LEAST(u.win, 2147483647), LEAST(u.lose, 2147483647), LEAST(u.fail, 2147483647),"
    " CASE WHEN u.win > 0 THEN $9::bigint ELSE 0 END, nextval('players_seq')"
    " FROM unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::bigint[], $6::bigint[],"
    " $7::bigint[], $8::bigint[]) AS u(id_user, name, avatar, country, score, win, lose, fail)"
    " ON CONFLICT (id_user) DO UPDATE SET"
    " name = EXCLUDED.name, avatar = EXCLUDED.avatar, country = EXCLUDED.country,"
    " score = GREATEST(p.score, EXCLUDED.score),"
    " reached_at = CASE WHEN EXCLUDED.score > p.score THEN EXCLUDED.updated_at ELSE p.reached_at END,"
    " updated_at = EXCLUDED.updated_at,"
    " wins = LEAST(p.wins + EXCLUDED.wins, 2147483647),"
    " loses = LEAST(p.loses + EXCLUDED.loses, 2147483647),"
    " fails = LEAST(p.fails + EXCLUDED.fails, 2147483647),"
    " wins_at = CASE WHEN EXCLUDED.wins > 0 THEN EXCLUDED.updated_at ELSE p.wins_at END,"
    " seq = EXCLUDED.seq"
    " WHERE EXCLUDED.score > p.score OR EXCLUDED.wins + EXCLUDED.loses + EXCLUDED.fails > 0"
    " OR p.name <> EXCLUDED.name OR p.avatar <> EXCLUDED.avatar OR p.country <> EXCLUDED.country"
    " RETURNING p.id, p.id_user, p.name, p.avatar, p.country, p.score, p.reached_at,"
    " p.created_at, p.updated_at, p.wins, p.loses, p.fails, p.wins_at, p.seq";

// A text[] parameter: every element quoted, quotes and backslashes escaped. It
// is still a bound value, read by the array parser, never by the SQL one.
void AppendArrayText(std::string& out, const std::string& item) {
  // The caller starts each array as "{", so a length of 1 marks the first element, which takes no
  // comma. Items a and b"c give {"a","b\"c" and the caller adds the closing brace. Quoting also
  // keeps an empty text or the word NULL as plain text.
  out += out.size() == 1 ? "\"" : ",\"";
  for (char c : item) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

std::int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

PlayerRow RowFrom(const std::vector<std::string>& f, std::int64_t& seq) {
  PlayerRow r;
  r.id = std::stoll(f[0]);
  r.idUser = f[1];
  r.name = f[2];
  r.avatar = f[3];
  r.country = f[4];
  r.score = std::stoll(f[5]);
  r.reachedAt = std::stoll(f[6]);
  r.createdAt = std::stoll(f[7]);
  r.updatedAt = std::stoll(f[8]);
  r.wins = std::stoll(f[9]);
  r.loses = std::stoll(f[10]);
  r.fails = std::stoll(f[11]);
  r.winsAt = std::stoll(f[12]);
  seq = std::stoll(f[13]);
  return r;
}

// PostgreSQL's % keeps the sign of the left side and OFFSET refuses negative values, so days
// before 1970 use offset 0.
std::int64_t DayOffset(std::int64_t day) { return day < 0 ? 0 : day; }

}  // namespace

// A waiting request's job lives on its stack; an asynchronous one's is made
// here with its own copy of the post, answered and deleted by the writer.
struct PgScoreStore::Job {
  const ScorePost* post = nullptr;
  bool done = false;
  bool ok = false;
  std::string error;
  ScorePost ownPost;
  // Set only for asynchronous jobs. WriterLoop tells the two kinds apart by it, so PostScoreAsync
  // needs a callable done.
  ScoreStore::PostDone then;
};

// The schema must stand before the players are read, and the threads start last, so an early
// return only destroys a store without threads, which the joinable tests in the destructor allow
// for.
std::unique_ptr<PgScoreStore> PgScoreStore::Open(const std::string& conninfo,
                                                 const GoalTables& defaults,
                                                 std::string& error) {
  std::unique_ptr<PgScoreStore> store(new PgScoreStore());
  store->conninfo_ = conninfo;
  store->writer_ = PgConnection::Connect(conninfo, error);
  if (!store->writer_) {
    error = "cannot connect to the database: " + error;
    return nullptr;
  }
  if (!PgMigrations::Apply(*store->writer_, defaults, error)) return nullptr;
  // Listening starts before the players are read, so that no change made
  // in between goes unnoticed.
  std::unique_ptr<PgConnection> listener = PgConnection::Connect(conninfo, error);
  if (!listener || !listener->Exec(std::string("LISTEN ") + kChannel, error)) {
    error = "cannot listen for changes: " + error;
    return nullptr;
  }
  if (!store->LoadPlayers(error)) return nullptr;
  store->writerThread_ = std::thread([s = store.get()] { s->WriterLoop(); });
  store->listenThread_ = std::thread(
      [s = store.get(), l = listener.release()] { s->ListenLoop(std::unique_ptr<PgConnection>(l)); });
  return store;
}

PgScoreStore::~PgScoreStore() {
  {
    // Set under the mutex so that the writer cannot miss it between testing its condition and
    // going to sleep. Posts already queued are still written before the join returns; new ones are
    // refused.
    std::lock_guard<std::mutex> lock(queueMutex_);
    stopping_ = true;
  }
  queueCv_.notify_all();
  if (writerThread_.joinable()) writerThread_.join();
  listenStopping_ = true;
  if (listenThread_.joinable()) listenThread_.join();
}

bool PgScoreStore::LoadPlayers(std::string& error) {
  std::lock_guard<std::mutex> lock(installMutex_);
  return CatchUp(error);
}

// Caller holds installMutex_. Reads in slices so that a large table is not
// held in one result.
bool PgScoreStore::CatchUp(std::string& error) {
  // A failed read returns without giving the connection back, so it is closed. lastSeq_ has by
  // then moved past the slices already installed, and the next call goes on from there.
  std::unique_ptr<PgConnection> db = AcquireReader(error);
  if (!db) return false;
  for (;;) {
    PgRows rows;
    if (!db->Prepared("catch_up",
                      std::string("SELECT ") + kColumns +
                          " FROM players WHERE seq > $1 ORDER BY seq LIMIT $2",
                      {std::to_string(lastSeq_), std::to_string(kCatchUpRows)}, &rows, error)) {
      return false;
    }
    std::vector<PlayerRow> players;
    players.reserve(rows.rows.size());
    for (const auto& f : rows.rows) {
      std::int64_t seq = 0;
      players.push_back(RowFrom(f, seq));
      lastSeq_ = std::max(lastSeq_, seq);
    }
    rankings_.Install(players);
    caughtUpRows_ += players.size();
    // A short slice is the last: 45000 new rows come as 20000, 20000 and 5000. Exactly 20000 rows
    // cost one more, empty query.
    if (rows.rows.size() < static_cast<std::size_t>(kCatchUpRows)) break;
  }
  ReleaseReader(std::move(db));
  return true;
}

void PgScoreStore::PostScoreAsync(const ScorePost& post, PostDone done) {
  auto job = std::make_unique<Job>();
  job->ownPost = post;
  job->post = &job->ownPost;
  job->then = std::move(done);
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (!stopping_) queue_.push_back(job.release());
  }
  // job is still set only when the queue did not take it. The callback then runs on the caller's
  // own thread, outside the mutex.
  if (job) return job->then(false, "the store is closing");
  queueCv_.notify_one();
}

bool PgScoreStore::PostScore(const ScorePost& post, std::string& error) {
  Job job;
  job.post = &post;
  std::unique_lock<std::mutex> lock(queueMutex_);
  if (stopping_) {
    error = "the store is closing";
    return false;
  }
  queue_.push_back(&job);
  queueCv_.notify_one();
  // doneCv_ wakes all waiting requests together, so each checks its own flag. The wait gives up
  // queueMutex_, which the writer needs to set that flag. Returning earlier would leave the writer
  // with a pointer into a dead stack frame.
  doneCv_.wait(lock, [&job] { return job.done; });
  if (!job.ok) error = job.error;
  return job.ok;
}

void PgScoreStore::WriterLoop() {
  for (;;) {
    std::vector<Job*> batch;
    {
      std::unique_lock<std::mutex> lock(queueMutex_);
      queueCv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and everything written
      // Whatever is waiting shares a transaction, up to the limit: 1300 queued posts make batches
      // of 512, 512 and 276.
      while (!queue_.empty() && batch.size() < kMaxBatch) {
        batch.push_back(queue_.front());
        queue_.pop_front();
      }
    }
    WriteBatch(batch);
    std::vector<Job*> answered;
    {
      std::lock_guard<std::mutex> lock(queueMutex_);
      for (Job* job : batch) {
        // Once done is set and the mutex released, a waiting job's stack frame may be gone, so the
        // asynchronous jobs are set aside here and only those are touched afterwards. Their
        // callbacks run without the mutex, so one may post again without a deadlock.
        if (job->then) {
          answered.push_back(job);
        } else {
          job->done = true;  // the waiting request may go at once
        }
      }
    }
    doneCv_.notify_all();
    for (Job* job : answered) {
      job->then(job->ok, job->error);
      delete job;
    }
  }
}

// One transaction for the whole batch; when it fails, each post is tried in
// a transaction of its own, so that one post the database refuses cannot
// refuse the others.
void PgScoreStore::WriteBatch(const std::vector<Job*>& batch) {
  std::vector<PlayerRow> rows;
  std::string error;
  if (WriteJobs(batch, rows, error)) {
    for (Job* job : batch) job->ok = true;
    return;
  }
  if (batch.size() == 1) {
    batch[0]->error = "database: " + error;
    return;
  }
  for (Job* job : batch) {
    std::vector<PlayerRow> one;
    std::string jobError;
    job->ok = WriteJobs({job}, one, jobError);
    if (!job->ok) job->error = "database: " + jobError;
  }
}

bool PgScoreStore::WriteJobs(const std::vector<Job*>& jobs, std::vector<PlayerRow>& rows,
                             std::string& error) {
  if (!writer_->Ok()) {
    // The connection broke (a restart of the database): try a new one.
    std::unique_ptr<PgConnection> fresh = PgConnection::Connect(conninfo_, error);
    // writer_ is replaced only by a working connection, so it does not become null and the next
    // batch can try again.
    if (!fresh) return false;
    writer_ = std::move(fresh);
  }
  std::string ignored;
  // The lock makes seq values commit in order across nodes, and must be held before nextval runs.
  // Otherwise one node could draw 11, another draw and commit 12, and a reader that moved lastSeq_
  // to 12 would never fetch 11. It ends with the transaction.
  if (!writer_->Exec("BEGIN", error) || !writer_->Exec(kWriteLock, error)) {
    writer_->Exec("ROLLBACK", ignored);
    return false;
  }
  const std::string now = std::to_string(NowMicros());
  // Rounds in which each player appears once: a player's second post of the
  // batch goes in the second round, and so on.
  std::vector<std::vector<const ScorePost*>> rounds;
  std::unordered_map<std::string_view, std::size_t> seen;
  for (Job* job : jobs) {
    // The old count is the round: posts for A, B, A give rounds {A, B} and {A}. PostgreSQL refuses
    // an ON CONFLICT update that meets the same row twice in one statement. The map's keys view
    // text in the posts, which outlive it.
    std::size_t round = seen[job->post->idUser]++;
    if (round == rounds.size()) rounds.emplace_back();
    rounds[round].push_back(job->post);
  }
  for (const auto& round : rounds) {
    std::string ids = "{", names = "{", avatars = "{", countries = "{";
    std::string scores = "{", wins = "{", loses = "{", fails = "{";
    for (const ScorePost* p : round) {
      AppendArrayText(ids, p->idUser);
      AppendArrayText(names, p->name);
      AppendArrayText(avatars, p->avatar);
      AppendArrayText(countries, p->country);
      const char* sep = scores.size() == 1 ? "" : ",";
      scores += sep + std::to_string(p->score);
      wins += sep + std::to_string(p->win);
      loses += sep + std::to_string(p->lose);
      fails += sep + std::to_string(p->fail);
    }
    PgRows out;
    // The eight arrays have equal length, one element per post, so unnest lines them up as rows;
    // the ninth value is the time shared by the whole transaction.
    if (!writer_->Prepared("upsert", kUpsert,
                           {ids + "}", names + "}", avatars + "}", countries + "}", scores + "}",
                            wins + "}", loses + "}", fails + "}", now},
                           &out, error)) {
      writer_->Exec("ROLLBACK", ignored);
      rows.clear();
      return false;
    }
    // Only posts that changed something come back. Their seq must not move lastSeq_, since rows of
    // other nodes with lower numbers may still be unread.
    for (const auto& f : out.rows) {
      std::int64_t seq = 0;
      rows.push_back(RowFrom(f, seq));
    }
  }
  // PostgreSQL delivers the notice at commit, so a listener that reacts finds the rows visible.
  // This node's own listener gets it too. A batch that changed nothing wakes no one.
  if (!rows.empty() && !writer_->Exec(std::string("NOTIFY ") + kChannel, error)) {
    writer_->Exec("ROLLBACK", ignored);
    rows.clear();
    return false;
  }
  // The lock keeps a catch-up from reading this commit's rows before they are
  // installed here; it installs them again afterwards, which changes nothing.
  std::lock_guard<std::mutex> lock(installMutex_);
  if (!writer_->Exec("COMMIT", error)) {
    rows.clear();
    return false;
  }
  rankings_.Install(rows);
  ++batches_;
  writes_ += jobs.size();
  return true;
}

void PgScoreStore::ListenLoop(std::unique_ptr<PgConnection> listener) {
  auto lastLook = std::chrono::steady_clock::now();
  while (!listenStopping_) {
    std::string error;
    if (!listener || !listener->Ok()) {
      // A new connection must repeat LISTEN. Notices sent in the meantime are lost, and the timed
      // look below makes up for them.
      listener = PgConnection::Connect(conninfo_, error);
      if (!listener || !listener->Exec(std::string("LISTEN ") + kChannel, error)) {
        listener.reset();
        ++listenFailures_;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        continue;
      }
    }
    pollfd p{listener->Socket(), POLLIN, 0};
    ::poll(&p, 1, 200);
    std::vector<std::string> payloads;
    if (!listener->TakeNotifications(payloads, error)) {
      listener.reset();
      continue;
    }
    const std::size_t count = payloads.size();
    notifications_ += count;
    auto now = std::chrono::steady_clock::now();
    // Without a notice the table is still read about once a second, so a lost notice delays a
    // change instead of hiding it. A failed read is retried by the same clock, from the last row
    // read.
    if (count == 0 && now - lastLook < std::chrono::seconds(1)) continue;
    lastLook = now;
    std::lock_guard<std::mutex> lock(installMutex_);
    if (!CatchUp(error)) ++listenFailures_;
  }
}

std::unique_ptr<PgConnection> PgScoreStore::AcquireReader(std::string& error) {
  {
    std::lock_guard<std::mutex> lock(poolMutex_);
    while (!idle_.empty()) {
      std::unique_ptr<PgConnection> db = std::move(idle_.back());
      idle_.pop_back();
      if (db->Ok()) return db;
    }
  }
  // Connecting happens outside poolMutex_, so a slow connect holds up no other user of the pool.
  // There is no limit: overlapping callers who find nothing idle each open a connection.
  std::unique_ptr<PgConnection> db = PgConnection::Connect(conninfo_, error);
  if (!db) error = "cannot connect to the database: " + error;
  return db;
}

void PgScoreStore::ReleaseReader(std::unique_ptr<PgConnection> reader) {
  std::lock_guard<std::mutex> lock(poolMutex_);
  idle_.push_back(std::move(reader));
}

// Count and row in one statement, so both come from one snapshot even while
// an operator replaces the tables.
bool PgScoreStore::GoalRowForDay(const char* statement, const std::string& select,
                                 const char* table, std::int64_t day,
                                 std::vector<std::string>& row, bool& found, std::string& error) {
  std::unique_ptr<PgConnection> db = AcquireReader(error);
  if (!db) return false;
  PgRows rows;
  // select and table become part of the SQL text, so they must be fixed strings; only the day is a
  // bound value. With 7 rows, day 20000 gives 20000 % 7 = 1, the second row by position. GREATEST
  // keeps an empty table from dividing by zero.
  const std::string sql = "SELECT " + select + " FROM " + table +
                          " ORDER BY position LIMIT 1"
                          " OFFSET ($1::bigint % GREATEST(1, (SELECT COUNT(*) FROM " +
                          table + ")))";
  if (!db->Prepared(statement, sql, {std::to_string(DayOffset(day))}, &rows, error)) {
    return false;
  }
  ReleaseReader(std::move(db));
  // An empty table is not an error: the call succeeds with found false, and the callers leave goal
  // untouched.
  found = !rows.rows.empty();
  if (found) row = rows.rows[0];
  return true;
}

bool PgScoreStore::MissionForDay(std::int64_t day, MissionGoal& goal, bool& found,
                                 std::string& error) {
  std::vector<std::string> f;
  if (!GoalRowForDay("mission", "goal_id, kind, required, reward_kind, reward_amount", "missions",
                     day, f, found, error)) {
    return false;
  }
  if (found) {
    goal.id = f[0];
    goal.kind = std::stoi(f[1]);
    goal.required = std::stoi(f[2]);
    goal.rewardKind = std::stoi(f[3]);
    goal.rewardAmount = std::stoi(f[4]);
  }
  return true;
}

bool PgScoreStore::ChallengeForDay(std::int64_t day, ChallengeGoal& goal, bool& found,
                                   std::string& error) {
  std::vector<std::string> f;
  if (!GoalRowForDay("challenge", "goal_id, word, reward_kind, reward_min, reward_max",
                     "challenges", day, f, found, error)) {
    return false;
  }
  if (found) {
    goal.id = f[0];
    goal.word = f[1];
    goal.rewardKind = std::stoi(f[2]);
    goal.rewardMin = std::stoi(f[3]);
    goal.rewardMax = std::stoi(f[4]);
  }
  return true;
}

namespace {

// The deletes come first because WriteGoals numbers from 1 again. Other connections see the old
// tables until COMMIT, and a failure rolls back to them. The rollback reports into ignored, so
// error keeps the first cause.
bool ReplaceGoalsOn(PgConnection& db, const GoalTables& goals, std::string& error) {
  std::string ignored;
  if (db.Exec("BEGIN; DELETE FROM missions; DELETE FROM challenges;", error) &&
      PgMigrations::WriteGoals(db, goals, error) && db.Exec("COMMIT", error)) {
    return true;
  }
  db.Exec("ROLLBACK", ignored);
  return false;
}

}  // namespace

bool PgScoreStore::ReplaceGoals(const GoalTables& goals, std::string& error) {
  std::unique_ptr<PgConnection> db = AcquireReader(error);
  if (!db) return false;
  bool ok = ReplaceGoalsOn(*db, goals, error);
  ReleaseReader(std::move(db));
  return ok;
}

bool PgScoreStore::ReplaceGoalsAt(const std::string& conninfo, const GoalTables& goals,
                                  std::string& error) {
  std::unique_ptr<PgConnection> db = PgConnection::Connect(conninfo, error);
  if (!db) {
    error = "cannot connect to the database: " + error;
    return false;
  }
  // Needs no running store. The schema is brought up to date first, so a new database gets the
  // default goals and then has them replaced.
  return PgMigrations::Apply(*db, GoalTables::Default(), error) &&
         ReplaceGoalsOn(*db, goals, error);
}

bool PgScoreStore::Ping(std::string& error) {
  std::unique_ptr<PgConnection> db = AcquireReader(error);
  if (!db) return false;
  if (!db->Query("SELECT 1", {}, nullptr, error)) return false;
  ReleaseReader(std::move(db));
  return true;
}

// The counters are loaded one by one while both threads go on, so the figures in one text may come
// from slightly different moments.
std::string PgScoreStore::MetricsText() const {
  std::string out;
  AppendCounter(out, "velmora_store_write_batches_total", "Transactions of the writer.", batches_.load());
  AppendCounter(out, "velmora_store_writes_total", "Writes committed or refused by the store.",
                writes_.load());
  AppendCounter(out, "velmora_store_notifications_total",
                "Change notifications from other writers.", notifications_.load());
  AppendCounter(out, "velmora_store_caught_up_rows_total", "Rows read back into the rankings.",
                caughtUpRows_.load());
  AppendCounter(out, "velmora_store_listen_failures_total", "Failed change reads, retried.",
                listenFailures_.load());
  return out;
}

}  // namespace velmora
