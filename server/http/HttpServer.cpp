#include "server/http/HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "server/http/StaticFiles.h"
#include "server/http/UrlEncodedForm.h"
#include "server/http/WorkerPool.h"

namespace velmora {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration Seconds(double s) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// Sent to a connection past a cap, before it is closed; nothing is read.
constexpr char kRefusal[] =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
// After a refusal the rest of what the client sends is read and dropped for
// a moment, so that closing with unread bytes does not reset the connection
// before the client has read the refusal.
constexpr std::size_t kLingerBytes = 64 * 1024;
constexpr double kLingerSeconds = 1;
// A file body goes out in chunks of this size, each with its own write
// deadline, so a large download over a slow link is not cut at the deadline
// of a whole reply while a stalled reader still is.
constexpr std::size_t kFileChunk = 64 * 1024;

std::string ClientAddress(const tcp::endpoint& endpoint) {
  net::ip::address a = endpoint.address();
  if (a.is_v6() && a.to_v6().is_v4_mapped()) {
    return net::ip::make_address_v4(net::ip::v4_mapped, a.to_v6()).to_string();
  }
  return a.to_string();
}

std::string_view ContentTypeBase(std::string_view type) {
  type = type.substr(0, type.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  return type;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The form fields of the query and, for a url-encoded body, of the body. A
// body in any other form is not read; the reason goes to formError so that a
// service can answer it in its own reply format.
void ReadForm(std::string_view query, HttpRequest& req) {
  std::string error;
  if (!ParseUrlEncodedForm(query, req.params, error)) {
    req.formError = error;
    return;
  }
  if (req.body.empty()) return;
  std::string_view type = ContentTypeBase(req.Header("content-type"));
  if (type.empty() || SameText(type, "application/x-www-form-urlencoded")) {
    if (!ParseUrlEncodedForm(req.body, req.params, error)) req.formError = error;
  } else if (SameText(type, "multipart/form-data")) {
    req.formError = "multipart forms are not read: post application/x-www-form-urlencoded";
  } else {
    req.formError = "the body must be an application/x-www-form-urlencoded form";
  }
}

// Header values come from services; a line break in one would split the
// reply, so it cannot reach the wire.
std::string HeaderValue(std::string_view value) {
  std::string out(value);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

}  // namespace

class Connection;

// What the listener and the connections share.
struct ServerCore {
  HttpServerConfig config;
  HttpRoutes routes;
  std::optional<StaticFiles> files;
  std::string host;
  int port = 0;

  mutable std::mutex mutex;
  std::condition_variable drained;
  std::unordered_map<std::string, int> perAddress;
  std::unordered_map<Connection*, std::weak_ptr<Connection>> open;
  std::atomic<bool> stopping{false};
  std::atomic<std::uint64_t> accepted{0};
  std::atomic<std::uint64_t> refused{0};
  std::atomic<std::uint64_t> timedOut{0};
  std::atomic<std::uint64_t> malformed{0};
  std::atomic<std::int64_t> awaited{0};  // replies of asynchronous handlers to come

  std::unique_ptr<WorkerPool> workers;
  // One event loop per thread: a connection lives on one loop and all its
  // handlers run on that loop's thread, so no strand or shared queue lock is
  // taken per operation. The acceptor lives on the first loop and hands new
  // connections round the loops in turn.
  std::vector<std::unique_ptr<net::io_context>> loops;
  std::vector<net::executor_work_guard<net::io_context::executor_type>> work;
  std::size_t nextLoop = 0;  // the acceptor's loop only
  std::unique_ptr<tcp::acceptor> acceptor;
  std::unique_ptr<net::steady_timer> acceptRetry;
  std::vector<std::thread> ioThreads;

  bool Listen(std::string& error);
  void Accept();
  void OnAccept(const boost::system::error_code& ec, tcp::socket socket);
  void Release(Connection* connection, const std::string& address);
  std::vector<std::shared_ptr<Connection>> OpenConnections();
  bool WaitDrained(double seconds);
  void Report(const HttpRequest& request, const HttpResponse& response, double seconds) {
    if (config.finished) config.finished(request, response, seconds);
  }
};

// One client connection. Everything but the handler runs on the thread of
// the connection's event loop; the handler runs there too for a quick route
// and on a worker otherwise. The connection is kept alive by the shared
// pointers that its pending operations hold.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(ServerCore& server, tcp::socket socket, std::string address)
      : server_(server), stream_(std::move(socket)), address_(std::move(address)) {}
  ~Connection() { server_.Release(this, address_); }

  net::any_io_executor Executor() { return stream_.get_executor(); }

  void Start() { WaitForRequest(); }

  // At shutdown: a connection with no request under way goes at once.
  void StopIfWaiting() {
    if (stage_ == Stage::waiting || stage_ == Stage::head) Close();
  }

  void Close() {
    stage_ = Stage::closed;
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.close();
  }

 private:
  enum class Stage { waiting, head, body, busy, writing, lingering, closed };

  void WaitForRequest() {
    if (server_.stopping || stage_ == Stage::closed) return Close();
    stage_ = Stage::waiting;
    if (buffer_.size() > 0) return ReadHead();  // the next request is here already
    stream_.expires_after(Seconds(server_.config.idleSeconds));
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->ReadFailed(ec);
                              self->buffer_.commit(n);
                              self->ReadHead();
                            });
  }

