// The score service of the game: the six form endpoints the game posts to,
// plus /healthz and /metrics, as routes on the backend's HTTP layer (see
// server/Backend.h, which runs it). This header stays free of the SQLite
// headers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/http/HttpMessage.h"

namespace velmora {

struct ScoreServiceConfig {
  // Token buckets: requests per second and burst per client address (every
  // endpoint but /healthz and /metrics) and per device id (score posts).
  // A rate of 0 lifts that limit.
  double addressRate = 50;
  double addressBurst = 200;
  double deviceRate = 1;
  double deviceBurst = 10;
  // Largest "limit" a ranking request gets; larger ones are cut to it.
  int maxLimit = 100;
  // Unix time in seconds, which picks the day's mission and challenge; the
  // system clock when empty.
  std::function<std::int64_t()> clock;
  // Services that run beside this one in the backend: their lines for
  // /metrics, and their health for /healthz (empty when healthy, else why not).
  std::function<std::string()> extraMetrics;
  std::function<std::string()> extraHealth;
};

class ScoreService {
 public:
  // A refusal's reason, for the request log (ranking refusals have no body).
  static constexpr const char* kErrorHeader = "X-Velmora-Error";

  ScoreService();
  ~ScoreService();  // closes the store
  ScoreService(const ScoreService&) = delete;
  ScoreService& operator=(const ScoreService&) = delete;

  // Opens the store, db as sqlite:PATH (the file and its directory are made
  // when missing).
  bool Open(const std::string& db, const ScoreServiceConfig& config, std::string& error);
  // The endpoints; the handlers may run on several threads at once.
  void AddRoutes(HttpRoutes& routes);
  // Counts a finished request in the service's metrics.
  void Record(const HttpRequest& request, const HttpResponse& response, double seconds);
  // Writes what is queued and closes the store. Stop the HTTP layer first.
  void Close();

  // Replaces the mission and challenge tables of a store from a goals file
  // (the load-goals command). A running service sees them on its next request.
  static bool LoadGoalsFile(const std::string& db, const std::string& path, std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
