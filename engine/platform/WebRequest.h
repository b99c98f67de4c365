// HTTP requests as the game waits for them: started on the main thread,
// carried out on a worker thread (libcurl's multi interface), and seen as
// finished, with their reply or error, only on the main thread when
// WebRequest::Pump() hands the results over (once per frame). So a routine
// can poll `isDone()` and read the reply with no locks of its own, and no
// frame ever waits for the network.
//
//   auto r = WebRequest::PostForm(url, {{"table", "useVelmora"}, {"limit", "30"}});
//   co_await WaitUntil{[r] { return r->isDone(); }};
//   if (r->error().empty()) Use(r->text());
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

class WebRequest {
 public:
  using Form = std::vector<std::pair<std::string, std::string>>;

  // A url-encoded form POST.
  static std::shared_ptr<WebRequest> PostForm(const std::string& url, const Form& form);
  // A POST of a JSON body; `headers` are whole lines ("Authorization: ...").
  static std::shared_ptr<WebRequest> PostJson(const std::string& url, const std::string& json,
                                              const std::vector<std::string>& headers = {});
  // A GET returning text or bytes.
  static std::shared_ptr<WebRequest> Get(const std::string& url);

  bool isDone() const { return done_; }
  // Empty on success; the transport's or the server's error otherwise
  // ("HTTP 500", "Couldn't connect to server", ...).
  const std::string& error() const { return error_; }
  const std::string& text() const { return body_; }
  std::vector<uint8_t> bytes() const { return {body_.begin(), body_.end()}; }
  long responseCode() const { return responseCode_; }
  const std::string& url() const { return url_; }
  uint64_t id() const { return id_; }
  // Called on the main thread by the Pump that hands the reply over, after
  // isDone() turned true: for code with no routine to wait in. Set it right
  // after starting the request (a reply is never handed over before the
  // next Pump).
  void OnDone(std::function<void(const WebRequest&)> callback) { onDone_ = std::move(callback); }

  // Hands finished requests over to the main thread; called once per frame.
  static void Pump();
  // Waits for every request in flight (at most `seconds`), for tests and shutdown.
  static void WaitAll(double seconds);
  // Stops the worker; requests still in flight are dropped (never blocks long).
  static void Shutdown();
  // Time limit of each transfer, seconds (a transfer that never answers ends as an error).
  static void SetTimeoutSeconds(long seconds);
  // Headless runs: each Pump waits for the requests started so far, so that
  // replies land in the same frame on every run. A request to an address
  // under `localBase` (the embedded services) is waited for until it is
  // answered (bounded only by the transfer time limit); a request anywhere
  // else (a named server, a geocoder, an avatar host) for at most
  // `otherSeconds` of wall time from its start, after which it lands when it
  // lands, as in a window: a server that never answers must not stop a
  // headless game's clock. Off, nothing is waited for.
  static void SetDeterministic(bool on, const std::string& localBase = "", double otherSeconds = 1.0);

  // Url-encodes one form value.
  static std::string Escape(const std::string& value);

 private:
  friend class WebWorker;
  WebRequest() = default;
  std::string url_;
  std::string postBody_;
  std::string contentType_;
  std::vector<std::string> headers_;
  bool isPost_ = false;
  std::function<void(const WebRequest&)> onDone_;
  uint64_t id_ = 0;
  // Written by the worker, published by Pump.
  std::string body_;
  std::string error_;
  long responseCode_ = 0;
  bool done_ = false;
};

}  // namespace velmora
