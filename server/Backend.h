// The game's backend in one process: the HTTP layer with the score and
// accounts services' routes on one port, the request log, and the room
// service over UDP on the same port number (or another address). The game starts one in-process on
// a free loopback port (the embedded default); velmora-server runs one
// standalone. This header stays free of the HTTP and SQLite headers.
//
//   velmora::Backend backend;
//   velmora::BackendConfig config;
//   config.db = "sqlite:" + dataDir + "/scores.db";
//   std::string error;
//   if (backend.Start(config, error)) baseAddress = backend.BaseAddress();
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/accounts/AccountsService.h"
#include "server/rooms/RoomService.h"
#include "server/score/ScoreService.h"

namespace velmora {

struct BackendConfig {
  // HOST:PORT, or [v6-address]:PORT; port 0 picks a free one (see Port()).
  std::string listen = "127.0.0.1:0";
  // sqlite:PATH (the file and its directory are made when missing) or
  // postgres://...
  std::string db = "sqlite:velmora-scores.db";
  // Worker threads that run the handlers, and event-loop threads for the
  // sockets (0 picks from the cores); see server/http/HttpServer.h.
  int threads = 8;
  int ioThreads = 0;
  // Requests kept on one connection before it is closed.
  int keepAliveRequests = 100;
  // Open connections in total and per client address; the excess is refused
  // at once.
  int maxConnections = 16384;
  int maxConnectionsPerAddress = 256;
  // Deadlines in seconds: a whole request head, its body, and the wait for a
  // request on an open connection.
  double headSeconds = 5;
  double bodySeconds = 10;
  double idleSeconds = 5;
  // One JSON line per request; to stderr when no sink is set.
  bool logRequests = true;
  std::function<void(std::string_view line)> logSink;
  // The services' one-time notes at start (where recovery mail goes), one
  // JSON line each; to stderr when no sink is set.
  std::function<void(std::string_view line)> noticeSink;
  ScoreServiceConfig score;
  // accounts.db is empty: accounts.db beside a SQLite score store, or the
  // score store's own PostgreSQL database.
  AccountsServiceConfig accounts;
  // The room service: on UDP at the HTTP address's host and port unless
  // roomsListen names another HOST:PORT; not run when rooms is false. With a
  // PostgreSQL db the room directory of roomService is that database.
  bool rooms = true;
  std::string roomsListen;
  RoomServiceConfig roomService;
};

class Backend {
 public:
  Backend();
  ~Backend();  // stops
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  // Opens the stores and starts serving; returns once requests are accepted.
  bool Start(const BackendConfig& config, std::string& error);
  bool Running() const;
  int Port() const;
  // "http://HOST:PORT/", what the game puts in front of the script names.
  std::string BaseAddress() const;
  // "HOST:PORT" of the room service (UDP), empty when it does not run.
  std::string RoomsAddress() const;
  // The room service's figures (all zero when it does not run).
  RoomServiceStats RoomsStats() const;
  // Stops accepting, lets requests under way finish, writes what is queued
  // and closes the stores. Safe to call more than once.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
