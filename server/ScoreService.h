// The score service of the game: the six form endpoints the game posts to,
// plus /healthz and /metrics, on its own thread pool. The game starts one
// in-process on a free loopback port (the embedded default); velmora-server
// runs one standalone. This header stays free of the HTTP and SQLite headers.
//
//   velmora::ScoreService service;
//   velmora::ScoreServiceConfig config;
//   config.db = "sqlite:" + dataDir + "/scores.db";
//   std::string error;
//   if (service.Start(config, error)) baseAddress = service.BaseAddress();
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

struct ScoreServiceConfig {
  // HOST:PORT, or [v6-address]:PORT; port 0 picks a free one (see Port()).
  std::string listen = "127.0.0.1:0";
  // sqlite:PATH; the file and its directory are made when missing.
  std::string db = "sqlite:velmora-scores.db";
  // Worker threads; each serves one connection at a time.
  int threads = 8;
  // Requests kept on one connection before it is closed.
  int keepAliveRequests = 100;
  // Token buckets: requests per second and burst per client address (every
  // endpoint but /healthz and /metrics) and per device id (score posts).
  // A rate of 0 lifts that limit.
  double addressRate = 50;
  double addressBurst = 200;
  double deviceRate = 1;
  double deviceBurst = 10;
  // Largest "limit" a ranking request gets; larger ones are cut to it.
  int maxLimit = 100;
  // One JSON line per request; to stderr when no sink is set.
  bool logRequests = true;
  std::function<void(std::string_view line)> logSink;
  // Unix time in seconds, which picks the day's mission and challenge; the
  // system clock when empty.
  std::function<std::int64_t()> clock;
};

class ScoreService {
 public:
  ScoreService();
  ~ScoreService();  // stops the service
  ScoreService(const ScoreService&) = delete;
  ScoreService& operator=(const ScoreService&) = delete;

  // Opens the store and starts serving; returns once requests are accepted.
  bool Start(const ScoreServiceConfig& config, std::string& error);
  bool Running() const;
  int Port() const;
  // "http://HOST:PORT/", what the game puts in front of the script names.
  std::string BaseAddress() const;
  // Stops accepting, lets requests under way finish, writes what is queued
  // and closes the store. Safe to call more than once.
  void Stop();

  // Replaces the mission and challenge tables of a store from a goals file
  // (the load-goals command). A running service sees them on its next request.
  static bool LoadGoalsFile(const std::string& db, const std::string& path, std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
