#include "engine/platform/WebRequest.h"

#ifdef __EMSCRIPTEN__
// The browser's transport: the page's fetch, answered on the main thread.
#include "engine/platform/web/FetchWorker.h"
#else
#include <curl/curl.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/Trace.h"
#include "engine/platform/WebTransferResult.h"

namespace velmora {

#ifndef __EMSCRIPTEN__
// The worker thread: owns every curl handle; talks to the main thread only
// through the two queues under the mutex.
class WebWorker {
 public:
  using Result = WebTransferResult;
  static void HandOver(std::deque<Result>& ready);
  static WebWorker& Get();

  void Submit(std::shared_ptr<WebRequest> r) {
    Start();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (deterministic) {
        const bool local = !localBase.empty() && r->url_.compare(0, localBase.size(), localBase) == 0;
        const double wait = local ? double(timeoutSeconds.load()) + 1 : otherSeconds;
        waiting_[r->id_] =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
      }
      pending_.push_back(std::move(r));
      ++inFlight_;
    }
    if (multi_) curl_multi_wakeup(multi_);
  }

  // Hands over what has finished: after waiting for everything in flight
  // (at most maxSeconds) with waitForAll, else for what deterministic runs
  // wait for.
  void Pump(bool waitForAll, double maxSeconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (waitForAll)
      doneCv_.wait_for(lock, std::chrono::duration<double>(maxSeconds), [&] { return inFlight_ == int(done_.size()); });
    else
      WaitForWaited(lock);
    if (done_.empty()) return;  // the usual frame: nothing answered, nothing to hand over
    // The two queues trade their storage, so neither is made anew; a pump
    // from inside a reply's callback gets a queue of its own.
    std::optional<std::deque<Result>> own;
    if (handingOver_) own.emplace();
    std::deque<Result>& ready = own ? *own : ready_;
    ready.swap(done_);
    inFlight_ -= int(ready.size());
    lock.unlock();
    const bool outer = !handingOver_;
    handingOver_ = true;
    HandOver(ready);
    ready.clear();
    if (outer) handingOver_ = false;
  }

  void SetDeterministic(bool on, const std::string& base, double other) {
    std::lock_guard<std::mutex> lock(mutex_);
    deterministic = on;
    localBase = base;
    otherSeconds = other;
  }

  void Shutdown() {
    if (!thread_.joinable()) return;
    stop_ = true;
    if (multi_) curl_multi_wakeup(multi_);
    thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.clear();
    done_.clear();
    waiting_.clear();
    inFlight_ = 0;
  }

  std::atomic<long> timeoutSeconds{60};
  // Set from the main thread, read under the mutex.
  bool deterministic = false;
  std::string localBase;
  double otherSeconds = 1.0;

 private:
  using Clock = std::chrono::steady_clock;

  // Until every request still waited for has been answered or has used up
  // its wait; one that has is never waited for again.
  void WaitForWaited(std::unique_lock<std::mutex>& lock) {
    for (;;) {
      const Clock::time_point now = Clock::now();
      Clock::time_point next = Clock::time_point::max();
      for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->second <= now) {
          it = waiting_.erase(it);
        } else {
          next = std::min(next, it->second);
          ++it;
        }
      }
      if (waiting_.empty()) return;
      doneCv_.wait_until(lock, next);
    }
  }

  // Destroying a std::thread that is still joinable would end the program.
  ~WebWorker() { Shutdown(); }

  void Start() {
    if (thread_.joinable()) return;
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    // Reset before the thread starts; left true by an earlier Shutdown, it would make Run leave at
    // once.
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
  }

  struct Transfer {
    std::shared_ptr<WebRequest> request;
    std::string body;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
  };

  static size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // Replies of this game are small; a runaway one is cut off.
    constexpr size_t kMaxReply = 16u << 20;
    // Returning fewer bytes than offered makes curl abort the transfer with a write error. The
    // limit is 16 * 1048576 = 16777216 bytes, and a body of exactly that size still passes.
    if (t->body.size() + size * count > kMaxReply) return 0;
    t->body.append(data, size * count);
    return size * count;
  }

  void AddTransfer(std::shared_ptr<WebRequest> r) {
    auto* t = new Transfer{std::move(r), {}, {}};
    CURL* e = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_URL, t->request->url_.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT, timeoutSeconds.load());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Velmora");
    if (t->request->isPost_) {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request->postBody_.c_str());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, long(t->request->postBody_.size()));
    }
    if (!t->request->contentType_.empty())
      t->headers = curl_slist_append(t->headers, ("Content-Type: " + t->request->contentType_).c_str());
    for (const std::string& h : t->request->headers_) t->headers = curl_slist_append(t->headers, h.c_str());
    if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl_multi_add_handle(multi_, e);
    active_.push_back(e);
  }

  void Finish(CURL* e, CURLcode code) {
    Transfer* t = nullptr;
    curl_easy_getinfo(e, CURLINFO_PRIVATE, &t);
    Result r;
    r.request = t->request;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &r.code);
    if (code != CURLE_OK) {
      r.error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
    } else if (r.code >= 400) {
      r.error = "HTTP " + std::to_string(r.code);
    }
    // The reply is kept even with an error: callers read the text whatever happened.
    r.body = std::move(t->body);
    curl_multi_remove_handle(multi_, e);
    curl_easy_cleanup(e);
    active_.erase(std::find(active_.begin(), active_.end(), e));
    curl_slist_free_all(t->headers);
    delete t;
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.erase(r.request->id_);
    done_.push_back(std::move(r));
    doneCv_.notify_all();
  }

  void Run() {
    // Kept across turns and traded with pending_: a deque allocates when made.
    std::deque<std::shared_ptr<WebRequest>> fresh;
    while (!stop_) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        fresh.swap(pending_);
      }
      for (auto& r : fresh) AddTransfer(std::move(r));
      fresh.clear();
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* m = curl_multi_info_read(multi_, &left))
        if (m->msg == CURLMSG_DONE) Finish(m->easy_handle, m->data.result);
      curl_multi_poll(multi_, nullptr, 0, 50, nullptr);
    }
    // Drop whatever is still in flight: quitting never waits for the network.
    for (CURL* h : active_) {
      Transfer* t = nullptr;
      curl_easy_getinfo(h, CURLINFO_PRIVATE, &t);
      curl_multi_remove_handle(multi_, h);
      curl_easy_cleanup(h);
      curl_slist_free_all(t->headers);
      delete t;
    }
    active_.clear();
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
  }

  std::mutex mutex_;
  std::condition_variable doneCv_;
  std::deque<std::shared_ptr<WebRequest>> pending_;
  std::deque<Result> done_;
  std::deque<Result> ready_;  // main thread: what Pump hands over
  bool handingOver_ = false;  // main thread
  int inFlight_ = 0;
  // Deterministic runs: when Pump stops waiting for each request in flight.
  std::map<uint64_t, Clock::time_point> waiting_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  CURLM* multi_ = nullptr;
  std::vector<CURL*> active_;  // worker thread only
};

