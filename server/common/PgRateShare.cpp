/*
 * Shares spent tokens between nodes from one background thread. Start opens a connection to listen
 * and another to send, turns on recording and launches Loop. Loop waits on the listener's socket,
 * hands what arrives to Apply, and about every 100 ms calls Send, which empties the limiters'
 * counts into notifications. Once the thread runs, both connections are its own, and the
 * destructor joins it before the members go.
 */
#include "server/common/PgRateShare.h"

#include <poll.h>

#include <chrono>
#include <random>
#include <sstream>

#include "server/common/PgConnection.h"
#include "server/common/RateLimiter.h"

namespace velmora {

namespace {

// Must stay lower case: LISTEN folds an unquoted name to lower case, while pg_notify takes its
// channel name as given.
constexpr const char* kChannel = "velmora_rate";
constexpr auto kInterval = std::chrono::milliseconds(100);
// A notification's payload must stay under 8000 bytes.
constexpr std::size_t kMaxPayload = 7000;

}  // namespace

std::unique_ptr<PgRateShare> PgRateShare::Start(const std::string& conninfo, Limiters limiters,
                                                std::string& error) {
  std::unique_ptr<PgRateShare> share(new PgRateShare());
  share->conninfo_ = conninfo;
  for (auto& [name, limiter] : limiters) {
    if (limiter->Enabled()) share->limiters_.emplace_back(name, limiter);
  }
  // With nothing to share there is no connection and no thread, which is why the destructor tests
  // joinable.
  if (share->limiters_.empty()) return share;
  std::random_device random;
  share->node_ = std::to_string(random()) + std::to_string(random());
  share->listener_ = PgConnection::Connect(conninfo, error);
  share->sender_ = share->listener_ ? PgConnection::Connect(conninfo, error) : nullptr;
  // sender_ is also null when the listener failed, so this one test covers both and guards the use
  // of listener_.
  if (!share->sender_ || !share->listener_->Exec(std::string("LISTEN ") + kChannel, error)) {
    error = "cannot share rate limits: " + error;
    return nullptr;
  }
  // Recording starts only once both connections work; otherwise the counts would pile up with no
  // thread to take them.
  for (auto& entry : share->limiters_) entry.second->RecordSpent(true);
  share->thread_ = std::thread([s = share.get()] { s->Loop(); });
  return share;
}

PgRateShare::~PgRateShare() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

void PgRateShare::Loop() {
  auto next = std::chrono::steady_clock::now() + kInterval;
  while (!stopping_) {
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        next - std::chrono::steady_clock::now());
    std::string error;
    // A notification can end the wait early, and the next pass waits only for what is left: one
    // that arrives 20 ms into a 60 ms wait leaves about 40 ms. Once the time is up, control falls
    // through to Send.
    if (listener_ && wait.count() > 0) {
      pollfd p{listener_->Socket(), POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(wait.count()));
      std::vector<std::string> payloads;
      if (listener_->TakeNotifications(payloads, error)) {
        for (const std::string& payload : payloads) Apply(payload);
      } else {
        listener_.reset();
      }
      continue;
    }
    if (!listener_) {
      // The connection broke: listen again (what was said meanwhile is lost,
      // which only loosens the limit for a moment).
      listener_ = PgConnection::Connect(conninfo_, error);
      if (listener_ && !listener_->Exec(std::string("LISTEN ") + kChannel, error)) listener_.reset();
      if (!listener_) std::this_thread::sleep_for(kInterval);
    }
    // Counted from now rather than from the last due time, so a slow reconnect is not followed by
    // a burst of catch-up sends.
    next = std::chrono::steady_clock::now() + kInterval;
    Send();
  }
}

// Lines "scope key count" after a first line with the node's name; keys are
// client addresses and device ids, which hold no spaces or line feeds.
void PgRateShare::Send() {
  std::string payload;
  auto flush = [&] {
    if (payload.empty()) return;
    std::string error;
    if (!sender_ || !sender_->Ok()) sender_ = PgConnection::Connect(conninfo_, error);
    if (sender_) {
      sender_->Query("SELECT pg_notify($1, $2)", {std::string(kChannel), node_ + "\n" + payload},
                     nullptr, error);
    }
    payload.clear();
  };
  for (auto& [name, limiter] : limiters_) {
    for (const auto& [key, count] : limiter->TakeSpent()) {
      payload += name + ' ' + key + ' ' + std::to_string(count) + '\n';
      // The check follows the append, so a payload can pass 7000 bytes by part of a line. That
      // excess and the node's line must fit in what remains below 8000.
      if (payload.size() > kMaxPayload) flush();
    }
  }
  flush();
}

void PgRateShare::Apply(const std::string& payload) {
  std::istringstream lines(payload);
  std::string node;
  // The database delivers a notification to its sender's node as well; applying it would charge
  // the same requests twice.
  if (!std::getline(lines, node) || node == node_) return;
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string scope;
    std::string key;
    int count = 0;
    if (!(fields >> scope >> key >> count) || count <= 0) continue;
    for (auto& [name, limiter] : limiters_) {
      if (name == scope) limiter->Charge(key, count);
    }
  }
  ++received_;
}

}  // namespace velmora
