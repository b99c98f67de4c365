// Small helpers every content loader shares: reading a file whole with a
// message that names it, parsing JSON with the line and column of the first
// fault, quoting names from a file in messages, and
// "#rrggbb" colours. Include only from loaders' .cpp files: it brings in
// the JSON library.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace velmora {

// The whole file, or false with "content error: FILE: cannot be read".
bool ReadContentFile(const std::filesystem::path& file, std::string& text, std::string& error);

// Every *.json under dir, recursively, in path order, as (path, text)
// pairs; false with a message naming the directory or the file.
bool ReadContentDirectory(const std::filesystem::path& dir, std::vector<std::pair<std::string, std::string>>& files,
                          std::string& error);

// Where a JSON text stops being valid and why, as content errors say it:
// "line L, column C: not valid JSON (reason)". Lines and columns count from
// 1, columns in characters; bytes of the file that the reason quotes are
// escaped, never echoed raw. Besides syntax errors this covers a number too
// large for a double (the library's out_of_range), placed at the first
// appearance of its literal.
std::string ContentJsonFault(const std::string& text, const nlohmann::json::exception& e);

// A file's name as content errors give it: escaped like the names they quote,
// since it may come from another file (a scene's parts).
std::string ContentLabel(std::string_view file);

// The JSON of a text, or false with "content error: LABEL: line L, column C:
// not valid JSON (...)". Every content loader parses through this, so every
// file's syntax errors read alike.
template <class Json>
bool ParseContentJson(const std::string& label, const std::string& text, Json& out, std::string& error) {
  try {
    out = Json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    error = "content error: " + ContentLabel(label) + ": " + ContentJsonFault(text, e);
    return false;
  }
  return true;
}

// A name or text taken from a content file, in double quotes, as an error
// message quotes it (see EscapeForMessage).
std::string ContentQuoted(std::string_view text);

// "#rrggbb" or "#rrggbbaa"; false for anything else.
bool ParseHexColor(std::string_view text, Color& out);

}  // namespace velmora
