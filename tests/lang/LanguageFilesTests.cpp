// Checks of the translations as a translator edits them: every language file
// against the English one. These are what the game cannot check at load time
// without knowing English, such as a lost colour tag or a lost placeholder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/Scripts/Generals/AllLanguages.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path kLangDir = fs::path(VELMORA_CONTENT_DIR) / "lang";

Json ReadLanguage(const std::string& code) {
  std::ifstream in(kLangDir / (code + ".json"), std::ios::binary);
  return Json::parse(std::string((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>()));
}

// Every text of a file by a readable key: "menuPlay", "heroInfoHero[2]".
std::vector<std::pair<std::string, std::string>> Texts(const Json& file) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const auto& entry : file.items()) {
    if (entry.value().is_array()) {
      for (std::size_t i = 0; i < entry.value().size(); ++i) {
        texts.emplace_back(entry.key() + "[" + std::to_string(i) + "]",
                           entry.value()[i].get<std::string>());
      }
    } else {
      texts.emplace_back(entry.key(), entry.value().get<std::string>());
    }
  }
  return texts;
}

// Rich-text tags as the text widgets read them: "<name>", "<name=value>",
// "</name>".
std::vector<std::string> Tags(const std::string& text) {
  std::vector<std::string> tags;
  for (std::size_t start = text.find('<'); start != std::string::npos;
       start = text.find('<', start + 1)) {
    std::size_t i = start + 1;
    if (i < text.size() && text[i] == '/') ++i;
    const std::size_t nameStart = i;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
    if (i == nameStart) continue;
    if (i < text.size() && text[i] == '=') i = text.find('>', i);
    if (i == std::string::npos || i >= text.size() || text[i] != '>') continue;
    tags.push_back(text.substr(start, i - start + 1));
  }
  return tags;
}

// Every closing tag follows an opening one and none is left open.
bool TagsBalanced(const std::vector<std::string>& tags) {
  int open = 0;
  for (const std::string& tag : tags) {
    open += tag.rfind("</", 0) == 0 ? -1 : 1;
    if (open < 0) return false;
  }
  return open == 0;
}

std::size_t Count(const std::string& text, char c) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

std::size_t Words(const std::string& text) {
  std::size_t words = 0;
  bool inWord = false;
  for (char c : text) {
    const bool space = c == ' ' || c == '\n';
    if (!space && !inWord) ++words;
    inWord = !space;
  }
  return words;
}

class LanguageFilesTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    english_ = Texts(ReadLanguage("EN"));
    translated_ = Texts(ReadLanguage(GetParam()));
  }
  const std::string& English(const std::string& key) const {
    static const std::string none;
    for (const auto& [k, text] : english_) {
      if (k == key) return text;
    }
    return none;
  }

  std::vector<std::pair<std::string, std::string>> english_;
  std::vector<std::pair<std::string, std::string>> translated_;
};

TEST_P(LanguageFilesTest, HasEveryTextOfEnglishAndNoOther) {
  std::set<std::string> englishKeys, keys;
  for (const auto& [key, text] : english_) englishKeys.insert(key);
  for (const auto& [key, text] : translated_) {
    keys.insert(key);
    EXPECT_FALSE(text.empty()) << key;
  }
  EXPECT_EQ(englishKeys, keys);
}

// Markup and placeholders are compared in every text, notes included: a lost
// tag shows as raw markup on screen, a lost "?" loses the number.
TEST_P(LanguageFilesTest, KeepsTheMarkupAndPlaceholdersOfEnglish) {
  for (const auto& [key, text] : translated_) {
    const std::string& english = English(key);
    std::vector<std::string> tags = Tags(text), englishTags = Tags(english);
    EXPECT_TRUE(TagsBalanced(tags)) << key << ": " << text;
    std::sort(tags.begin(), tags.end());
    std::sort(englishTags.begin(), englishTags.end());
    EXPECT_EQ(englishTags, tags) << key << ": " << text;
    EXPECT_EQ(Count(english, '?'), Count(text, '?')) << key << ": " << text;
  }
}

// Line breaks shape fixed layouts (the hero and board cards, the two-line
// labels and tutorial prompts), so where English breaks, a translation breaks
// as often. A text English keeps on one line stays on one line when it is a
// short label; a long note may be reflowed by its translator.
TEST_P(LanguageFilesTest, BreaksLinesWhereTheLayoutNeedsThem) {
  constexpr std::size_t kLongNote = 40;
  for (const auto& [key, text] : translated_) {
    const std::string& english = English(key);
    const std::size_t englishBreaks = Count(english, '\n');
    if (englishBreaks > 0) {
      EXPECT_EQ(englishBreaks, Count(text, '\n')) << key << ": " << text;
    } else if (english.size() < kLongNote) {
      EXPECT_EQ(0u, Count(text, '\n')) << key << ": " << text;
    }
  }
}

// One-word labels may rightly stay as they are ("JETPACK", "OK"); a sentence
// that equals English was not translated.
TEST_P(LanguageFilesTest, TranslatesEverySentence) {
  for (const auto& [key, text] : translated_) {
    const std::string& english = English(key);
    if (Words(english) >= 3) {
      EXPECT_NE(english, text) << key;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTranslation, LanguageFilesTest,
                         ::testing::Values("RU", "FR", "DE", "ES", "PT", "SA", "JP", "KR", "CN",
                                           "VN"),
                         [](const auto& info) { return info.param; });

// The missions box tells its two states apart by comparing the button text
// with the cancel texts of every language.
TEST(LanguageFiles, NoApplyTextEqualsAnyCancelText) {
  std::string error;
  ASSERT_TRUE(AllLanguages::Load(kLangDir.string(), 300, error)) << error;
  for (const std::string& apply : AllLanguages::menuApply) {
    for (const std::string& cancel : AllLanguages::menuCancel) {
      EXPECT_NE(apply, cancel);
    }
  }
}

}  // namespace
}  // namespace velmora