  // The head's deadline runs from its first byte: a client that sends it a
  // byte at a time is closed when the deadline passes, however steadily it
  // drips.
  void ReadHead() {
    stage_ = Stage::head;
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.config.maxHead));
    parser_->body_limit(server_.config.maxBody);
    stream_.expires_after(Seconds(server_.config.headSeconds));
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->ReadFailed(ec);
                              self->OnHead();
                            });
  }

  void OnHead() {
    if (parser_->is_done()) return Dispatch();
    auto& req = parser_->get();
    if (SameText(req[http::field::expect], "100-continue")) {
      stream_.expires_after(Seconds(server_.config.writeSeconds));
      net::async_write(stream_, net::buffer(kContinue, sizeof kContinue - 1),
                       [self = shared_from_this()](beast::error_code ec, std::size_t) {
                         if (ec) return self->Close();
                         self->ReadBody();
                       });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    stage_ = Stage::body;
    stream_.expires_after(Seconds(server_.config.bodySeconds));
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec) return self->ReadFailed(ec);
                       self->Dispatch();
                     });
  }

  void ReadFailed(const beast::error_code& ec) {
    if (ec == beast::error::timeout) {
      ++server_.timedOut;
      return Close();
    }
    if (ec.category() != http::make_error_code(http::error::end_of_stream).category() ||
        ec == http::error::end_of_stream || ec == http::error::partial_message) {
      return Close();  // the client went away, or the socket failed
    }
    ++server_.malformed;
    int status = 400;
    if (ec == http::error::body_limit) status = 413;
    if (ec == http::error::header_limit) status = 431;
    Refuse(status);
  }

  // A request the layer refuses itself: reported like any other, answered
  // with an empty body, and the connection closed.
  void Refuse(int status) {
    HttpRequest request;
    if (parser_ && parser_->is_header_done()) {
      auto& req = parser_->get();
      request.method = std::string(req.method_string());
      request.path = std::string(req.target().substr(0, req.target().find('?')));
    }
    request.remoteAddr = address_;
    HttpResponse response;
    response.status = status;
    response.contentType.clear();
    server_.Report(request, response, 0);
    response_ = std::move(response);
    head_ = false;
    keepAlive_ = false;
    version_ = 11;
    Write();
  }

  void Dispatch() {
    stage_ = Stage::busy;
    stream_.expires_never();
    auto& req = parser_->get();
    keepAlive_ = req.keep_alive();
    version_ = req.version();
    request_ = HttpRequest{};
    request_.method = std::string(req.method_string());
    head_ = req.method() == http::verb::head;
    target_ = std::string(req.target());
    request_.remoteAddr = address_;
    request_.headers.reserve(16);
    for (const auto& field : req) {
      std::string name(field.name_string());
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      request_.headers.emplace_back(std::move(name), std::string(field.value()));
    }
    request_.body = std::move(req.body());
    parser_.reset();
    // The path and the form are read here; a quick route also runs here, any
    // other on a worker.
    std::string_view target = target_;
    std::size_t q = target.find('?');
    route_ = nullptr;
    pathOk_ = DecodePercent(target.substr(0, q), false, request_.path);
    if (pathOk_) {
      ReadForm(q == std::string_view::npos ? std::string_view() : target.substr(q + 1), request_);
      route_ = server_.routes.FindRoute(request_.method, request_.path);
    } else {
      request_.path = std::string(target.substr(0, q));
    }
    if (route_ && route_->async) return ServeAsync();
    if (route_ && route_->quick) {
      Serve();
      return Write();
    }
    server_.workers->Submit([self = shared_from_this()] {
      self->Serve();
      net::post(self->stream_.get_executor(), [self] { self->Write(); });
    });
  }

  // On a worker thread, or on the loop's thread for a quick route; the
  // connection's other members are left alone until the reply is handed back.
  void Serve() {
    Clock::time_point start = Clock::now();
    HttpResponse response;
    if (!pathOk_) {
      response.status = 400;
      response.contentType.clear();
    } else if (route_) {
      route_->handler(request_, response);
    } else if (server_.routes.HasPath(request_.path)) {
      response.status = 405;
      response.contentType.clear();
    } else if (server_.files && (request_.method == "GET" || head_)) {
      server_.files->Serve(request_, response);
    } else {
      response.status = 404;
      response.contentType.clear();
    }
    Finish(std::move(response), start);
  }

  void Finish(HttpResponse response, Clock::time_point start) {
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    server_.Report(request_, response, seconds);
    response_ = std::move(response);
  }

  // The reply may come from any thread, once; the layer does not stop
  // before every reply it waits for has come (see Stop).
  void ServeAsync() {
    Clock::time_point start = Clock::now();
    ++server_.awaited;
    route_->async(request_, [self = shared_from_this(), start](HttpResponse response) {
      self->Finish(std::move(response), start);
      net::post(self->stream_.get_executor(), [self] { self->Write(); });
      if (--self->server_.awaited == 0) {
        std::lock_guard<std::mutex> lock(self->server_.mutex);
        self->server_.drained.notify_all();
      }
    });
  }

  void Write() {
    if (stage_ == Stage::closed) return;
    bool refusal = stage_ != Stage::busy;
    stage_ = Stage::writing;
    ++served_;
    bool close = !keepAlive_ || served_ >= server_.config.keepAliveRequests || server_.stopping;
    if (response_.file) return WriteFile(close);
    reply_ = {};
    reply_.version(version_ == 10 ? 10 : 11);
    reply_.result(static_cast<unsigned>(response_.status));
    if (!response_.contentType.empty()) {
      reply_.set(http::field::content_type, HeaderValue(response_.contentType));
    }
    for (const auto& [name, value] : response_.headers) {
      reply_.set(HeaderValue(name), HeaderValue(value));
    }
    reply_.body() = std::move(response_.body);
    reply_.keep_alive(!close);
    // A 304 has no body and leaves out the length (it would be the length of
    // the body not sent); HEAD is told the length of the body it did not get.
    if (response_.status != 304) reply_.prepare_payload();
    if (head_) reply_.body().clear();
    stream_.expires_after(Seconds(server_.config.writeSeconds));
    http::async_write(stream_, reply_,
                      [self = shared_from_this(), close, refusal](beast::error_code ec,
                                                                  std::size_t) {
                        if (ec) return self->Close();
                        if (refusal) return self->Linger();
                        if (close) return self->Close();
                        self->WaitForRequest();
                      });
  }

  // A reply whose body is a file: the head, then the file a chunk at a time.
  void WriteFile(bool close) {
    file_ = std::move(response_.file);
    fileReply_ = {};
    fileReply_.version(version_ == 10 ? 10 : 11);
    fileReply_.result(static_cast<unsigned>(response_.status));
    if (!response_.contentType.empty()) {
      fileReply_.set(http::field::content_type, HeaderValue(response_.contentType));
    }
    for (const auto& [name, value] : response_.headers) {
      fileReply_.set(HeaderValue(name), HeaderValue(value));
    }
    fileReply_.content_length(file_->Size());
    fileReply_.keep_alive(!close);
    fileReply_.body().data = nullptr;
    fileReply_.body().more = true;
    fileOffset_ = 0;
    fileWriter_.emplace(fileReply_);
    stream_.expires_after(Seconds(server_.config.writeSeconds));
    http::async_write_header(stream_, *fileWriter_,
                             [self = shared_from_this(), close](beast::error_code ec, std::size_t) {
                               if (ec) return self->Close();
                               self->WriteFileChunk(close);
                             });
  }

  void WriteFileChunk(bool close) {
    auto& body = fileReply_.body();
    std::uint64_t left = file_->Size() - fileOffset_;
    if (head_ || left == 0) {
      body.data = nullptr;
      body.size = 0;
      body.more = false;
    } else {
      if (chunk_.empty()) chunk_.resize(kFileChunk);
      std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk_.size()));
      ssize_t n = ::pread(file_->Descriptor(), chunk_.data(), want,
                          static_cast<off_t>(fileOffset_));
      // The file shrank or failed under us: the length already promised can
      // no longer be kept, so the client must see a cut reply, not a short one.
      if (n <= 0) return Close();
      fileOffset_ += static_cast<std::uint64_t>(n);
      body.data = chunk_.data();
      body.size = static_cast<std::size_t>(n);
      body.more = fileOffset_ < file_->Size();
    }
    stream_.expires_after(Seconds(server_.config.writeSeconds));
    http::async_write(stream_, *fileWriter_,
                      [self = shared_from_this(), close](beast::error_code ec, std::size_t) {
                        if (ec == http::error::need_buffer) ec = {};
                        if (ec) return self->Close();
                        if (!self->fileWriter_->is_done()) return self->WriteFileChunk(close);
                        self->fileWriter_.reset();
                        self->file_.reset();
                        if (close) return self->Close();
                        self->WaitForRequest();
                      });
  }

  void Linger() {
    stage_ = Stage::lingering;
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.expires_after(Seconds(kLingerSeconds));
    Drain();
  }

  void Drain() {
    stream_.async_read_some(net::buffer(drain_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->drained_ += n;
                              if (ec || self->drained_ > kLingerBytes) return self->Close();
                              self->Drain();
                            });
  }

  ServerCore& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string address_;
  Stage stage_ = Stage::waiting;
  int served_ = 0;
  bool keepAlive_ = true;
  unsigned version_ = 11;
  std::string target_;
  bool pathOk_ = true;
  const HttpRoutes::Route* route_ = nullptr;
  HttpRequest request_;
  HttpResponse response_;
  http::response<http::string_body> reply_;
  bool head_ = false;
  std::shared_ptr<const HttpFile> file_;
  http::response<http::buffer_body> fileReply_;
  std::optional<http::response_serializer<http::buffer_body>> fileWriter_;
  std::uint64_t fileOffset_ = 0;
  std::vector<char> chunk_;
  std::array<char, 4096> drain_{};
  std::size_t drained_ = 0;
};

