#include "server/http/HttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

namespace velmora {

namespace {

// Set when routing starts, read when the reply is logged on the same worker
// thread.
thread_local std::chrono::steady_clock::time_point tRequestStart;
thread_local bool tRequestTimed = false;

HttpRequest FromLibrary(const httplib::Request& req) {
  HttpRequest out;
  out.method = req.method;
  out.path = req.path;
  out.remoteAddr = req.remote_addr;
  out.body = req.body;
  out.params.reserve(req.params.size());
  for (const auto& [key, value] : req.params) out.params.emplace_back(key, value);
  out.headers.reserve(req.headers.size());
  for (const auto& [key, value] : req.headers) {
    std::string name = key;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    out.headers.emplace_back(std::move(name), value);
  }
  return out;
}

void ToLibrary(const HttpResponse& from, httplib::Response& res) {
  res.status = from.status;
  for (const auto& [key, value] : from.headers) res.set_header(key, value);
  res.set_content(from.body, from.contentType);
}

HttpResponse FromLibrary(const httplib::Response& res) {
  HttpResponse out;
  out.status = res.status;
  out.body = res.body;
  for (const auto& [key, value] : res.headers) out.headers.emplace_back(key, value);
  return out;
}

}  // namespace

struct HttpServer::Impl {
  HttpServerConfig config;
  HttpRoutes routes;
  std::unique_ptr<httplib::Server> server;
  std::thread listener;
  std::string host;
  int port = 0;

  void Serve(const httplib::Request& req, httplib::Response& res) {
    HttpRequest request = FromLibrary(req);
    HttpResponse response;
    if (const HttpHandler* handler = routes.Find(request.method, request.path)) {
      (*handler)(request, response);
    } else if (routes.HasPath(request.path)) {
      response.status = 405;
    } else {
      response.status = 404;
    }
    ToLibrary(response, res);
  }

  void Finished(const httplib::Request& req, const httplib::Response& res) {
    double seconds = 0;
    if (tRequestTimed) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tRequestStart)
                    .count();
      tRequestTimed = false;
    }
    if (config.finished) config.finished(FromLibrary(req), FromLibrary(res), seconds);
  }
};

HttpServer::HttpServer() = default;

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::ParseListen(const std::string& listen, std::string& host, int& port,
                             std::string& error) {
  std::size_t colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == listen.size()) {
    error = "listen address must be HOST:PORT, got \"" + listen + "\"";
    return false;
  }
  host = listen.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  const std::string digits = listen.substr(colon + 1);
  std::int64_t p = 0;
  bool ok = digits.size() <= 5;
  for (char c : digits) ok = ok && c >= '0' && c <= '9';
  if (ok) {
    for (char c : digits) p = p * 10 + (c - '0');
  }
  if (!ok || p > 65535) {
    error = "listen port must be 0 to 65535, got \"" + digits + "\"";
    return false;
  }
  port = static_cast<int>(p);
  return true;
}

bool HttpServer::Start(const HttpServerConfig& config, HttpRoutes routes, std::string& error) {
  if (impl_) {
    error = "the server is already running";
    return false;
  }
  auto impl = std::make_unique<Impl>();
  impl->config = config;
  impl->routes = std::move(routes);
  if (!ParseListen(config.listen, impl->host, impl->port, error)) return false;

  impl->server = std::make_unique<httplib::Server>();
  httplib::Server& s = *impl->server;
  int threads = std::max(1, config.threads);
  s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  // The library's default sets SO_REUSEPORT, which would let a second
  // service bind the same port and silently take half of its requests.
  socket_t listenSocket = INVALID_SOCKET;
  s.set_socket_options([&listenSocket](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listenSocket = sock;
  });
  // Headers and body go out in separate writes; with Nagle on, every reply
  // on a kept-alive connection would wait for the client's delayed ACK.
  s.set_tcp_nodelay(true);
  s.set_payload_max_length(config.maxBody);
  s.set_keep_alive_max_count(static_cast<std::size_t>(std::max(1, config.keepAliveRequests)));
  s.set_keep_alive_timeout(2);
  s.set_read_timeout(5, 0);
  s.set_write_timeout(5, 0);

  Impl* self = impl.get();
  s.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    tRequestStart = std::chrono::steady_clock::now();
    tRequestTimed = true;
    return httplib::Server::HandlerResponse::Unhandled;
  });
  s.set_logger([self](const httplib::Request& req, const httplib::Response& res) {
    self->Finished(req, res);
  });
  // Every path and method goes through the one route table, so that 404 and
  // 405 are told the same way whatever the layer underneath.
  auto serve = [self](const httplib::Request& q, httplib::Response& r) { self->Serve(q, r); };
  s.Get(".*", serve);
  s.Post(".*", serve);
  s.Put(".*", serve);
  s.Delete(".*", serve);
  s.Patch(".*", serve);
  s.Options(".*", serve);

  if (impl->port == 0) {
    impl->port = s.bind_to_any_port(impl->host);
    if (impl->port < 0) impl->port = 0;
  } else if (!s.bind_to_port(impl->host, impl->port)) {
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
  httplib::Server* server = impl->server.get();
  impl->listener = std::thread([server] { server->listen_after_bind(); });
  // Stop() before the accept loop runs would be lost, so wait for it.
  while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  impl_ = std::move(impl);
  return true;
}

bool HttpServer::Running() const { return impl_ && impl_->server->is_running(); }

int HttpServer::Port() const { return impl_ ? impl_->port : 0; }

std::string HttpServer::BaseAddress() const {
  if (!impl_) return std::string();
  bool v6 = impl_->host.find(':') != std::string::npos;
  std::string host = v6 ? "[" + impl_->host + "]" : impl_->host;
  if (impl_->host == "0.0.0.0") host = "127.0.0.1";
  if (impl_->host == "::") host = "[::1]";
  return "http://" + host + ":" + std::to_string(impl_->port) + "/";
}

void HttpServer::Stop() {
  if (!impl_) return;
  impl_->server->stop();
  // The listener returns once the worker threads finished their requests.
  if (impl_->listener.joinable()) impl_->listener.join();
  impl_.reset();
}

}  // namespace velmora
