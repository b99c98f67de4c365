// The accounts service: registration and log-in by e-mail and password,
// device (guest) log-in, recovery mail and the page that sets a new password,
// display names, statistics and their leaderboards, as JSON routes on the
// backend's HTTP layer (docs/server.md lists them). Every call but the
// log-ins, registration and recovery needs a session ticket in the
// Authorization header. This header stays free of the SQLite, libsodium and
// curl headers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/http/HttpMessage.h"

namespace velmora {

struct AccountsServiceConfig {
  // sqlite:PATH (the file and its directory are made when missing) or
  // postgres://... Empty: as the backend chooses (server/Backend.h).
  std::string db;
  // The titles served; a request names one. The game's default is the first.
  std::vector<std::string> titles = {"velmora"};
  // Session tickets live this long; recovery tokens this long.
  std::int64_t ticketSeconds = 24 * 3600;
  std::int64_t recoverySeconds = 3600;
  // Log-in, registration and recovery attempts: token buckets per client
  // address and per account (e-mail address or device). 0 lifts one.
  double loginAddressRate = 1;
  double loginAddressBurst = 30;
  double loginAccountRate = 0.1;
  double loginAccountBurst = 10;
  // Password hashes at once; each takes 64 MiB for a moment.
  int hashSlots = 2;
  // Recovery mail: an SMTP relay, else files in outboxDir (empty: "outbox"
  // beside a SQLite account store; with a PostgreSQL one and neither set,
  // recovery mail is refused).
  std::string smtpUrl;
  std::string smtpUser;
  std::string smtpPassword;
  // Certificates to trust for the relay's TLS (a private CA); empty: the
  // system's.
  std::string smtpCaFile;
  std::string mailFrom = "Velmora <no-reply@velmora.invalid>";
  std::string outboxDir;
  // Where players reach the reset page ("https://host/"); empty: the
  // backend's own address.
  std::string publicUrl;
  // Unix seconds; the system clock when empty (tests move time).
  std::function<std::int64_t()> clock;
};

class AccountsService {
 public:
  // A refusal's name, for the request log.
  static constexpr const char* kErrorHeader = "X-Velmora-Error";

  AccountsService();
  ~AccountsService();
  AccountsService(const AccountsService&) = delete;
  AccountsService& operator=(const AccountsService&) = delete;

  // Opens the store. `notice` gets the one-time notes of the start (where
  // the recovery mail goes).
  bool Open(const AccountsServiceConfig& config, std::function<void(std::string_view)> notice,
            std::string& error);
  // The backend's address, for the link in the recovery mail when no
  // public address is set.
  void SetBaseAddress(const std::string& base);
  void AddRoutes(HttpRoutes& routes);
  bool Healthy(std::string& error);
  // Prometheus text lines of the service.
  std::string Metrics() const;
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
