#include "game/Scripts/Generals/GetCountryPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/Scripts/Generals/AllLanguages.h"

namespace velmora {
namespace {

TEST(GetCountryPlayer, ToCountryCodeGivesTheGamesCodeForEachSystemLanguage) {
  struct Case {
    const char* systemLanguage;
    const char* code;
  };
  const Case cases[] = {
      // English is not a short code of the table, so an English device keeps
      // the saved language; Portuguese is, so that device starts in Portuguese.
      {"English", "US"},
      {"Portuguese", "PT"},
      {"Russian", "RU"},
      {"Arabic", "SA"},
      {"Japanese", "JP"},
      {"Vietnamese", "VN"},
      {"Chinese", "CN"},
      {"Chinese (simplified)", "CN"},
      {"Chinese (traditional)", "CN"},
      // Codes the score server keys its rankings by, though not the ISO country.
      {"Czech", "HK"},
      {"Basque", "US"},
      {"Bulgarian", "BJ"},
      {"Dutch", "BE"},
      {"Faroese", "FU"},
      {"Greek", "JR"},
      {"Serbo-Croatian", "SP"},
      // No entry: the code of the unknown language.
      {"Hindi", "Null"},
      {"unknown", "Null"},
      {"", "Null"},
      {"english", "Null"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.code, GetCountryPlayer::ToCountryCode(c.systemLanguage)) << c.systemLanguage;
  }
}

TEST(GetCountryPlayer, DictionaryHoldsExactlyFortyThreeLanguages) {
  EXPECT_EQ(43u, GetCountryPlayer::COUTRY_CODES.size());
}

TEST(GetCountryPlayer, EveryInterfaceLanguageButEnglishCanBeChosenFromTheSystemLanguage) {
  for (const std::string& shortCode : AllLanguages::listLangShort) {
    if (shortCode == "EN") continue;
    const bool reachable =
        std::any_of(GetCountryPlayer::COUTRY_CODES.begin(), GetCountryPlayer::COUTRY_CODES.end(),
                    [&](const auto& entry) { return entry.second == shortCode; });
    EXPECT_TRUE(reachable) << shortCode;
  }
}

}  // namespace
}  // namespace velmora
