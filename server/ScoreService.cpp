/*
 * Serves the game's form posts over HTTP. A form handler checks the address limit, the fields and
 * the table name before it goes to the SQLite store, and answers in plain text. Start builds an
 * Impl that owns the store, the limiters, the HTTP server and the listener thread, and puts it in
 * impl_ only once requests are accepted. Handlers run on the pool's worker threads and share that
 * Impl, so whatever they change must stand several threads at once. The logger then feeds the
 * metrics and the request log from the finished response.
 */
#include "server/ScoreService.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "server/GoalTables.h"
#include "server/RateLimiter.h"
#include "server/RequestLog.h"
#include "server/ScoreForm.h"
#include "server/ServiceMetrics.h"
#include "server/SqliteScoreStore.h"

namespace velmora {

namespace {

constexpr const char* kTableScores = "useVelmora";
constexpr const char* kTableMissions = "MissionsPellor";
constexpr const char* kTableChallenge = "ChallengePellor";
constexpr std::int64_t kMaxScore = 2147483647;
// Races since the last successful post; far more than a player can race
// between two posts, small enough that the totals cannot overflow.
constexpr std::int64_t kMaxRacesPerPost = 10000;
// Used when a ranking request names no limit; a given limit is checked and cut in GetRanking
// instead.
constexpr int kDefaultLimit = 30;
constexpr std::size_t kMaxBody = 8 * 1024;
// Fail writes the reason here and Log reads it back, so the log has it even when the body must
// stay empty.
constexpr const char* kErrorHeader = "X-Velmora-Error";

// How a refusal is told. The game reads any post reply but "Done", and any
// mission or challenge reply without its 5 or 6 fields, as a failure, so those
// carry "Error: ..." as text. A ranking reply is only "no data" when it is
// empty ("null" too): any other text would be drawn as a player row, so a
// refused ranking request gets an empty body and the reason in a header.
enum class ReplyKind { text, ranking };

bool ParseListen(const std::string& listen, std::string& host, int& port, std::string& error) {
  // The last colon splits host from port, so the colons inside an IPv6 address stay with the host:
  // "[::1]:8080" gives "::1" and 8080.
  std::size_t colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == listen.size()) {
    error = "listen address must be HOST:PORT, got \"" + listen + "\"";
    return false;
  }
  host = listen.substr(0, colon);
  // Brackets only belong to the written form; binding takes the bare address, and BaseAddress puts
  // them back.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  std::int64_t p = 0;
  // The range check is what makes the cast to int below lossless. Port 0 passes, as Start reads it
  // as "pick a free port".
  if (ScoreForm::ParseWhole(listen.substr(colon + 1), 0, 65535, p) != ScoreForm::Whole::ok) {
    error = "listen port must be 0 to 65535, got \"" + listen.substr(colon + 1) + "\"";
    return false;
  }
  port = static_cast<int>(p);
  return true;
}

// Takes the path from "sqlite:PATH" and makes its directory, so "sqlite:data/scores.db" gives
// "data/scores.db" and creates "data". The prefix must match in exact case.
bool SqlitePath(const std::string& db, std::string& path, std::string& error) {
  const std::string prefix = "sqlite:";
  if (db.compare(0, prefix.size(), prefix) != 0 || db.size() == prefix.size()) {
    error = "database must be sqlite:PATH, got \"" + db + "\"";
    return false;
  }
  path = db.substr(prefix.size());
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent, and then there is no directory to make.
  if (!parent.empty()) {
    std::error_code ec;
    // The error_code overload reports failure without throwing, and a directory that already
    // exists is no error.
    std::filesystem::create_directories(parent, ec);
    if (ec) {
      error = "cannot make " + parent.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

// Wall-clock time for stamping log lines. Durations use the steady clock, which does not jump when
// the system time is set.
long long UnixMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Set when routing starts, read by the logger on the same worker thread.
thread_local std::chrono::steady_clock::time_point tRequestStart;
// Says whether tRequestStart belongs to the request being logged. Log clears it, so a response
// that never reached routing counts as 0 seconds and not as the time since this thread's previous
// request.
thread_local bool tRequestTimed = false;

}  // namespace

// All that a running service owns. The handlers set up in Routes capture this, so the object must
// stay at one address; Start moves only the unique_ptr that holds it.
struct ScoreService::Impl {
  // Start's own copy. Nothing changes it once requests are served, so the workers read it without
  // a lock.
  ScoreServiceConfig config;
  std::unique_ptr<SqliteScoreStore> store;
  std::unique_ptr<httplib::Server> server;
  // Keyed by the peer address of the connection, while deviceLimit is keyed by the posted idUser.
  std::unique_ptr<RateLimiter> addressLimit;
  std::unique_ptr<RateLimiter> deviceLimit;
  ServiceMetrics metrics;
  std::thread listener;
  std::string host;
  // Holds the configured port until Start binds, then the real one, which differs when 0 was asked
  // for.
  int port = 0;
  // Keeps lines from several workers whole on stderr; it does not cover logSink.
  std::mutex logMutex;

  using Fields = std::map<std::string, std::string>;

  void Fail(httplib::Response& res, ReplyKind kind, int status, std::string error) {
    // Reasons may quote a client's field name; keep it to one plain line.
    for (char& c : error) {
      // A CR or LF would end the header value. The cast matters where char is signed: bytes from
      // 0x80 up would compare as negative and be blanked, which would spoil UTF-8 text.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ';') c = ' ';
    }
    res.status = status;
    res.set_header(kErrorHeader, error);
    res.set_content(kind == ReplyKind::text ? "Error: " + error : std::string(),
                    "text/plain; charset=utf-8");
  }

  void Reply(httplib::Response& res, const std::string& body) {
    res.status = 200;
    res.set_content(body, "text/plain; charset=utf-8");
  }

  // A field given twice is refused: which one counts would be a guess.
  bool ReadFields(const httplib::Request& req, Fields& fields, std::string& error) {
    // The library puts query string and form body fields into the same params, so a field given
    // once in each also counts as given twice.
    for (const auto& [key, value] : req.params) {
      if (!fields.emplace(key, value).second) {
        // The name comes from the client, so only its first 32 bytes go into the header and the
        // log line.
        error = "field " + key.substr(0, 32) + " is given more than once";
        return false;
      }
    }
    return true;
  }

  // Like CheckTable, this fills in the refusal itself when it returns false, so the caller must
  // simply return. It runs before the fields are copied, and a request refused later for bad
  // fields has still used an address token.
  bool CheckAddress(const httplib::Request& req, httplib::Response& res, ReplyKind kind) {
    if (addressLimit->Allow(req.remote_addr)) return true;
    metrics.RateLimited(false);
    Fail(res, kind, 429, "too many requests");
    return false;
  }

  bool CheckTable(const Fields& f, const char* expected, httplib::Response& res,
                  ReplyKind kind) {
    auto it = f.find("table");
    if (it == f.end()) {
      Fail(res, kind, 400, "table is missing");
      return false;
    }
    if (it->second != expected) {
      Fail(res, kind, 400, "unknown table");
      return false;
    }
    return true;
  }

  // Optional whole-number field; missing gives `fallback`.
  bool ReadWhole(const Fields& f, const char* key, std::int64_t lo, std::int64_t hi,
                 std::int64_t fallback, std::int64_t& out, std::string& error) {
    auto it = f.find(key);
    if (it == f.end()) {
      out = fallback;
      return true;
    }
    // A field that is present but empty is parsed here and does not get the fallback, which is for
    // missing fields only.
    switch (ScoreForm::ParseWhole(it->second, lo, hi, out)) {
      case ScoreForm::Whole::ok:
        return true;
      case ScoreForm::Whole::notWhole:
        error = std::string(key) + " is not a whole number";
        return false;
      case ScoreForm::Whole::outOfRange:
        error = std::string(key) + " is out of range (" + std::to_string(lo) + " to " +
                std::to_string(hi) + ")";
        return false;
    }
    return false;
  }

  // The fallback stands in for a missing field only; an empty one comes back empty and is left to
  // the ScoreForm checks.
  std::string Value(const Fields& f, const char* key, const char* fallback) {
    auto it = f.find(key);
    return it == f.end() ? std::string(fallback) : it->second;
  }

  // Checks run from cheap to costly: address limit, fields, table, texts, numbers, device limit,
  // then the store. The first failure has its reply filled in and ends the request, so the store
  // sees only fully checked posts.
  void PostScore(const httplib::Request& req, httplib::Response& res) {
    const ReplyKind kind = ReplyKind::text;
    if (!CheckAddress(req, res, kind)) return;
    Fields f;
    std::string error;
    if (!ReadFields(req, f, error)) return Fail(res, kind, 400, error);
    if (!CheckTable(f, kTableScores, res, kind)) return;

    ScorePost post;
    post.idUser = Value(f, "idUser", "");
    // The chain stops at the first failing check, so error holds that check's reason and no later
    // one overwrites it.
    if (!ScoreForm::CheckIdUser(post.idUser, error) ||
        !ScoreForm::CleanName(Value(f, "name", "Null"), post.name, error) ||
        !ScoreForm::CleanAvatar(Value(f, "avatar", "Null"), post.avatar, error) ||
        !ScoreForm::CleanCountry(Value(f, "country", "Null"), post.country, error)) {
      return Fail(res, kind, 400, error);
    }
    // Asked for separately because ReadWhole would turn a missing score into 0 and the post would
    // pass.
    if (f.find("score") == f.end()) return Fail(res, kind, 400, "score is missing");
    // Missing win, lose or fail counts mean no races to add, so 0 is the right fallback for them.
    if (!ReadWhole(f, "score", 0, kMaxScore, 0, post.score, error) ||
        !ReadWhole(f, "win", 0, kMaxRacesPerPost, 0, post.win, error) ||
        !ReadWhole(f, "lose", 0, kMaxRacesPerPost, 0, post.lose, error) ||
        !ReadWhole(f, "fail", 0, kMaxRacesPerPost, 0, post.fail, error)) {
      return Fail(res, kind, 400, error);
    }
    // Comes after the field checks so that a malformed post uses no device token and the limiter
    // is only keyed by ids that passed CheckIdUser. A store failure after this point does not give
    // the token back.
    if (!deviceLimit->Allow(post.idUser)) {
      metrics.RateLimited(true);
      return Fail(res, kind, 429, "too many posts from this device");
    }
    if (!store->PostScore(post, error)) return Fail(res, kind, 500, error);
    Reply(res, "Done");
  }

  enum class Ranking { world, country, multiplayer };

  void GetRanking(Ranking which, const httplib::Request& req, httplib::Response& res) {
    const ReplyKind kind = ReplyKind::ranking;
    if (!CheckAddress(req, res, kind)) return;
    Fields f;
    std::string error;
    if (!ReadFields(req, f, error)) return Fail(res, kind, 400, error);
    if (!CheckTable(f, kTableScores, res, kind)) return;
    std::int64_t limit = 0;
    // The full 64-bit range is let through so that a large limit is cut below and not refused.
    // With maxLimit 100, a limit of 5000 becomes 100, while 0 or -3 is refused.
    if (!ReadWhole(f, "limit", std::numeric_limits<std::int64_t>::min(),
                   std::numeric_limits<std::int64_t>::max(), kDefaultLimit, limit, error)) {
      return Fail(res, kind, 400, error);
    }
    if (limit < 1) return Fail(res, kind, 400, "limit must be at least 1");
    // maxLimit is an int, so after this cut the casts to int in the store calls lose nothing.
    limit = std::min<std::int64_t>(limit, config.maxLimit);

    std::vector<RankingRow> rows;
    bool ok = false;
    if (which == Ranking::country) {
      std::string country;
      // Only the country ranking looks at this field; the other two ignore it, even when it is
      // malformed.
      if (!ScoreForm::CleanCountry(Value(f, "country", "Null"), country, error)) {
        return Fail(res, kind, 400, error);
      }
      ok = store->TopCountry(country, static_cast<int>(limit), rows, error);
    } else if (which == Ranking::world) {
      ok = store->TopWorld(static_cast<int>(limit), rows, error);
    } else {
      ok = store->TopMultiplayer(static_cast<int>(limit), rows, error);
    }
    if (!ok) return Fail(res, kind, 500, error);
    // No players yet is a success: status 200 with "null", unlike a refusal, which has an empty
    // body and the reason in the header.
    if (rows.empty()) return Reply(res, "null");
    std::string body;
    // A rough size per row that saves regrowing the string; longer rows still fit, since it grows
    // as needed.
    body.reserve(rows.size() * 48);
    for (const RankingRow& r : rows) {
      // The line break goes between rows, never after the last. Two rows give name;avatar;value, a
      // break, then name;avatar;value, so no empty row follows.
      if (!body.empty()) body += '\n';
      body += ScoreForm::ReplyName(r.name);
      body += ';';
      body += ScoreForm::ReplyAvatar(r.avatar);
      body += ';';
      body += std::to_string(r.value);
    }
    Reply(res, body);
  }

  std::int64_t Today() {
    std::int64_t now = config.clock
                           ? config.clock()
                           : std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // Integer division cuts toward zero, which would put times just before 1970 into day 0. The
    // shift rounds down instead: -1 gives (-1 - 86399) / 86400 = -1, and -86401 gives -2. A time
    // of 172800 is day 2.
    return now >= 0 ? now / 86400 : (now - 86399) / 86400;
  }

  void GetGoal(bool mission, const httplib::Request& req, httplib::Response& res) {
    const ReplyKind kind = ReplyKind::text;
    if (!CheckAddress(req, res, kind)) return;
    Fields f;
    std::string error;
    if (!ReadFields(req, f, error)) return Fail(res, kind, 400, error);
    if (!CheckTable(f, mission ? kTableMissions : kTableChallenge, res, kind)) return;
    // Read once, so the goal looked up and the day written into the reply agree even when midnight
    // passes in between.
    std::int64_t day = Today();
    bool found = false;
    std::string body;
    if (mission) {
      MissionGoal goal;
      if (!store->MissionForDay(day, goal, found, error)) return Fail(res, kind, 500, error);
      if (found) body = GoalTables::MissionReply(goal, day);
    } else {
      ChallengeGoal goal;
      if (!store->ChallengeForDay(day, goal, found, error)) return Fail(res, kind, 500, error);
      if (found) body = GoalTables::ChallengeReply(goal, day);
    }
    // An empty goal table is no error: the reply is "null" with status 200.
    Reply(res, found ? body : "null");
  }

  void Log(const httplib::Request& req, const httplib::Response& res) {
    Endpoint endpoint = ServiceMetrics::FromPath(req.path);
    double seconds = 0;
    if (tRequestTimed) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tRequestStart)
                    .count();
      tRequestTimed = false;
    }
    // Comes before the logRequests test, so the metrics count requests even when logging is off.
    metrics.Record(endpoint, res.status, seconds);
    if (!config.logRequests) return;
    RequestLogEntry entry;
    entry.method = req.method;
    entry.path = req.path;
    entry.status = res.status;
    entry.millis = seconds * 1000.0;
    entry.address = req.remote_addr;
    entry.bytes = res.body.size();
    // Empty when the header was not set, as for a reply that did not go through Fail.
    std::string error = res.get_header_value(kErrorHeader);
    entry.error = error;
    std::string line = RequestLog::Line(entry, UnixMillis());
    // The sink is called without logMutex, and workers may call it at the same moment, so it must
    // do its own locking.
    if (config.logSink) {
      config.logSink(line);
    } else {
      std::lock_guard<std::mutex> lock(logMutex);
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
  }

  std::string StoreMetrics() {
    // snprintf would cut longer text silently. The present text stays under 1100 bytes even with
    // 20-digit counters; check the size again when adding a metric.
    char buf[1536];
    std::snprintf(buf, sizeof buf,
                  "# HELP velmora_store_write_batches_total Transactions of the writer.\n"
                  "# TYPE velmora_store_write_batches_total counter\n"
                  "velmora_store_write_batches_total %llu\n"
                  "# HELP velmora_store_writes_total Writes committed or refused by the store.\n"
                  "# TYPE velmora_store_writes_total counter\n"
                  "velmora_store_writes_total %llu\n"
                  "# HELP velmora_store_log_switches_total Times the writer moved to the other post log file.\n"
                  "# TYPE velmora_store_log_switches_total counter\n"
                  "velmora_store_log_switches_total %llu\n"
                  "# HELP velmora_store_folds_total Copies of the post log into the players table.\n"
                  "# TYPE velmora_store_folds_total counter\n"
                  "velmora_store_folds_total %llu\n"
                  "# HELP velmora_store_fold_failures_total Copies that failed and wait for the next try.\n"
                  "# TYPE velmora_store_fold_failures_total counter\n"
                  "velmora_store_fold_failures_total %llu\n"
                  "# HELP velmora_store_unfolded_posts Posts in the log not yet in the players table.\n"
                  "# TYPE velmora_store_unfolded_posts gauge\n"
                  "velmora_store_unfolded_posts %lld\n",
                  static_cast<unsigned long long>(store->WriteBatches()),
                  static_cast<unsigned long long>(store->WriteJobs()),
                  static_cast<unsigned long long>(store->LogSwitches()),
                  static_cast<unsigned long long>(store->Folds()),
                  static_cast<unsigned long long>(store->FoldFailures()),
                  static_cast<long long>(store->UnfoldedPosts()));
    return buf;
  }

  void Routes() {
    httplib::Server& s = *server;
    // Only stamps the start time. Returning Unhandled lets the library go on to the matching
    // route; Handled would end the request here.
    s.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
      tRequestStart = std::chrono::steady_clock::now();
      tRequestTimed = true;
      return httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      Log(req, res);
    });
    s.Post(ServiceMetrics::PathOf(Endpoint::postScore),
           [this](const httplib::Request& q, httplib::Response& r) { PostScore(q, r); });
    s.Post(ServiceMetrics::PathOf(Endpoint::world),
           [this](const httplib::Request& q, httplib::Response& r) {
             GetRanking(Ranking::world, q, r);
           });
    s.Post(ServiceMetrics::PathOf(Endpoint::country),
           [this](const httplib::Request& q, httplib::Response& r) {
             GetRanking(Ranking::country, q, r);
           });
    s.Post(ServiceMetrics::PathOf(Endpoint::multiplayer),
           [this](const httplib::Request& q, httplib::Response& r) {
             GetRanking(Ranking::multiplayer, q, r);
           });
    s.Post(ServiceMetrics::PathOf(Endpoint::missions),
           [this](const httplib::Request& q, httplib::Response& r) { GetGoal(true, q, r); });
    s.Post(ServiceMetrics::PathOf(Endpoint::challenge),
           [this](const httplib::Request& q, httplib::Response& r) { GetGoal(false, q, r); });
    // The game only posts forms; a GET is told so instead of a bare 404.
    for (Endpoint e : {Endpoint::postScore, Endpoint::world, Endpoint::country,
                       Endpoint::multiplayer, Endpoint::missions, Endpoint::challenge}) {
      // Must name the same endpoints as the GetRanking routes above, so that a refused GET is also
      // told with an empty body there.
      bool ranking = e == Endpoint::world || e == Endpoint::country || e == Endpoint::multiplayer;
      // Answers without CheckAddress, so a GET uses no address token. The lambda copies ranking
      // because the loop variable is gone when a request comes.
      s.Get(ServiceMetrics::PathOf(e),
            [this, ranking](const httplib::Request&, httplib::Response& r) {
              r.set_header("Allow", "POST");
              Fail(r, ranking ? ReplyKind::ranking : ReplyKind::text, 405,
                   "use POST with a url-encoded form");
            });
    }
    s.Get(ServiceMetrics::PathOf(Endpoint::healthz),
          [this](const httplib::Request&, httplib::Response& r) {
            std::string error;
            // Asks the store itself, so a server whose database does not answer reports 503
            // although HTTP still works.
            if (store->Ping(error)) {
              Reply(r, "ok\n");
            } else {
              Fail(r, ReplyKind::text, 503, "database: " + error);
            }
          });
    s.Get(ServiceMetrics::PathOf(Endpoint::metrics),
          [this](const httplib::Request&, httplib::Response& r) {
            r.status = 200;
            r.set_content(metrics.Render(StoreMetrics()), "text/plain; version=0.0.4");
          });
  }
};

