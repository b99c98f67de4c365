#include "server/Backend.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "server/common/RequestLog.h"
#include "server/http/HttpServer.h"

namespace velmora {

namespace {

long long UnixMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// "sqlite:DIR/scores.db" gives "sqlite:DIR/accounts.db".
std::string AccountsBeside(const std::string& scoreDb) {
  const std::string prefix = "sqlite:";
  if (scoreDb.compare(0, prefix.size(), prefix) != 0) return "sqlite:accounts.db";
  std::filesystem::path parent = std::filesystem::path(scoreDb.substr(prefix.size())).parent_path();
  return prefix + (parent / "accounts.db").string();
}

}  // namespace

struct Backend::Impl {
  BackendConfig config;
  ScoreService score;
  AccountsService accounts;
  HttpServer http;
  std::mutex logMutex;

  void Notice(std::string_view text) {
    std::string line = "{\"ts\":" + std::to_string(UnixMillis()) + ",\"notice\":";
    RequestLog::AppendJsonString(line, text);
    line += "}\n";
    if (config.noticeSink) {
      config.noticeSink(line);
    } else {
      std::lock_guard<std::mutex> lock(logMutex);
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
  }

  // /healthz and /metrics answer for every service: the score service's
  // handlers with the accounts store's health and counters added.
  void AddSharedRoutes(const HttpRoutes& scoreRoutes, HttpRoutes& routes) {
    const HttpHandler* scoreHealth = scoreRoutes.Find("GET", "/healthz");
    const HttpHandler* scoreMetrics = scoreRoutes.Find("GET", "/metrics");
    HttpHandler health = scoreHealth ? *scoreHealth : HttpHandler();
    HttpHandler metrics = scoreMetrics ? *scoreMetrics : HttpHandler();
    routes.Add("GET", "/healthz", [this, health](const HttpRequest& q, HttpResponse& r) {
      std::string error;
      if (!accounts.Healthy(error)) {
        r.status = 503;
        r.SetHeader(ScoreService::kErrorHeader, "account store: " + error);
        r.SetContent("Error: account store: " + error, "text/plain; charset=utf-8");
        return;
      }
      if (health) health(q, r);
    });
    routes.Add("GET", "/metrics", [this, metrics](const HttpRequest& q, HttpResponse& r) {
      if (metrics) metrics(q, r);
      r.body += accounts.Metrics();
    });
  }

  void Finished(const HttpRequest& req, const HttpResponse& res, double seconds) {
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
  if (!impl->score.Open(config.db, config.score, error)) return false;
  AccountsServiceConfig accounts = config.accounts;
  if (accounts.db.empty()) accounts.db = AccountsBeside(config.db);
  Impl* self = impl.get();
  if (!impl->accounts.Open(
          accounts, [self](std::string_view text) { self->Notice(text); }, error)) {
    return false;
  }

  HttpRoutes scoreRoutes;
  impl->score.AddRoutes(scoreRoutes);
  HttpRoutes routes;
  // Found first, so these answer for the score service's own paths.
  impl->AddSharedRoutes(scoreRoutes, routes);
  impl->accounts.AddRoutes(routes);
  impl->score.AddRoutes(routes);
  HttpServerConfig http;
  http.listen = config.listen;
  http.threads = config.threads;
  http.keepAliveRequests = config.keepAliveRequests;
  http.finished = [self](const HttpRequest& q, const HttpResponse& r, double seconds) {
    self->Finished(q, r, seconds);
  };
  if (!impl->http.Start(http, std::move(routes), error)) return false;
  impl->accounts.SetBaseAddress(impl->http.BaseAddress());
  impl_ = std::move(impl);
  return true;
}

bool Backend::Running() const { return impl_ && impl_->http.Running(); }

int Backend::Port() const { return impl_ ? impl_->http.Port() : 0; }

std::string Backend::BaseAddress() const { return impl_ ? impl_->http.BaseAddress() : ""; }

void Backend::Stop() {
  if (!impl_) return;
  impl_->http.Stop();
  impl_->accounts.Close();
  impl_->score.Close();
  impl_.reset();
}

}  // namespace velmora