bool ServerCore::Listen(std::string& error) {
  boost::system::error_code ec;
  tcp::resolver resolver(*loops[0]);
  auto found = resolver.resolve(host, std::to_string(port),
                                tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec || found.empty()) {
    error = "cannot listen on " + config.listen + ": " + (ec ? ec.message() : "no address");
    return false;
  }
  tcp::endpoint endpoint = found.begin()->endpoint();
  acceptor = std::make_unique<tcp::acceptor>(*loops[0]);
  // SO_REUSEADDR only: SO_REUSEPORT would let a second service bind the same
  // port and silently take half of its requests.
  if (!acceptor->open(endpoint.protocol(), ec) &&
      !acceptor->set_option(tcp::acceptor::reuse_address(true), ec) &&
      !acceptor->bind(endpoint, ec) && !acceptor->listen(net::socket_base::max_listen_connections, ec)) {
    port = acceptor->local_endpoint().port();
    return true;
  }
  error = "cannot listen on " + config.listen + ": " + ec.message();
  return false;
}

void ServerCore::Accept() {
  net::io_context& loop = *loops[nextLoop++ % loops.size()];
  acceptor->async_accept(loop,
                         [this](const boost::system::error_code& ec, tcp::socket socket) {
                           OnAccept(ec, std::move(socket));
                         });
}

