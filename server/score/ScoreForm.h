// Checks and cleans the values of the game's score forms. A ranking reply is
// "name;avatar;score" rows joined by line feeds, so a posted name or link must
// never bring a line feed or a ";" into it: names lose them on the way in and
// again on the way out (rows stored by an older server or edited by hand),
// links get them percent-encoded so that they still point where they did.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class ScoreForm {
 public:
  static constexpr std::size_t kMaxIdUser = 128;
  static constexpr std::size_t kMaxNameChars = 64;
  static constexpr std::size_t kMaxNameBytes = 256;
  static constexpr std::size_t kMaxAvatarBytes = 512;

  enum class Whole { ok, notWhole, outOfRange };
  // Decimal digits with an optional leading '-', nothing else; within [lo, hi].
  static Whole ParseWhole(std::string_view text, std::int64_t lo, std::int64_t hi,
                          std::int64_t& out);

  static bool CheckIdUser(std::string_view idUser, std::string& error);
  static bool CleanName(std::string_view name, std::string& out, std::string& error);
  static bool CleanAvatar(std::string_view avatar, std::string& out, std::string& error);
  // "Null" (also for an empty value) or two letters, returned in upper case.
  static bool CleanCountry(std::string_view country, std::string& out, std::string& error);

  // Last guards when a reply row is written.
  static std::string ReplyName(std::string_view name);
  static std::string ReplyAvatar(std::string_view avatar);
};

}  // namespace velmora
