// A url-encoded form or query as any client sends it: refused whole with a
// reason, or read into fields that, encoded again, read back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/http/UrlEncodedForm.h"

using namespace velmora;

namespace {

void Encode(std::string_view s, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  HttpFields fields;
  std::string error;
  if (!ParseUrlEncodedForm(text, fields, error)) {
    if (!fields.empty() || error.empty()) std::abort();
    return 0;
  }
  std::string again;
  for (const auto& [name, value] : fields) {
    if (!again.empty()) again += '&';
    Encode(name, again);
    again += '=';
    Encode(value, again);
  }
  HttpFields reread;
  if (!ParseUrlEncodedForm(again, reread, error) || reread != fields) std::abort();
  return 0;
}
