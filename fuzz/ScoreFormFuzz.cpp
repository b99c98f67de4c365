// The checks the score service runs on each posted value: whatever a client
// sends, a value that passes can never break a ranking reply's rows.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/score/ScoreForm.h"

using namespace velmora;

namespace {

bool BreaksRows(std::string_view s) { return s.find_first_of(";\n\r") != std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string out, error;
  std::int64_t whole = 0;
  if (ScoreForm::ParseWhole(text, -1000, 1000, whole) == ScoreForm::Whole::ok && (whole < -1000 || whole > 1000))
    std::abort();
  ScoreForm::CheckIdUser(text, error);
  if (ScoreForm::CleanName(text, out, error) && (BreaksRows(out) || out.size() > ScoreForm::kMaxNameBytes))
    std::abort();
  // A link is percent-encoded after its length is checked: at most 3 bytes for each.
  if (ScoreForm::CleanAvatar(text, out, error) && (BreaksRows(out) || out.size() > 3 * ScoreForm::kMaxAvatarBytes))
    std::abort();
  if (ScoreForm::CleanCountry(text, out, error) &&
      !(out == "Null" || (out.size() == 2 && out[0] >= 'A' && out[0] <= 'Z' && out[1] >= 'A' && out[1] <= 'Z')))
    std::abort();
  if (BreaksRows(ScoreForm::ReplyName(text)) || BreaksRows(ScoreForm::ReplyAvatar(text))) std::abort();
  return 0;
}
