/*
 * Reads content files whole and turns faults in them into messages that give a place. File bytes
 * go unchanged from the readers to the JSON parser, and when that throws, its byte offset or
 * quoted literal is mapped back onto the same text to give a line and column. Text taken from
 * files or paths passes through EscapeForMessage before it enters a message. Colour parsing stands
 * apart and reports failure only by its result.
 */
#include "engine/core/ContentText.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/Utf8Sequence.h"

namespace velmora {

bool ReadContentFile(const std::filesystem::path& file, std::string& text, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "content error: " + ContentLabel(file.string()) + ": cannot be read";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}

bool ReadContentDirectory(const std::filesystem::path& dir, std::vector<std::pair<std::string, std::string>>& files,
                          std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "content error: " + ContentLabel(dir.string()) + ": no such directory";
    return false;
  }
  std::vector<std::filesystem::path> paths;
  // An error while walking also ends the loop, so ec is tested again afterwards to tell a failed
  // walk from a finished one.
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json") paths.push_back(it->path());
  if (ec) {
    error = "content error: " + ContentLabel(dir.string()) + ": " + ec.message();
    return false;
  }
  // Directory iteration order is unspecified; sorting makes the load order, and so the first error
  // reported, repeatable.
  std::sort(paths.begin(), paths.end());
  files.clear();
  for (const auto& p : paths) {
    std::string text;
    if (!ReadContentFile(p, text, error)) return false;
    files.emplace_back(p.string(), std::move(text));
  }
  return true;
}

std::string ContentJsonFault(const std::string& text, const nlohmann::json::exception& e) {
  std::string reason = e.what();
  size_t at = 0;
  // The count starts at 1 and can run past the end when input stops early, hence the subtraction
  // and the clamp.
  if (const auto* syntax = dynamic_cast<const nlohmann::json::parse_error*>(&e)) {
    // byte counts the bytes read, the faulty one included.
    at = std::min(syntax->byte > 0 ? syntax->byte - 1 : 0, text.size());
  } else {
    // "number overflow parsing '1e400'": the parser reads in order, so the
    // first appearance of the literal is the one that overflowed.
    const size_t open = reason.find('\'');
    const size_t close = open == std::string::npos ? open : reason.find('\'', open + 1);
    const size_t found =
        close == std::string::npos ? std::string::npos : text.find(reason.substr(open + 1, close - open - 1));
    at = found == std::string::npos ? 0 : found;
  }
  const size_t lineStart = text.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = lineStart == std::string::npos || at == 0 ? 0 : lineStart + 1;
  const size_t line = 1 + size_t(std::count(text.begin(), text.begin() + long(from), '\n'));
  size_t column = 1;
  for (size_t i = from; i < at;) {
    const size_t length = Utf8SequenceLength(reinterpret_cast<const unsigned char*>(text.data()) + i, at - i);
    // A length of 0 still moves on one byte, so the loop always ends.
    i += length == 0 ? 1 : length;
    ++column;
  }
  // what() is "[json.exception.parse_error.101] parse error at line 1,
  // column 2: REASON"; the tag and the library's own byte count go.
  if (size_t tag = reason.find("] "); tag != std::string::npos) reason.erase(0, tag + 2);
  if (reason.rfind("parse error", 0) == 0) {
    if (size_t colon = reason.find(": "); colon != std::string::npos) reason.erase(0, colon + 2);
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": not valid JSON (" +
         EscapeForMessage(reason) + ")";
}

std::string ContentLabel(std::string_view file) { return EscapeForMessage(file); }

std::string ContentQuoted(std::string_view text) { return "\"" + EscapeForMessage(text, true) + "\""; }

bool ParseHexColor(std::string_view s, Color& out) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  float c[4] = {0, 0, 0, 1};
  // "#ff8000" fills c[0] to c[2] with 1, 128/255 and 0; alpha keeps its default of 1.
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
    if (hi < 0 || lo < 0) return false;
    c[i / 2] = float(hi * 16 + lo) / 255.0f;
  }
  // Written only once every digit has parsed, so a failure leaves out untouched.
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

}  // namespace velmora