void ServerCore::OnAccept(const boost::system::error_code& ec, tcp::socket socket) {
  if (!acceptor->is_open() || ec == net::error::operation_aborted) return;
  if (ec) {
    // Out of file descriptors or a like failure: wait a moment instead of
    // spinning on the error.
    acceptRetry->expires_after(std::chrono::milliseconds(50));
    acceptRetry->async_wait([this](const boost::system::error_code& e) {
      if (!e && acceptor->is_open()) Accept();
    });
    return;
  }
  boost::system::error_code ignored;
  tcp::endpoint remote = socket.remote_endpoint(ignored);
  std::string address = ClientAddress(remote);
  socket.set_option(tcp::no_delay(true), ignored);
  std::shared_ptr<Connection> connection;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = perAddress.find(address);
    int fromAddress = it == perAddress.end() ? 0 : it->second;
    if (!stopping && static_cast<int>(open.size()) < config.maxConnections &&
        fromAddress < config.maxConnectionsPerAddress) {
      connection = std::make_shared<Connection>(*this, std::move(socket), address);
      ++perAddress[address];
      open.emplace(connection.get(), connection);
    }
  }
  if (connection) {
    ++accepted;
    net::post(connection->Executor(), [connection] { connection->Start(); });
  } else {
    ++refused;
    socket.non_blocking(true, ignored);
    socket.send(net::buffer(kRefusal, sizeof kRefusal - 1), 0, ignored);
    socket.close(ignored);
  }
  Accept();
}

