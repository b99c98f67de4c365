// Reads application/x-www-form-urlencoded text, the form the game posts and
// the query of a request target. Pure functions of their input: no state, no
// allocation beyond the output, nothing thrown, so that a fuzzer can drive
// them directly.
#pragma once

#include <string>
#include <string_view>

#include "server/http/HttpMessage.h"

namespace velmora {

// Appends the fields of `text` ("a=1&b=x+y") to `fields` in their order,
// decoded, every occurrence kept (a field given twice stays twice, so that a
// service can refuse it). Empty pieces ("a=1&&b=2", a trailing "&") are
// skipped; a piece without "=" is a field with an empty value. A "%" that is
// not followed by two hex digits makes the whole text refused: `fields` is
// left as it was and `error` says why.
bool ParseUrlEncodedForm(std::string_view text, HttpFields& fields, std::string& error);

// Decodes %XX escapes (and "+" as a space when plusIsSpace) into `out`;
// false when an escape is cut short or not hex.
bool DecodePercent(std::string_view text, bool plusIsSpace, std::string& out);

}  // namespace velmora
