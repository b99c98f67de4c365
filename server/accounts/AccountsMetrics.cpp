/*
 * Counts calls, refused attempts and mails, and prints the totals as Prometheus text. Count,
 * Limited and Mail each raise one atomic cell chosen by array index, and Render walks the same
 * arrays with the same index meanings to attach the labels. Relaxed order is enough because no
 * other data depends on the counters, though a Render during traffic may mix older and newer
 * totals.
 */
#include "server/accounts/AccountsMetrics.h"

namespace velmora {

namespace {

// Indexed by AccountAction, so the order must follow that enum. An action added there without a
// word here would make Render read past the end.
constexpr const char* kActionNames[] = {"register", "login",       "guest",
                                        "recover",  "reset",       "name",
                                        "statistic", "leaderboard", "around"};
constexpr const char* kOutcomes[] = {"ok", "refused", "failed"};

}  // namespace

void AccountsMetrics::Count(AccountAction action, int code) {
  // Code 0 lands in column 0, 1201 and anything from 1500 up in column 2, and the rest, such as
  // 1499, in column 1.
  int outcome = code == 0 ? 0 : code >= 1500 || code == 1201 ? 2 : 1;
  calls_[static_cast<int>(action)][outcome].fetch_add(1, std::memory_order_relaxed);
}

void AccountsMetrics::Limited(bool byAccount) {
  limited_[byAccount ? 1 : 0].fetch_add(1, std::memory_order_relaxed);
}

void AccountsMetrics::Mail(bool outbox, bool sent) {
  mails_[outbox ? 1 : 0][sent ? 0 : 1].fetch_add(1, std::memory_order_relaxed);
}

std::string AccountsMetrics::Render() const {
  std::string out;
  out += "# HELP velmora_accounts_calls_total Calls of the accounts service by action and outcome.\n";
  out += "# TYPE velmora_accounts_calls_total counter\n";
  for (int a = 0; a < kActions; ++a) {
    for (int o = 0; o < 3; ++o) {
      out += "velmora_accounts_calls_total{action=\"";
      out += kActionNames[a];
      out += "\",outcome=\"";
      out += kOutcomes[o];
      out += "\"} " + std::to_string(calls_[a][o].load(std::memory_order_relaxed)) + "\n";
    }
  }
  out += "# HELP velmora_accounts_limited_total Log-in attempts refused by a rate limit.\n";
  out += "# TYPE velmora_accounts_limited_total counter\n";
  out += "velmora_accounts_limited_total{scope=\"address\"} " +
         std::to_string(limited_[0].load(std::memory_order_relaxed)) + "\n";
  out += "velmora_accounts_limited_total{scope=\"account\"} " +
         std::to_string(limited_[1].load(std::memory_order_relaxed)) + "\n";
  out += "# HELP velmora_accounts_mails_total Recovery mails by way and result.\n";
  out += "# TYPE velmora_accounts_mails_total counter\n";
  for (int via = 0; via < 2; ++via) {
    for (int r = 0; r < 2; ++r) {
      out += "velmora_accounts_mails_total{via=\"";
      out += via ? "outbox" : "smtp";
      out += "\",result=\"";
      out += r ? "failed" : "sent";
      out += "\"} " + std::to_string(mails_[via][r].load(std::memory_order_relaxed)) + "\n";
    }
  }
  return out;
}

}  // namespace velmora