void ServerCore::Release(Connection* connection, const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex);
  open.erase(connection);
  auto it = perAddress.find(address);
  if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
  if (open.empty()) drained.notify_all();
}

std::vector<std::shared_ptr<Connection>> ServerCore::OpenConnections() {
  std::vector<std::shared_ptr<Connection>> out;
  std::lock_guard<std::mutex> lock(mutex);
  out.reserve(open.size());
  for (auto& [raw, weak] : open) {
    if (auto strong = weak.lock()) out.push_back(std::move(strong));
  }
  return out;
}

bool ServerCore::WaitDrained(double seconds) {
  std::unique_lock<std::mutex> lock(mutex);
  return drained.wait_for(lock, Seconds(seconds), [this] { return open.empty(); });
}

struct HttpServer::Impl : ServerCore {};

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
  if (!config.webRoot.empty()) {
    impl->files.emplace();
    if (!impl->files->Open(config.webRoot, error)) return false;
  }

  int ioThreads = config.ioThreads;
  if (ioThreads <= 0) {
    ioThreads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, 8);
  }
  for (int i = 0; i < ioThreads; ++i) {
    impl->loops.push_back(std::make_unique<net::io_context>(1));
    impl->work.push_back(net::make_work_guard(*impl->loops.back()));
  }
  if (!impl->Listen(error)) return false;
  impl->acceptRetry = std::make_unique<net::steady_timer>(*impl->loops[0]);
  impl->workers = std::make_unique<WorkerPool>(config.threads);
  impl->Accept();
  for (auto& loop : impl->loops) {
    impl->ioThreads.emplace_back([io = loop.get()] { io->run(); });
  }
  impl_ = std::move(impl);
  return true;
}

