// The game's own font lists and phrases for the text tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/text/FontFace.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/TextShaper.h"

namespace velmora::texttest {

// VELMORA_CONTENT_DIR must come from the build as a string literal, without a trailing slash,
// since one is added here.
inline std::string ContentPath(const std::string& file) { return std::string(VELMORA_CONTENT_DIR) + "/" + file; }

// The phrase of one language's table, e.g. Phrase("SA", "menuTapToPlay").
inline std::string Phrase(const std::string& code, const std::string& key) {
  // A file that cannot be opened leaves the text empty, which fails to parse, so a missing
  // language ends in "" just like a missing key.
  std::ifstream in(ContentPath("lang/" + code + ".json"));
  std::stringstream ss;
  ss << in.rdbuf();
  // The false turns parse exceptions off; bad JSON comes back as a discarded value and is caught
  // on the next line.
  nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (j.is_discarded() || !j.contains(key) || !j[key].is_string()) return "";
  return j[key].get<std::string>();
}

// The interface languages in their order, with their short codes.
inline const char* const kLanguageCodes[11] = {"EN", "RU", "FR", "DE", "ES", "PT", "SA", "JP", "KR", "CN", "VN"};

class FontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure in SetUp keeps the test body from running, so tests can count on loaded
    // faces.
    ASSERT_TRUE(fonts.LoadFile(ContentPath("fonts.json"), error)) << error;
    ASSERT_TRUE(fonts.HasFaces()) << "no Noto fonts installed (scripts/install-deps.sh)";
  }
  int Entry(const char* name) {
    int e = fonts.Find(name);
    // Reading the name back fails the test if Find answers with another entry.
    EXPECT_EQ(fonts.entry(e).name, name);
    return e;
  }
  ShapedLine Shape(const char* entry, std::string_view text, TextDirection base = TextDirection::LeftToRight) {
    ShapeSegment s{text};
    ShapedLine out;
    shaper.ShapeLine(Entry(entry), &s, 1, base, out);
    return out;
  }
  std::string FileOf(const ShapedGlyph& g) { return fonts.face(g.face).file(); }

  FontLibrary fonts;
  // Built from fonts, so it must stay declared after it.
  TextShaper shaper{fonts};
};

}  // namespace velmora::texttest
