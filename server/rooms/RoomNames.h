// Room and player names: what the service accepts, and the reason shown to
// the player when it does not. A name is 1 to kMaxNameChars characters of
// valid UTF-8, with no control characters and not blank; its spaces at
// either end are not part of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::room {

inline constexpr std::size_t kMaxNameChars = 24;
// Template and method names of networked copies and remote calls.
inline constexpr std::size_t kMaxIdentifierBytes = 64;

// The name without its surrounding spaces, or false with a reason.
bool CheckName(std::string_view name, const char* what, std::string& out, std::string& reason);
// Letters, digits, '_', '(', ')' and '.', 1 to kMaxIdentifierBytes bytes.
bool IsIdentifier(std::string_view name);

}  // namespace velmora::room
