// Small helpers every content loader shares: reading a file whole with a
// message that names it, parsing JSON with the line of the first fault, and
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

// Line number (from 1) of a byte offset.
size_t ContentLineOf(const std::string& text, size_t byte);

// The JSON of a text, or false with "content error: LABEL: line N: not valid JSON (...)".
template <class Json>
bool ParseContentJson(const std::string& label, const std::string& text, Json& out, std::string& error) {
  try {
    out = Json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    error = "content error: " + label + ": line " + std::to_string(ContentLineOf(text, e.byte)) +
            ": not valid JSON (" + e.what() + ")";
    return false;
  }
  return true;
}

// "#rrggbb" or "#rrggbbaa"; false for anything else.
bool ParseHexColor(std::string_view text, Color& out);

}  // namespace velmora
