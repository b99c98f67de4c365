// The HTTP layer under the services: listens on one address, reads requests,
// hands each to the handler its route names and writes the reply. Every
// finished request, answered or refused, is reported once to `finished`
// (metrics and the request log). This header stays free of the HTTP
// library's headers.
//
// Sockets are served by a few event-loop threads, so an idle or slow
// connection costs a little memory and no thread. Handlers that may wait
// (reading a store) run on a separate pool of workers; quick ones, and
// asynchronous ones that reply later (a score post, at its commit), run on
// the loop. Every stage of a connection has a deadline, and connections
// beyond the caps are refused at once instead of waiting in a queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/http/HttpMessage.h"

namespace velmora {

struct HttpServerConfig {
  // HOST:PORT, or [v6-address]:PORT; port 0 picks a free one (see Port()).
  std::string listen = "127.0.0.1:0";
  // Worker threads that run the handlers that may wait (HttpRoutes::Add).
  int threads = 8;
  // Event-loop threads for the sockets; 0 picks from the machine's cores.
  int ioThreads = 0;
  // Requests kept on one connection before it is closed.
  int keepAliveRequests = 100;
  // Largest request body; a larger one is refused with 413.
  std::size_t maxBody = 8 * 1024;
  // Largest request head (request line and headers); larger gets 431.
  std::size_t maxHead = 8 * 1024;
  // Deadlines, in seconds: the whole head from its first byte, the whole
  // body after the head, a reply's write, and the wait for a request on an
  // open connection (a new one or kept alive).
  double headSeconds = 5;
  double bodySeconds = 10;
  double writeSeconds = 10;
  double idleSeconds = 5;
  // Open connections in total and from one client address; past either a new
  // connection gets a 503 and is closed at once.
  int maxConnections = 16384;
  int maxConnectionsPerAddress = 256;
  // How long Stop() lets requests under way finish before it closes them.
  double stopGraceSeconds = 3;
  // A directory whose files are served for GET and HEAD of any path that no
  // route names (see StaticFiles.h); empty: none, such paths get 404.
  std::string webRoot;
  // Called after each reply is made (on a worker thread, or on an event-loop
  // thread for a request the layer refused itself), with the time from the
  // start of routing.
  std::function<void(const HttpRequest&, const HttpResponse&, double seconds)> finished;
};

// Counters of the layer, for /metrics.
struct HttpServerStats {
  std::int64_t openConnections = 0;
  std::uint64_t acceptedTotal = 0;
  std::uint64_t refusedTotal = 0;    // over a connection cap
  std::uint64_t timedOutTotal = 0;   // closed at a deadline
  std::uint64_t malformedTotal = 0;  // heads or bodies refused by the layer
};

class HttpServer {
 public:
  HttpServer();
  ~HttpServer();  // stops the server
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and starts serving `routes`; returns once connections are accepted.
  // A path routed for another method gets 405; a path without a route is
  // looked up in the web root (GET and HEAD), else it gets 404.
  bool Start(const HttpServerConfig& config, HttpRoutes routes, std::string& error);
  bool Running() const;
  int Port() const;
  // "http://HOST:PORT/", with a wildcard host replaced by loopback.
  std::string BaseAddress() const;
  // Stops accepting, closes connections that wait for a request, lets the
  // requests under way finish and write their replies (for at most
  // stopGraceSeconds), then closes the rest. Safe to call twice.
  void Stop();

  HttpServerStats Stats() const;
  // The counters above in Prometheus text.
  std::string MetricsText() const;

  // Splits "HOST:PORT" / "[v6]:PORT".
  static bool ParseListen(const std::string& listen, std::string& host, int& port,
                          std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