ScoreService::ScoreService() = default;

// Destroying a std::thread that is still joinable ends the program, so the listener must be joined
// first. Stop does nothing when the service is not running.
ScoreService::~ScoreService() { Stop(); }

bool ScoreService::Start(const ScoreServiceConfig& config, std::string& error) {
  if (impl_) {
    error = "the score service is already running";
    return false;
  }
  // Everything is built in a local Impl. An early return destroys it and leaves impl_ empty, so
  // Start can be called again after a failure.
  auto impl = std::make_unique<Impl>();
  impl->config = config;
  if (!ParseListen(config.listen, impl->host, impl->port, error)) return false;
  std::string path;
  if (!SqlitePath(config.db, path, error)) return false;
  impl->store = SqliteScoreStore::Open(path, GoalTables::Default(), error);
  if (!impl->store) return false;
  impl->addressLimit = std::make_unique<RateLimiter>(config.addressRate, config.addressBurst);
  impl->deviceLimit = std::make_unique<RateLimiter>(config.deviceRate, config.deviceBurst);

  impl->server = std::make_unique<httplib::Server>();
  int threads = std::max(1, config.threads);
  // The library takes ownership of the pool it gets from this callback, so nothing here deletes
  // it.
  impl->server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  // The library's default sets SO_REUSEPORT, which would let a second
  // service bind the same port and silently take half of its requests.
  socket_t listenSocket = INVALID_SOCKET;
  // The callback writes to a local of Start, so binding must happen before Start returns. When a
  // host name has several addresses, the library tries them in turn, and the last socket seen is
  // the one that bound.
  impl->server->set_socket_options([&listenSocket](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listenSocket = sock;
  });
  // Headers and body go out in separate writes; with Nagle on, every reply
  // on a kept-alive connection would wait for the client's delayed ACK.
  impl->server->set_tcp_nodelay(true);
  // The library itself answers a larger body with 413, before a handler runs.
  impl->server->set_payload_max_length(kMaxBody);
  // Clamped before the cast, as a negative value would turn into a huge count.
  impl->server->set_keep_alive_max_count(static_cast<std::size_t>(std::max(1, config.keepAliveRequests)));
  // An idle kept-alive connection holds its worker thread; after 2 seconds it is closed and the
  // worker can serve another client.
  impl->server->set_keep_alive_timeout(2);
  impl->server->set_read_timeout(5, 0);
  impl->server->set_write_timeout(5, 0);
  impl->Routes();

  // bind_to_any_port gives a negative number on failure. Both branches turn failure into port 0,
  // so one test below covers them.
  if (impl->port == 0) {
    impl->port = impl->server->bind_to_any_port(impl->host);
    if (impl->port < 0) impl->port = 0;
  } else if (!impl->server->bind_to_port(impl->host, impl->port)) {
    impl->port = 0;
  }
  if (impl->port == 0) {
    error = "cannot listen on " + config.listen;
    return false;
  }
  // The library listens with a backlog of 5; a burst of clients connecting at
  // once would see dropped SYNs and one-second retries. Listening again on
  // the bound socket raises the backlog.
  if (listenSocket != INVALID_SOCKET) ::listen(listenSocket, SOMAXCONN);
  // The thread gets the Server's own address, which stays valid when impl is moved into impl_
  // below.
  httplib::Server* server = impl->server.get();
  impl->listener = std::thread([server] { server->listen_after_bind(); });
  // Stop() before the accept loop runs would be lost, so wait for it.
  while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  impl_ = std::move(impl);
  return true;
}

