// UTF-8 decoding for the services' checks of client text and for cleaning
// what they write back out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora {

// Decodes one UTF-8 sequence at text[i]; returns its length and sets cp, or
// returns 0 when the bytes are not well-formed (overlong forms, surrogates
// and sequences cut short included).
std::size_t Utf8Length(std::string_view text, std::size_t i, std::uint32_t& cp);

}  // namespace velmora
