// Counters of the accounts service in the Prometheus text format: calls by
// action and outcome, refused log-in attempts, recovery mails. Lock-free.
// No ticket, token, address or e-mail address is ever a label.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace velmora {

enum class AccountAction : int {
  registration,
  login,
  guest,
  recover,
  reset,
  name,
  statistic,
  leaderboard,
  around,
  count
};

class AccountsMetrics {
 public:
  // code 0 is success.
  void Count(AccountAction action, int code);
  void Limited(bool byAccount);
  void Mail(bool outbox, bool sent);
  std::string Render() const;

 private:
  static constexpr int kActions = static_cast<int>(AccountAction::count);
  // Outcomes: ok, refused (the player's input or state), failed (the service).
  std::atomic<std::uint64_t> calls_[kActions][3] = {};
  std::atomic<std::uint64_t> limited_[2] = {};
  std::atomic<std::uint64_t> mails_[2][2] = {};
};

}  // namespace velmora
