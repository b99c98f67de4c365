// The HTTP layer under the services: listens on one address, reads requests,
// hands each to the handler its route names and writes the reply. Every
// finished request, answered or refused, is reported once to `finished`
// (metrics and the request log). This header stays free of the HTTP
// library's headers.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "server/http/HttpMessage.h"

namespace velmora {

struct HttpServerConfig {
  // HOST:PORT, or [v6-address]:PORT; port 0 picks a free one (see Port()).
  std::string listen = "127.0.0.1:0";
  // Worker threads; each serves one connection at a time.
  int threads = 8;
  // Requests kept on one connection before it is closed.
  int keepAliveRequests = 100;
  // Largest request body; a larger one is refused with 413.
  std::size_t maxBody = 8 * 1024;
  // Called on a worker thread after each reply, with the time from the start
  // of routing.
  std::function<void(const HttpRequest&, const HttpResponse&, double seconds)> finished;
};

class HttpServer {
 public:
  HttpServer();
  ~HttpServer();  // stops the server
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and starts serving `routes`; returns once connections are accepted.
  // A path without a route gets 404, a path routed for another method 405.
  bool Start(const HttpServerConfig& config, HttpRoutes routes, std::string& error);
  bool Running() const;
  int Port() const;
  // "http://HOST:PORT/", with a wildcard host replaced by loopback.
  std::string BaseAddress() const;
  // Stops accepting and lets requests under way finish. Safe to call twice.
  void Stop();

  // Splits "HOST:PORT" / "[v6]:PORT".
  static bool ParseListen(const std::string& listen, std::string& host, int& port,
                          std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
