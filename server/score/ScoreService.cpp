/*
 * Answers the game's score, ranking and goal requests over HTTP from one store, SQLite or
 * PostgreSQL. Open builds the store and the rate limits; AddRoutes then registers handlers that
 * point to the open Impl, so they must not be called once Close has destroyed it. A game request
 * passes the address limit, the field checks and the table check before it reaches the store, and
 * refusals go out through Fail. A good post is answered later, from the store's callback; other
 * requests are answered before their handler returns. Loading a goal file works on the database
 * directly and needs no open service.
 */
#include "server/score/ScoreService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>

#include "server/score/GoalTables.h"
#include "server/common/RateLimiter.h"
#include "server/common/SqliteStatement.h"
#include "server/score/ScoreForm.h"
#include "server/score/ServiceMetrics.h"
#include "server/common/PgConnection.h"
#include "server/common/PgRateShare.h"
#include "server/score/PgScoreStore.h"
#include "server/score/SqliteScoreStore.h"

namespace velmora {

namespace {

// A request must name the table it is meant for, and its handler accepts exactly one name; posts
// and the three rankings share this one.
constexpr const char* kTableScores = "useVelmora";
constexpr const char* kTableMissions = "MissionsPellor";
constexpr const char* kTableChallenge = "ChallengePellor";
// What a store may be named, for the error when it is neither.
constexpr const char* kDatabaseForms = "database must be sqlite:PATH or postgres://...";
// The largest signed 32-bit value. A score above it is refused, not lowered to it.
constexpr std::int64_t kMaxScore = 2147483647;
// Races since the last successful post; far more than a player can race
// between two posts, small enough that the totals cannot overflow.
constexpr std::int64_t kMaxRacesPerPost = 10000;
// Used when a ranking request has no limit field; config.maxLimit still caps it.
constexpr int kDefaultLimit = 30;

// How a refusal is told. The game reads any post reply but "Done", and any
// mission or challenge reply without its 5 or 6 fields, as a failure, so those
// carry "Error: ..." as text. A ranking reply is only "no data" when it is
// empty ("null" too): any other text would be drawn as a player row, so a
// refused ranking request gets an empty body and the reason in a header.
enum class ReplyKind { text, ranking };

}  // namespace

// The order of the members matters, because they are destroyed from last to first. rateShare is
// given plain pointers to both limiters, so it has to go before them. The store goes after
// metrics, so a post callback that runs while the store closes must not use metrics.
struct ScoreService::Impl {
  ScoreServiceConfig config;
  std::unique_ptr<ScoreStore> store;
  std::unique_ptr<RateLimiter> addressLimit;
  std::unique_ptr<RateLimiter> deviceLimit;
  // With PostgreSQL, the limits hold across every node on the database.
  std::unique_ptr<PgRateShare> rateShare;
  ServiceMetrics metrics;

  using Fields = std::map<std::string, std::string>;

