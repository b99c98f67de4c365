/*
 * Turns a map of preferences into quoted, line-based text and back. FormatInto writes the header,
 * a fixed comment, one line per entry and the end line, with AppendQuoted escaping keys and texts.
 * Parse first checks the raw bytes as UTF-8, then walks the lines and hands each entry line to
 * ParseEntry, which pulls its tokens through a LineReader. Errors travel up as a bare reason, and
 * Parse puts the line number in front. No state is kept between calls.
 */
#include "engine/platform/PreferenceFile.h"

#include <charconv>

#include "engine/core/Utf8Sequence.h"

namespace velmora {

namespace {

constexpr std::string_view kComment =
    "# Saved data of Velmora. Edit only while the game is closed; the format is described in "
    "docs/preferences.md.";
constexpr std::string_view kEnd = "end";
constexpr std::string_view kKindInt = "int";
constexpr std::string_view kKindString = "string";
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one line's tokens left to right; every Read* returns false with
// `error` set on the first thing that does not fit.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : line_(line) {}

  bool AtEnd() const { return pos_ == line_.size(); }

  // Returns whether any blank was skipped.
  bool SkipBlanks() {
    size_t start = pos_;
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
    return pos_ != start;
  }

  // Takes the longest run of a to z, which may be empty; ParseEntry compares it with the known
  // kinds and refuses the rest. The view points into the line's own text.
  std::string_view ReadWord() {
    size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] >= 'a' && line_[pos_] <= 'z') ++pos_;
    return line_.substr(start, pos_ - start);
  }

  bool ReadChar(char expected) {
    if (pos_ < line_.size() && line_[pos_] == expected) {
      ++pos_;
      return true;
    }
    return false;
  }

  // Starts at the opening quote and leaves pos_ just after the closing one. Escapes are decoded,
  // so out can hold bytes that are not valid UTF-8. On failure out keeps what was decoded so far.
  bool ReadQuoted(std::string& out, std::string& error) {
    out.clear();
    if (!ReadChar('"')) {
      error = "expected a quoted string";
      return false;
    }
    while (pos_ < line_.size()) {
      const char c = line_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        if (IsControl(static_cast<unsigned char>(c)) && c != '\t') {
          error = "control character inside a string (write it as \\xHH)";
          return false;
        }
        out += c;
        continue;
      }
      // A backslash as the line's last byte has nothing to escape, so it ends as an unclosed
      // string.
      if (pos_ == line_.size()) break;
      const char e = line_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
          // The bound covers both digits before either is read. \x1F gives 1 * 16 + 15 = 31.
          int hi = pos_ + 1 < line_.size() ? HexValue(line_[pos_]) : -1;
          int lo = hi >= 0 ? HexValue(line_[pos_ + 1]) : -1;
          if (lo < 0) {
            error = "\\x must be followed by two hexadecimal digits";
            return false;
          }
          out += static_cast<char>(hi * 16 + lo);
          pos_ += 2;
          break;
        }
        default:
          error = std::string("unknown escape \\") + e;
          return false;
      }
    }
    error = "string not closed";
    return false;
  }

  // Marks off an optional minus and digits, then lets from_chars convert exactly that span. A lone
  // minus or a leading plus is no integer, while 2147483648 is reported as out of range. Text
  // right after the digits, as in 3x, is left for ParseEntry's end check.
  bool ReadInt(int32_t& out, std::string& error) {
    size_t start = pos_;
    if (pos_ < line_.size() && line_[pos_] == '-') ++pos_;
    while (pos_ < line_.size() && line_[pos_] >= '0' && line_[pos_] <= '9') ++pos_;
    const char* first = line_.data() + start;
    const char* last = line_.data() + pos_;
    auto [parsedEnd, parseError] = std::from_chars(first, last, out);
    if (parseError == std::errc::result_out_of_range) {
      error = "integer outside the 32-bit range";
      return false;
    }
    if (parseError != std::errc() || parsedEnd != last) {
      error = "expected an integer";
      return false;
    }
    return true;
  }

 private:
  std::string_view line_;
  size_t pos_ = 0;
};

bool ParseEntry(std::string_view line, std::string& key, PreferenceValue& value,
                std::string& error) {
  LineReader reader(line);
  reader.SkipBlanks();
  const std::string_view kind = reader.ReadWord();
  if (kind != kKindInt && kind != kKindString) {
    error = "expected \"int\", \"string\" or \"end\"";
    return false;
  }
  // The blank after the kind is required, while those around the equals sign are optional.
  if (!reader.SkipBlanks()) {
    error = "expected a blank after the kind";
    return false;
  }
  if (!reader.ReadQuoted(key, error)) return false;
  reader.SkipBlanks();
  if (!reader.ReadChar('=')) {
    error = "expected \"=\" after the key";
    return false;
  }
  reader.SkipBlanks();
  // Parse passes the same object for each line, so the last line's fields must go: an int after a
  // string would otherwise carry that string's text into the map.
  value = PreferenceValue{};
  if (kind == kKindInt) {
    value.isInt = true;
    if (!reader.ReadInt(value.intValue, error)) return false;
  } else if (!reader.ReadQuoted(value.text, error)) {
    return false;
  }
  reader.SkipBlanks();
  if (!reader.AtEnd()) {
    error = "unexpected text after the value";
    return false;
  }
  return true;
}

