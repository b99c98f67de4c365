// Passwords, session tickets and recovery tokens. Passwords are kept only as
// argon2id strings (libsodium, interactive limits); tickets and tokens are
// random and kept only as their hashes, so a copy of the store lets nobody
// sign in. None of these values may reach a log line or a metric.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

class AccountSecrets {
 public:
  // Readies libsodium; false when it cannot start (no randomness).
  static bool Init();
  static bool HashPassword(std::string_view password, std::string& hash);
  static bool VerifyPassword(const std::string& hash, std::string_view password);
  // 32 random bytes as URL-safe base64 (43 characters).
  static std::string NewToken();
  // What the store keeps of a ticket or token: its BLAKE2b hash, in hex.
  static std::string TokenHash(std::string_view token);
};

}  // namespace velmora
