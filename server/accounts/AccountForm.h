// Checks and cleans what a player types into the account screen before the
// service stores it: e-mail addresses, passwords, display names, device ids,
// statistic names. Each check says in one sentence what is wrong.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class AccountForm {
 public:
  static constexpr int kMinPassword = 6;
  static constexpr int kMaxPassword = 128;
  static constexpr int kMinName = 3;
  static constexpr int kMaxName = 25;

  // Trims the ends; `key` is the lower-case form uniqueness is decided on.
  static bool CheckEmail(std::string_view in, std::string& email, std::string& key,
                         std::string& error);
  // Counted in characters (code points), as the player sees them.
  static bool CheckPassword(std::string_view in, std::string& error);
  // Trimmed, normalised (NFC), 3 to 25 characters, no control characters,
  // line breaks or markup; `key` is the case-folded form, so "Rin" and "RIN"
  // are the same name.
  static bool CleanDisplayName(std::string_view in, std::string& name, std::string& key,
                               std::string& error);
  // 1 to 100 printable ASCII characters, no spaces.
  static bool CheckCustomId(std::string_view in, std::string& error);
  static bool CheckTitleId(std::string_view in);
  // 1 to 50 letters, digits, "_", "-" or ".".
  static bool CheckStatisticName(std::string_view in, std::string& error);
  // Characters (code points) of valid UTF-8, or -1 when it is not.
  static long CountCharacters(std::string_view in);
};

}  // namespace velmora
