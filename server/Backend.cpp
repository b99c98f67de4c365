/*
 * Runs the score, accounts and room services behind one object. Start builds an Impl aside, opens
 * the stores, starts the HTTP server on the combined routes and then the rooms, and puts the Impl
 * in impl_ once all of it has succeeded. The accessors read impl_ and give zero or empty values
 * without it. Callbacks given to the services hold a plain pointer to the Impl, so Stop shuts the
 * services down before freeing it.
 */
#include "server/Backend.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "server/common/PgConnection.h"
#include "server/common/RequestLog.h"
#include "server/http/HttpServer.h"

namespace velmora {

namespace {

long long UnixMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// "sqlite:DIR/scores.db" gives "sqlite:DIR/accounts.db"; a PostgreSQL
// database holds the accounts beside the scores.
std::string AccountsBeside(const std::string& scoreDb) {
  if (IsPostgresUri(scoreDb)) return scoreDb;
  const std::string prefix = "sqlite:";
  if (scoreDb.compare(0, prefix.size(), prefix) != 0) return "sqlite:accounts.db";
  // A bare file name has an empty parent path, so "sqlite:scores.db" gives "sqlite:accounts.db".
  std::filesystem::path parent = std::filesystem::path(scoreDb.substr(prefix.size())).parent_path();
  return prefix + (parent / "accounts.db").string();
}

}  // namespace

struct Backend::Impl {
  BackendConfig config;
  ScoreService score;
  AccountsService accounts;
  RoomService rooms;
  std::string roomsHost;
  HttpServer http;
  std::mutex logMutex;

  void Notice(std::string_view text) {
    std::string line = "{\"ts\":" + std::to_string(UnixMillis()) + ",\"notice\":";
    RequestLog::AppendJsonString(line, text);
    line += "}\n";
    if (config.noticeSink) {
      config.noticeSink(line);
    } else {
      // Shares its mutex with Finished, so that notices and request lines do not mix on stderr. A
      // configured sink is called without the lock and has to cope with concurrent calls itself.
      std::lock_guard<std::mutex> lock(logMutex);
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
  }

  void Finished(const HttpRequest& req, const HttpResponse& res, double seconds) {
    // Comes before the logging check, so the score service hears of requests even when the log is
    // off.
    score.Record(req, res, seconds);
    if (!config.logRequests) return;
    RequestLogEntry entry;
    entry.method = req.method;
    entry.path = req.path;
    entry.status = res.status;
    entry.millis = seconds * 1000.0;
    entry.address = req.remoteAddr;
    entry.bytes = res.body.size();
    entry.error = res.Header(ScoreService::kErrorHeader);
    std::string line = RequestLog::Line(entry, UnixMillis());
    if (config.logSink) {
      config.logSink(line);
    } else {
      std::lock_guard<std::mutex> lock(logMutex);
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
  }
};

Backend::Backend() = default;

Backend::~Backend() { Stop(); }

bool Backend::Start(const BackendConfig& config, std::string& error) {
  if (impl_) {
    error = "the backend is already running";
    return false;
  }
  auto impl = std::make_unique<Impl>();
  impl->config = config;
  std::string host;
  int port = 0;
  // The address is checked before any store is opened or made.
  if (!HttpServer::ParseListen(config.listen, host, port, error)) return false;
  Impl* self = impl.get();
  ScoreServiceConfig scoreConfig = config.score;
  // /healthz and /metrics of the score service answer for every service.
  const bool rooms = config.rooms;
  // Captures the Impl rather than the caller's config, which need not outlive Start. The HTTP
  // server and accounts are not running yet; they are read when the metrics are asked for.
  scoreConfig.extraMetrics = [self, rooms] {
    return self->http.MetricsText() + self->accounts.Metrics() +
           (rooms ? self->rooms.MetricsText() : std::string());
  };
  // An empty answer means healthy; otherwise the first failing service is named. Until the rooms
  // start further down, a request gets the rooms message.
  scoreConfig.extraHealth = [self, rooms]() -> std::string {
    std::string why;
    if (!self->accounts.Healthy(why)) return "accounts: " + why;
    if (rooms && !self->rooms.Running()) return "rooms: the room service is not running";
    return "";
  };
  if (!impl->score.Open(config.db, scoreConfig, error)) return false;
  AccountsServiceConfig accounts = config.accounts;
  if (accounts.db.empty()) accounts.db = AccountsBeside(config.db);
  if (!impl->accounts.Open(
          accounts, [self](std::string_view text) { self->Notice(text); }, error)) {
    return false;
  }

  // Both services add their routes before the server starts, because the table is moved into it.
  HttpRoutes routes;
  impl->accounts.AddRoutes(routes);
  impl->score.AddRoutes(routes);
  HttpServerConfig http;
  http.listen = config.listen;
  http.threads = config.threads;
  http.ioThreads = config.ioThreads;
  http.keepAliveRequests = config.keepAliveRequests;
  http.maxConnections = config.maxConnections;
  http.maxConnectionsPerAddress = config.maxConnectionsPerAddress;
  http.headSeconds = config.headSeconds;
  http.bodySeconds = config.bodySeconds;
  http.idleSeconds = config.idleSeconds;
  http.finished = [self](const HttpRequest& q, const HttpResponse& r, double seconds) {
    self->Finished(q, r, seconds);
  };
  if (!impl->http.Start(http, std::move(routes), error)) return false;
  // Waits for the server to start, since with port 0 the real port is unknown before that.
  impl->accounts.SetBaseAddress(impl->http.BaseAddress());
  if (config.rooms) {
    // The same port number over UDP, so one address names the whole backend.
    RoomServiceConfig rooms = config.roomService;
    rooms.listen = config.roomsListen.empty() ? host + ":" + std::to_string(impl->http.Port()) : config.roomsListen;
    if (!RoomService::ParseListen(rooms.listen, impl->roomsHost, port, error)) return false;
    // Nodes on one database find each other's rooms through it.
    if (rooms.directory.empty() && IsPostgresUri(config.db)) rooms.directory = config.db;
    if (!impl->rooms.Start(rooms, error)) {
      // The server is already accepting requests that use this Impl, so it stops before the Impl
      // is freed on return.
      impl->http.Stop();
      return false;
    }
  }
  // A Start that failed earlier leaves impl_ null, so it can be called again.
  impl_ = std::move(impl);
  return true;
}

bool Backend::Running() const { return impl_ && impl_->http.Running(); }

int Backend::Port() const { return impl_ ? impl_->http.Port() : 0; }

std::string Backend::BaseAddress() const { return impl_ ? impl_->http.BaseAddress() : ""; }

std::string Backend::RoomsAddress() const {
  if (!impl_ || !impl_->rooms.Running()) return "";
  std::string host = impl_->roomsHost;
  // A wildcard is where the service listens, not where a client reaches it.
  if (host == "0.0.0.0" || host == "*") host = "127.0.0.1";
  return host + ":" + std::to_string(impl_->rooms.Port());
}

RoomServiceStats Backend::RoomsStats() const { return impl_ ? impl_->rooms.Stats() : RoomServiceStats{}; }

void Backend::Stop() {
  if (!impl_) return;
  // HTTP goes first, so that no handler is left using a store as it closes. Resetting impl_ at the
  // end makes a second Stop return at once and allows a new Start.
  impl_->http.Stop();
  impl_->accounts.Close();
  impl_->rooms.Stop();
  impl_->score.Close();
  impl_.reset();
}

}  // namespace velmora
