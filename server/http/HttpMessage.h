// A request and its reply as the services see them, apart from the HTTP
// layer that reads and writes them, and the table that routes one to the
// other. Services register handlers here and never see the transport, so the
// layer under them can change without touching a service.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method;      // "GET", "POST", ...
  std::string path;        // without the query
  std::string remoteAddr;  // the client's address, without the port
  // Query and url-encoded form fields, decoded, every occurrence kept.
  HttpFields params;
  // Why the form could not be read (a bad escape, a multipart or other body
  // that is not a url-encoded form); empty when it was. A service that reads
  // params refuses the request with this reason.
  std::string formError;
  HttpFields headers;  // names in lower case
  std::string body;

  // The first value of a header (name in lower case), or empty.
  std::string_view Header(std::string_view name) const;
};

// An open file that a reply sends as its body. The layer streams it a chunk
// at a time, so a large file is never read whole into memory; the descriptor
// is closed when the last reply holding it is gone.
class HttpFile {
 public:
  HttpFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~HttpFile();
  HttpFile(const HttpFile&) = delete;
  HttpFile& operator=(const HttpFile&) = delete;
  int Descriptor() const { return fd_; }
  std::uint64_t Size() const { return size_; }

 private:
  int fd_;
  std::uint64_t size_;
};

struct HttpResponse {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain; charset=utf-8";
  HttpFields headers;
  // When set, the body is this file instead of `body`. A reply to HEAD
  // carries the length of its body and not the body itself.
  std::shared_ptr<const HttpFile> file;

  void SetHeader(std::string name, std::string value);
  std::string_view Header(std::string_view name) const;  // case-insensitive
  void SetContent(std::string text, std::string type) {
    body = std::move(text);
    contentType = std::move(type);
  }
};

using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;
// Hands over the reply of an asynchronous handler; call it once, from any
// thread. The request stays valid until then.
using HttpReply = std::function<void(HttpResponse)>;
using HttpAsyncHandler = std::function<void(const HttpRequest&, HttpReply)>;

// Exact paths to handlers, per method. Handlers run on the layer's threads,
// several at once, so they must be safe to call concurrently.
class HttpRoutes {
 public:
  struct Route {
    std::string method;
    std::string path;
    HttpHandler handler;
    bool quick = false;
    HttpAsyncHandler async;  // set for AddAsync routes, instead of handler
  };

  // The handler runs on a worker thread, where it may wait (for a commit, a
  // password hash, another server).
  void Add(std::string method, std::string path, HttpHandler handler);
  // The handler never waits (it reads memory under a short lock), so it runs
  // on the thread that read the request and saves two thread hand-overs.
  void AddQuick(std::string method, std::string path, HttpHandler handler);
  // The handler starts the work on the thread that read the request and
  // replies when the work is done (a score post, when its commit is), so no
  // thread waits for it.
  void AddAsync(std::string method, std::string path, HttpAsyncHandler handler);
  const HttpHandler* Find(std::string_view method, std::string_view path) const;
  const Route* FindRoute(std::string_view method, std::string_view path) const;
  bool HasPath(std::string_view path) const;

 private:
  std::vector<Route> routes_;
};

}  // namespace velmora