// A line of blanks gives an empty view. With two spaces before "end", first is 2, the last letter
// is at 4, and the length is 4 + 1 - 2 = 3.
std::string_view TrimBlanks(std::string_view line) {
  size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t") + 1 - first);
}

}  // namespace

void PreferenceFile::AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = bytes[i];
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (IsControl(c)) {
            out += "\\x";
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    // A length of 0 means no valid sequence starts here. Only this one byte is then escaped and
    // the scan moves on by one, so the text behind it is still judged on its own. The byte 0xFF
    // comes out as \xFF.
    size_t length = Utf8SequenceLength(bytes + i, text.size() - i);
    if (length == 0) {
      out += "\\x";
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  out += '"';
}

std::string PreferenceFile::Format(const Entries& entries) {
  std::string out;
  FormatInto(entries, out);
  return out;
}

void PreferenceFile::FormatInto(const Entries& entries, std::string& out) {
  // The 3 is for the line ends of header, comment and end. The 24 covers what an entry needs
  // besides key and text: at most 4 + 2 + 3 + 11 + 1 = 21 for an integer line. Escapes can take
  // more, and then the string grows.
  size_t estimate = kHeader.size() + kComment.size() + kEnd.size() + 3;
  for (const auto& [key, value] : entries) {
    estimate += key.size() + value.text.size() + 24;
  }
  out.clear();
  out.reserve(estimate);
  out += kHeader;
  out += '\n';
  out += kComment;
  out += '\n';
  for (const auto& [key, value] : entries) {
    out += value.isInt ? kKindInt : kKindString;
    out += ' ';
    AppendQuoted(out, key);
    out += " = ";
    if (value.isInt) {
      char digits[16];
      auto end = std::to_chars(digits, digits + sizeof digits, value.intValue).ptr;
      out.append(digits, end);
    } else {
      AppendQuoted(out, value.text);
    }
    out += '\n';
  }
  out += kEnd;
  out += '\n';
}

bool PreferenceFile::Parse(std::string_view bytes, Entries& entries, std::string& error) {
  entries.clear();
  auto fail = [&](int lineNumber, const std::string& reason) {
    entries.clear();
    error = "line " + std::to_string(lineNumber) + ": " + reason;
    return false;
  };

  // An editor may have added a byte-order mark; it carries no meaning here.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);

  const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
  int lineNumber = 1;
  // The whole text is checked before any line is read, so bad bytes inside a comment fail the file
  // too.
  for (size_t i = 0; i < bytes.size();) {
    if (raw[i] == '\n') ++lineNumber;
    size_t length = Utf8SequenceLength(raw + i, bytes.size() - i);
    if (length == 0) return fail(lineNumber, "not valid UTF-8 text");
    i += length;
  }

  // Moves forward only: the header must be the very first line, then come entries up to the end
  // line, after which blank and comment lines are still accepted.
  enum class Expect { header, entries, nothingMore } expect = Expect::header;
  lineNumber = 0;
  size_t pos = 0;
  std::string key;
  PreferenceValue value;
  while (pos < bytes.size()) {
    size_t next = bytes.find('\n', pos);
    // Without a further newline the length is npos, which substr cuts to what is left, so a last
    // line without a line end counts as well.
    std::string_view line = bytes.substr(pos, next == std::string_view::npos ? next : next - pos);
    pos = next == std::string_view::npos ? bytes.size() : next + 1;
    ++lineNumber;
    // Tolerate a file saved by an editor with CR LF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    if (expect == Expect::header) {
      if (TrimBlanks(line) != kHeader) return fail(lineNumber, "expected the header \"" + std::string(kHeader) + "\"");
      expect = Expect::entries;
      continue;
    }
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    if (expect == Expect::nothingMore) return fail(lineNumber, "text after the \"end\" line");
    if (trimmed == kEnd) {
      expect = Expect::nothingMore;
      continue;
    }
    std::string reason;
    if (!ParseEntry(line, key, value, reason)) return fail(lineNumber, reason);
    // emplace leaves a key that is there alone and reports false, so a repeated key fails the
    // whole file instead of one value winning silently.
    if (!entries.emplace(key, value).second) return fail(lineNumber, "key given twice");
  }
  if (expect == Expect::header) return fail(1, "empty file");
  if (expect != Expect::nothingMore) return fail(lineNumber + 1, "no \"end\" line: the file is cut short");
  return true;
}

}  // namespace velmora