bool HttpServer::Running() const { return impl_ && !impl_->stopping; }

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
  Impl& s = *impl_;
  s.stopping = true;
  net::post(*s.loops[0], [&s] {
    boost::system::error_code ignored;
    s.acceptor->close(ignored);
    s.acceptRetry->cancel();
  });
  for (auto& c : s.OpenConnections()) net::post(c->Executor(), [c] { c->StopIfWaiting(); });
  // Requests under way write their replies (with "Connection: close"); past
  // the grace every connection left is closed.
  if (!s.WaitDrained(s.config.stopGraceSeconds)) {
    for (auto& c : s.OpenConnections()) net::post(c->Executor(), [c] { c->Close(); });
    s.WaitDrained(1);
  }
  s.work.clear();
  for (auto& loop : s.loops) loop->stop();
  for (std::thread& t : s.ioThreads) t.join();
  // Handlers still running finish here; their replies have nowhere to go.
  s.workers->Stop();
  // An asynchronous reply posts to its connection's loop, which must still
  // exist then (stopped is fine).
  {
    std::unique_lock<std::mutex> lock(s.mutex);
    s.drained.wait(lock, [&s] { return s.awaited.load() == 0; });
  }
  s.acceptRetry.reset();
  s.acceptor.reset();
  s.loops.clear();  // drops what was still queued, and the connections with it
  impl_.reset();
}

HttpServerStats HttpServer::Stats() const {
  HttpServerStats stats;
  if (!impl_) return stats;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    stats.openConnections = static_cast<std::int64_t>(impl_->open.size());
  }
  stats.acceptedTotal = impl_->accepted;
  stats.refusedTotal = impl_->refused;
  stats.timedOutTotal = impl_->timedOut;
  stats.malformedTotal = impl_->malformed;
  return stats;
}

std::string HttpServer::MetricsText() const {
  HttpServerStats s = Stats();
  char buf[1024];
  std::snprintf(buf, sizeof buf,
                "# HELP velmora_http_connections Open client connections.\n"
                "# TYPE velmora_http_connections gauge\n"
                "velmora_http_connections %lld\n"
                "# HELP velmora_http_connections_accepted_total Connections accepted.\n"
                "# TYPE velmora_http_connections_accepted_total counter\n"
                "velmora_http_connections_accepted_total %llu\n"
                "# HELP velmora_http_connections_refused_total Connections refused over a cap.\n"
                "# TYPE velmora_http_connections_refused_total counter\n"
                "velmora_http_connections_refused_total %llu\n"
                "# HELP velmora_http_connections_timed_out_total Connections closed at a deadline.\n"
                "# TYPE velmora_http_connections_timed_out_total counter\n"
                "velmora_http_connections_timed_out_total %llu\n"
                "# HELP velmora_http_malformed_requests_total Requests the HTTP layer refused.\n"
                "# TYPE velmora_http_malformed_requests_total counter\n"
                "velmora_http_malformed_requests_total %llu\n",
                static_cast<long long>(s.openConnections),
                static_cast<unsigned long long>(s.acceptedTotal),
                static_cast<unsigned long long>(s.refusedTotal),
                static_cast<unsigned long long>(s.timedOutTotal),
                static_cast<unsigned long long>(s.malformedTotal));
  return buf;
}

}  // namespace velmora
