// Strict UTF-8 checking for text that comes from files: what may be kept as
// it is and what must be written as escapes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// Length of the valid UTF-8 sequence starting at `p`, or 0 when the bytes
// there are not one (overlong forms, surrogates and code points past
// U+10FFFF included).
size_t Utf8SequenceLength(const unsigned char* p, size_t available);

// The text with control characters and bytes that are not valid UTF-8
// written as \xHH (and, with `quotes`, '"' and '\' escaped too), so that a
// message quoting a broken file never carries its raw bytes.
std::string EscapeForMessage(std::string_view text, bool quotes = false);

}  // namespace velmora