  // Takes error by value because it rewrites the text. The reason reaches the header for both
  // kinds but the body only for text, so a refused ranking shows its cause in the status and
  // header alone.
  void Fail(HttpResponse& res, ReplyKind kind, int status, std::string error) {
    // Reasons may quote a client's field name; keep it to one plain line.
    for (char& c : error) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ';') c = ' ';
    }
    res.status = status;
    res.SetHeader(kErrorHeader, error);
    res.SetContent(kind == ReplyKind::text ? "Error: " + error : std::string(),
                   "text/plain; charset=utf-8");
  }

  void Reply(HttpResponse& res, const std::string& body) {
    res.status = 200;
    res.SetContent(body, "text/plain; charset=utf-8");
  }

  // A field given twice is refused: which one counts would be a guess.
  bool ReadFields(const HttpRequest& req, Fields& fields, std::string& error) {
    if (!req.formError.empty()) {
      error = req.formError;
      return false;
    }
    for (const auto& [key, value] : req.params) {
      // emplace leaves an existing entry as it is and returns false in second, which is how a
      // repeated field shows.
      if (!fields.emplace(key, value).second) {
        error = "field " + key.substr(0, 32) + " is given more than once";
        return false;
      }
    }
    return true;
  }

  // Each game handler calls this first, so a request over the limit costs no field checks and no
  // store work. The flag given to metrics is false here and true for the device limit in
  // CheckPost.
  bool CheckAddress(const HttpRequest& req, HttpResponse& res, ReplyKind kind) {
    if (addressLimit->Allow(req.remoteAddr)) return true;
    metrics.RateLimited(false);
    Fail(res, kind, 429, "too many requests");
    return false;
  }

  bool CheckTable(const Fields& f, const char* expected, HttpResponse& res,
                  ReplyKind kind) {
    auto it = f.find("table");
    if (it == f.end()) {
      Fail(res, kind, 400, "table is missing");
      return false;
    }
    // The match is exact, including upper and lower case.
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
      // The fallback is not checked against lo and hi, so the caller must pass one that suits.
      out = fallback;
      return true;
    }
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
    // Every enumerator returns above; this covers the path the compiler may still see after the
    // switch.
    return false;
  }

  // A field that is present but empty comes back empty, not as the fallback. The avatar and
  // country checks turn that into "Null" themselves, but an empty name stays empty while a missing
  // one becomes "Null".
  std::string Value(const Fields& f, const char* key, const char* fallback) {
    auto it = f.find(key);
    return it == f.end() ? std::string(fallback) : it->second;
  }

  // Checks a post; false with the refusal in res.
  bool CheckPost(const HttpRequest& req, HttpResponse& res, ScorePost& post) {
    const ReplyKind kind = ReplyKind::text;
    if (!CheckAddress(req, res, kind)) return false;
    Fields f;
    std::string error;
    // Fail returns nothing; the comma makes false the value of the whole expression.
    if (!ReadFields(req, f, error)) return Fail(res, kind, 400, error), false;
    if (!CheckTable(f, kTableScores, res, kind)) return false;

    post.idUser = Value(f, "idUser", "");
    // The chain stops at the first check that fails, so error holds that check's reason.
    if (!ScoreForm::CheckIdUser(post.idUser, error) ||
        !ScoreForm::CleanName(Value(f, "name", "Null"), post.name, error) ||
        !ScoreForm::CleanAvatar(Value(f, "avatar", "Null"), post.avatar, error) ||
        !ScoreForm::CleanCountry(Value(f, "country", "Null"), post.country, error)) {
      return Fail(res, kind, 400, error), false;
    }
    // ReadWhole would quietly turn a missing score into 0, so its presence is tested separately.
    // Missing win, lose and fail do count as 0.
    if (f.find("score") == f.end()) return Fail(res, kind, 400, "score is missing"), false;
    if (!ReadWhole(f, "score", 0, kMaxScore, 0, post.score, error) ||
        !ReadWhole(f, "win", 0, kMaxRacesPerPost, 0, post.win, error) ||
        !ReadWhole(f, "lose", 0, kMaxRacesPerPost, 0, post.lose, error) ||
        !ReadWhole(f, "fail", 0, kMaxRacesPerPost, 0, post.fail, error)) {
      return Fail(res, kind, 400, error), false;
    }
    // Asked last, so a malformed post does not count against the device, and the key is an idUser
    // that has already passed the length and character checks.
    if (!deviceLimit->Allow(post.idUser)) {
      metrics.RateLimited(true);
      return Fail(res, kind, 429, "too many posts from this device"), false;
    }
    return true;
  }

  // A good post is answered when its commit is done, on the store's thread,
  // so no thread waits for the commit.
  void PostScore(const HttpRequest& req, HttpReply reply) {
    HttpResponse res;
    ScorePost post;
    if (!CheckPost(req, res, post)) return reply(std::move(res));
    // The callback runs on the store's thread and may do so during Close, when the store writes
    // its queue. It uses only Reply and Fail, which touch the response and no member of Impl.
    store->PostScoreAsync(post, [this, reply = std::move(reply)](bool ok, const std::string& error) {
      HttpResponse done;
      if (ok) {
        Reply(done, "Done");
      } else {
        Fail(done, ReplyKind::text, 500, error);
      }
      reply(std::move(done));
    });
  }

  // Inside Impl this hides the enum of the same name in ScoreRankings.h; the two are separate
  // types, and the store's methods take neither.
  enum class Ranking { world, country, multiplayer };

  void GetRanking(Ranking which, const HttpRequest& req, HttpResponse& res) {
    const ReplyKind kind = ReplyKind::ranking;
    if (!CheckAddress(req, res, kind)) return;
    Fields f;
    std::string error;
    if (!ReadFields(req, f, error)) return Fail(res, kind, 400, error);
    if (!CheckTable(f, kTableScores, res, kind)) return;
    std::int64_t limit = 0;
    // The whole int64 range is let through so that a large limit is cut instead of refused. With a
    // maxLimit of 100, "5000" gives 100 rows, while "0" is refused below and a number too long for
    // int64 is out of range.
    if (!ReadWhole(f, "limit", std::numeric_limits<std::int64_t>::min(),
                   std::numeric_limits<std::int64_t>::max(), kDefaultLimit, limit, error)) {
      return Fail(res, kind, 400, error);
    }
    if (limit < 1) return Fail(res, kind, 400, "limit must be at least 1");
    // After this the value lies between 1 and maxLimit, given a maxLimit of at least 1, so the
    // casts to int below lose nothing.
    limit = std::min<std::int64_t>(limit, config.maxLimit);

    std::vector<RankingRow> rows;
    bool ok = false;
    if (which == Ranking::country) {
      std::string country;
      // Without a country this reads the ranking of "Null", which is where players who posted no
      // country are kept.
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
    // A ranking without players is a success with status 200, unlike a refusal, which has an empty
    // body and an error status.
    if (rows.empty()) return Reply(res, "null");
    std::string body;
    body.reserve(rows.size() * 48);
    for (const RankingRow& r : rows) {
      // True from the second row on, since even a row with an empty name adds two ';'. The body
      // thus has no line feed at its end.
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
    // A clock set in config replaces the system clock and must also count seconds since 1970.
    std::int64_t now = config.clock
                           ? config.clock()
                           : std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // Rounds down for times before 1970 too, where plain division would round towards zero: -1
    // gives (-1 - 86399) / 86400 = -1, not 0. From 0 to 86399 the day is 0, and 86400 starts day
    // 1. Days therefore change at midnight UTC.
    return now >= 0 ? now / 86400 : (now - 86399) / 86400;
  }

  void GetGoal(bool mission, const HttpRequest& req, HttpResponse& res) {
    const ReplyKind kind = ReplyKind::text;
    if (!CheckAddress(req, res, kind)) return;
    Fields f;
    std::string error;
    if (!ReadFields(req, f, error)) return Fail(res, kind, 400, error);
    if (!CheckTable(f, mission ? kTableMissions : kTableChallenge, res, kind)) return;
    // Read once, so that the lookup and the reply speak of the same day even if midnight passes in
    // between.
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
    // A day without a goal is not an error: it gets status 200 and "null".
    Reply(res, found ? body : "null");
  }

  void Routes(HttpRoutes& s) {
    // Rankings are read from memory and never wait: they run where the
    // request was read, as posts start there and are answered at their
    // commit. Goals read the store, on a worker.
    auto post = [&s](Endpoint e, std::function<void(const HttpRequest&, HttpResponse&)> f) {
      bool ranking =
          e == Endpoint::world || e == Endpoint::country || e == Endpoint::multiplayer;
      if (ranking) {
        s.AddQuick("POST", ServiceMetrics::PathOf(e), std::move(f));
      } else {
        s.Add("POST", ServiceMetrics::PathOf(e), std::move(f));
      }
    };
    // Registered apart from the others because its handler takes the HttpReply itself and may
    // return before the answer is sent.
    s.AddAsync("POST", ServiceMetrics::PathOf(Endpoint::postScore),
               [this](const HttpRequest& q, HttpReply r) { PostScore(q, std::move(r)); });
    post(Endpoint::world,
         [this](const HttpRequest& q, HttpResponse& r) { GetRanking(Ranking::world, q, r); });
    post(Endpoint::country,
         [this](const HttpRequest& q, HttpResponse& r) { GetRanking(Ranking::country, q, r); });
    post(Endpoint::multiplayer, [this](const HttpRequest& q, HttpResponse& r) {
      GetRanking(Ranking::multiplayer, q, r);
    });
    post(Endpoint::missions, [this](const HttpRequest& q, HttpResponse& r) { GetGoal(true, q, r); });
    post(Endpoint::challenge,
         [this](const HttpRequest& q, HttpResponse& r) { GetGoal(false, q, r); });
    // The game only posts forms; a GET is told so instead of a bare 404.
    for (Endpoint e : {Endpoint::postScore, Endpoint::world, Endpoint::country,
                       Endpoint::multiplayer, Endpoint::missions, Endpoint::challenge}) {
      bool ranking = e == Endpoint::world || e == Endpoint::country || e == Endpoint::multiplayer;
      s.Add("GET", ServiceMetrics::PathOf(e), [this, ranking](const HttpRequest&, HttpResponse& r) {
        // HTTP asks a 405 reply to name the methods that are allowed.
        r.SetHeader("Allow", "POST");
        Fail(r, ranking ? ReplyKind::ranking : ReplyKind::text, 405,
             "use POST with a url-encoded form");
      });
    }
    s.Add("GET", ServiceMetrics::PathOf(Endpoint::healthz), [this](const HttpRequest&, HttpResponse& r) {
      std::string error;
      // The database is asked first, and extraHealth only if it answers. An empty text from
      // extraHealth means healthy; any other text is the reason sent with the 503.
      if (!store->Ping(error)) {
        Fail(r, ReplyKind::text, 503, "database: " + error);
      } else if (std::string other = config.extraHealth ? config.extraHealth() : ""; !other.empty()) {
        Fail(r, ReplyKind::text, 503, other);
      } else {
        Reply(r, "ok\n");
      }
    });
    s.AddQuick("GET", ServiceMetrics::PathOf(Endpoint::metrics), [this](const HttpRequest&, HttpResponse& r) {
      r.status = 200;
      // The store's text and the optional extra text are joined first, then rendered together with
      // the service's own figures.
      std::string more = store->MetricsText();
      if (config.extraMetrics) more += config.extraMetrics();
      r.SetContent(metrics.Render(more), "text/plain; version=0.0.4");
    });
  }
};

ScoreService::ScoreService() = default;

ScoreService::~ScoreService() { Close(); }

bool ScoreService::Open(const std::string& db, const ScoreServiceConfig& config,
                        std::string& error) {
  if (impl_) {
    error = "the score service is already open";
    return false;
  }
  // Everything is built in a local Impl and moved to impl_ only when all of it has succeeded. A
  // failed Open thus leaves the service closed, takes down what it had built, and may be tried
  // again.
  auto impl = std::make_unique<Impl>();
  impl->config = config;
  if (IsPostgresUri(db)) {
    impl->store = PgScoreStore::Open(db, GoalTables::Default(), error);
  } else {
    std::string path;
    if (!SqliteFilePath(db, kDatabaseForms, path, error)) return false;
    impl->store = SqliteScoreStore::Open(path, GoalTables::Default(), error);
  }
  if (!impl->store) return false;
  impl->addressLimit = std::make_unique<RateLimiter>(config.addressRate, config.addressBurst);
  impl->deviceLimit = std::make_unique<RateLimiter>(config.deviceRate, config.deviceBurst);
  // The limiters must exist by now, as the share is given their addresses. With SQLite there is no
  // share, and the limits hold for this process alone.
  if (IsPostgresUri(db)) {
    impl->rateShare = PgRateShare::Start(
        db, {{"a", impl->addressLimit.get()}, {"d", impl->deviceLimit.get()}}, error);
    if (!impl->rateShare) return false;
  }
  impl_ = std::move(impl);
  return true;
}

// Registers nothing while the service is closed, so it has to follow a successful Open.
void ScoreService::AddRoutes(HttpRoutes& routes) {
  if (impl_) impl_->Routes(routes);
}

// Does nothing while the service is closed. The endpoint is worked out from the request's path, so
// refusals are counted along with good replies, by status.
void ScoreService::Record(const HttpRequest& request, const HttpResponse& response,
                          double seconds) {
  if (impl_) {
    impl_->metrics.Record(ServiceMetrics::FromPath(request.path), response.status, seconds);
  }
}

// The destructor calls this too; a second call finds impl_ already empty. Open may be used again
// afterwards.
void ScoreService::Close() {
  // Writes what is still queued, then closes the store.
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
  // The whole file is parsed before the database is touched, so a file with a mistake leaves the
  // stored goals as they were.
  if (!GoalTables::Parse(text, goals, error)) {
    // Puts the path in front of the parser's reason, so that the operator sees which file is
    // meant.
    error = path + ": " + error;
    return false;
  }
  if (IsPostgresUri(db)) return PgScoreStore::ReplaceGoalsAt(db, goals, error);
  std::string dbPath;
  if (!SqliteFilePath(db, kDatabaseForms, dbPath, error)) return false;
  return SqliteScoreStore::ReplaceGoalsInFile(dbPath, goals, error);
}

}  // namespace velmora
