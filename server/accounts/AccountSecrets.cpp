/*
 * Wraps libsodium for two kinds of secret. Passwords get a slow, salted hash that is checked by
 * recomputing it, while tokens are long random values whose fast, unkeyed hash is the same each
 * time and so can be looked up. Init must succeed before the other calls are used.
 */
#include "server/accounts/AccountSecrets.h"

#include <sodium.h>

namespace velmora {

bool AccountSecrets::Init() { return sodium_init() >= 0; }

bool AccountSecrets::HashPassword(std::string_view password, std::string& hash) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return false;  // out of memory
  }
  // The string is zero-terminated and holds its own salt and cost settings, so VerifyPassword
  // needs nothing else.
  hash = out;
  sodium_memzero(out, sizeof out);
  return true;
}

bool AccountSecrets::VerifyPassword(const std::string& hash, std::string_view password) {
  if (hash.empty()) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string AccountSecrets::NewToken() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char text[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(text, sizeof text, bytes, sizeof bytes,
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  sodium_memzero(bytes, sizeof bytes);
  return text;
}

std::string AccountSecrets::TokenHash(std::string_view token) {
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  char hex[crypto_generichash_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

}  // namespace velmora
