// The page a player opens from the recovery mail to set a new password:
// plain HTML with the code (filled in from the link) and the new password
// twice. Every value is escaped.
#pragma once

#include <string>

namespace velmora {

class ResetPage {
 public:
  static std::string Form(const std::string& token, const std::string& error);
  static std::string Done();
  static std::string Escape(const std::string& text);
};

}  // namespace velmora
