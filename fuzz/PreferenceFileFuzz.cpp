// The preference store's file: any bytes are refused or read; what is read
// writes back to a file that reads as the same entries.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/platform/PreferenceFile.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  PreferenceFile::Entries entries;
  std::string error;
  if (!PreferenceFile::Parse(bytes, entries, error)) {
    if (!entries.empty() || error.empty()) std::abort();  // a refusal leaves nothing and says why
    return 0;
  }
  const std::string again = PreferenceFile::Format(entries);
  PreferenceFile::Entries reread;
  if (!PreferenceFile::Parse(again, reread, error) || reread != entries) std::abort();
  if (PreferenceFile::Format(reread) != again) std::abort();
  return 0;
}
