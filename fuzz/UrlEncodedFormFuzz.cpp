// The url-encoded form reader fed any bytes: a refused text leaves the
// fields as they were, an accepted one yields no more fields than pieces,
// and every byte written as %XX decodes back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/http/UrlEncodedForm.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  HttpFields fields = {{"kept", "x"}};
  std::string error;
  const bool ok = ParseUrlEncodedForm(text, fields, error);
  if (!ok && (fields.size() != 1 || error.empty())) std::abort();
  std::size_t pieces = 1;
  for (char c : text) pieces += c == '&';
  if (ok && fields.size() > pieces + 1) std::abort();

  static const char* hex = "0123456789ABCDEF";
  std::string escaped;
  for (unsigned char c : text) {
    escaped += '%';
    escaped += hex[c >> 4];
    escaped += hex[c & 15];
  }
  std::string decoded;
  if (!DecodePercent(escaped, true, decoded) || decoded != text) std::abort();
  return 0;
}
