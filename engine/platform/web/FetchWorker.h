// The browser build's transport of WebRequest: the page's own fetch
// (emscripten's Fetch API), which answers on the main thread between
// frames; Pump hands the answers over as the desktop's worker does. The
// browser has no thread to wait on, so nothing here ever blocks: WaitAll
// and the headless waits hand over only what has already arrived.
// Included by WebRequest.cpp only.
#pragma once

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/WebRequest.h"
#include "engine/platform/WebTransferResult.h"

namespace velmora {

class WebWorker {
 public:
  using Result = WebTransferResult;
  static void HandOver(std::deque<Result>& ready);
  static WebWorker& Get();

  void Submit(std::shared_ptr<WebRequest> r) {
    auto* t = new Transfer;
    t->worker = this;
    t->request = std::move(r);
    const WebRequest& q = *t->request;
    // Header names and values, as the Fetch API wants them, then a null.
    if (!q.contentType_.empty()) {
      t->headerText.push_back("Content-Type");
      t->headerText.push_back(q.contentType_);
    } else if (q.isPost_) {
      t->headerText.push_back("Content-Type");
      t->headerText.push_back("application/x-www-form-urlencoded");
    }
    for (const std::string& h : q.headers_) {
      size_t colon = h.find(':');
      if (colon == std::string::npos || colon == 0) continue;
      size_t value = h.find_first_not_of(' ', colon + 1);
      t->headerText.push_back(h.substr(0, colon));
      t->headerText.push_back(value == std::string::npos ? std::string() : h.substr(value));
    }
    for (const std::string& s : t->headerText) t->headers.push_back(s.c_str());
    t->headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, q.isPost_ ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.requestHeaders = t->headers.data();
    if (q.isPost_) {
      attr.requestData = q.postBody_.data();
      attr.requestDataSize = q.postBody_.size();
    }
    attr.timeoutMSecs = unsigned(std::max(1L, timeoutSeconds) * 1000);
    attr.userData = t;
    attr.onsuccess = &Finished;
    attr.onerror = &Finished;
    ++inFlight_;
    emscripten_fetch(&attr, q.url_.c_str());
  }

  void Pump(bool, double) {
    if (done_.empty()) return;
    std::deque<Result> ready;
    ready.swap(done_);
    inFlight_ -= int(ready.size());
    HandOver(ready);
  }

  void SetDeterministic(bool, const std::string&, double) {}
  // A transfer still running finishes into a queue no one reads.
  void Shutdown() { done_.clear(); }

  long timeoutSeconds = 60;

 private:
  struct Transfer {
    WebWorker* worker = nullptr;
    std::shared_ptr<WebRequest> request;
    std::vector<std::string> headerText;
    std::vector<const char*> headers;
  };

  static void Finished(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    Result r;
    r.request = std::move(t->request);
    r.code = long(fetch->status);
    // Replies of this game are small; a runaway one is refused, as on the desktop.
    constexpr uint64_t kMaxReply = 16u << 20;
    if (fetch->status == 0) {
      // The browser tells a script nothing more of a failed transfer.
      r.error = "Couldn't connect to server";
    } else if (fetch->numBytes > kMaxReply) {
      r.error = "reply too large";
    } else {
      if (fetch->data && fetch->numBytes > 0) r.body.assign(fetch->data, size_t(fetch->numBytes));
      if (r.code >= 400) r.error = "HTTP " + std::to_string(r.code);
    }
    t->worker->done_.push_back(std::move(r));
    emscripten_fetch_close(fetch);
    delete t;
  }

  std::deque<Result> done_;
  int inFlight_ = 0;
};

}  // namespace velmora