// Also false when the accept loop has ended by itself. impl_ is still set then, so Start refuses
// until Stop has been called.
bool ScoreService::Running() const { return impl_ && impl_->server->is_running(); }

int ScoreService::Port() const { return impl_ ? impl_->port : 0; }

std::string ScoreService::BaseAddress() const {
  if (!impl_) return std::string();
  // A colon can only come from an IPv6 address here, and a URL needs brackets around one.
  bool v6 = impl_->host.find(':') != std::string::npos;
  std::string host = v6 ? "[" + impl_->host + "]" : impl_->host;
  if (impl_->host == "0.0.0.0") host = "127.0.0.1";
  if (impl_->host == "::") host = "[::1]";
  return "http://" + host + ":" + std::to_string(impl_->port) + "/";
}

// The order matters: stop ends the accept loop, join waits for it, and only then may the store go,
// since handlers use it until they finish. impl_ has no lock, so Start and Stop must not run at
// the same time.
void ScoreService::Stop() {
  if (!impl_) return;
  impl_->server->stop();
  if (impl_->listener.joinable()) impl_->listener.join();
  // The listener returns once the worker threads finished their requests;
  // closing the store then writes what is still queued.
  impl_->store.reset();
  // From here Port gives 0, Running gives false, and Start can be called again.
  impl_.reset();
}

bool ScoreService::LoadGoalsFile(const std::string& db, const std::string& path,
                                 std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) text.append(buf, n);
  std::fclose(file);
  GoalTables goals;
  // The whole file is parsed before the database is opened, so a malformed file leaves the stored
  // goals as they were.
  if (!GoalTables::Parse(text, goals, error)) {
    error = path + ": " + error;
    return false;
  }
  std::string dbPath;
  if (!SqlitePath(db, dbPath, error)) return false;
  return SqliteScoreStore::ReplaceGoalsInFile(dbPath, goals, error);
}

}  // namespace velmora