#endif

WebWorker& WebWorker::Get() {
  static WebWorker w;
  return w;
}

// Publishes finished requests to the main thread.
void WebWorker::HandOver(std::deque<Result>& ready) {
  // Handed over in the order they were started, whichever finished first.
  std::sort(ready.begin(), ready.end(), [](const Result& a, const Result& b) { return a.request->id() < b.request->id(); });
  for (Result& r : ready) {
    WebRequest& q = *r.request;
    q.body_ = std::move(r.body);
    q.error_ = std::move(r.error);
    q.responseCode_ = r.code;
    q.done_ = true;
    // The id is written as text, as in the request's "started" event.
    Trace::EventRaw("web", {{"id", "\"" + std::to_string(q.id_) + "\""},
                            {"phase", "\"answered\""},
                            {"code", std::to_string(q.responseCode_)},
                            {"ok", q.error_.empty() ? "true" : "false"},
                            {"bytes", std::to_string(q.body_.size())}});
  }
  for (Result& r : ready) {
    if (!r.request->onDone_) continue;
    // Taken out first: the callback may start requests or drop this one.
    auto callback = std::move(r.request->onDone_);
    r.request->onDone_ = nullptr;
    callback(*r.request);
  }
}

namespace {

// A plain counter, so requests must be started from one thread. Its rising values give Pump the
// starting order.
uint64_t nextId = 1;

// The address without its scheme and host: the embedded service listens on
// a port of the day, and the trace must read the same in every run.
std::string TracePath(const std::string& url) {
  size_t scheme = url.find("://");
  // After "http", the separator is found at 4 and the search starts at 7, past its two slashes. A
  // query string stays in the result.
  size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return slash == std::string::npos ? "/" : url.substr(slash);
}

std::shared_ptr<WebRequest> Begin(std::shared_ptr<WebRequest> r, const char* method) {
  Trace::Event("web", {{"id", std::to_string(r->id())}, {"phase", "started"}, {"method", method}, {"path", TracePath(r->url())}});
  // The queue gets its own shared pointer, so the transfer goes on even if the caller drops the
  // request.
  WebWorker::Get().Submit(r);
  return r;
}

}  // namespace

std::string WebRequest::Escape(const std::string& value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a negative char would index outside the hex table. "a&b c" becomes
  // "a%26b+c", and the byte 0xC3 becomes "%C3".
  for (unsigned char c : value) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += char(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::shared_ptr<WebRequest> WebRequest::PostForm(const std::string& url, const Form& form) {
  // The constructor is private, which rules out std::make_shared.
  std::shared_ptr<WebRequest> r(new WebRequest());
  r->url_ = url;
  r->isPost_ = true;
  r->id_ = nextId++;
  for (size_t i = 0; i < form.size(); ++i) {
    if (i) r->postBody_ += '&';
    r->postBody_ += Escape(form[i].first) + "=" + Escape(form[i].second);
  }
  return Begin(std::move(r), "POST");
}

std::shared_ptr<WebRequest> WebRequest::PostJson(const std::string& url, const std::string& json,
                                                 const std::vector<std::string>& headers) {
  std::shared_ptr<WebRequest> r(new WebRequest());
  r->url_ = url;
  r->isPost_ = true;
  r->id_ = nextId++;
  r->postBody_ = json;
  r->contentType_ = "application/json";
  r->headers_ = headers;
  return Begin(std::move(r), "POST");
}

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) {
  std::shared_ptr<WebRequest> r(new WebRequest());
  // Sent as given, so the caller escapes any query values beforehand.
  r->url_ = url;
  r->id_ = nextId++;
  return Begin(std::move(r), "GET");
}

void WebRequest::Pump() { WebWorker::Get().Pump(false, 0); }

void WebRequest::WaitAll(double seconds) { WebWorker::Get().Pump(true, seconds); }
void WebRequest::Shutdown() { WebWorker::Get().Shutdown(); }
void WebRequest::SetTimeoutSeconds(long seconds) { WebWorker::Get().timeoutSeconds = seconds; }
void WebRequest::SetDeterministic(bool on, const std::string& localBase, double otherSeconds) {
  WebWorker::Get().SetDeterministic(on, localBase, otherSeconds);
}

}  // namespace velmora
