// The font-list file: the game's own lists resolve to installed faces, and
// a broken file is refused whole with the place of the fault.
#include <gtest/gtest.h>

#include "tests/text/TextTestSupport.h"

namespace velmora::texttest {
namespace {

TEST(FontListTest, TheGameListsNameInstalledFacesForEveryLanguage) {
  FontLibrary fonts;
  std::string error;
  ASSERT_TRUE(fonts.LoadFile(ContentPath("fonts.json"), error)) << error;
  // The sizes are asserted, not just expected, because the weight loop below indexes both lists up
  // to 10. It pairs them by position, so one index has to mean the same language in each.
  ASSERT_EQ(fonts.listFontLangA().size(), 11u);
  ASSERT_EQ(fonts.listFontLangB().size(), 11u);
  // The style number carries Chain's two flags as bits: 2 gives false and true, 3 gives both. An
  // empty chain would leave no first face to read.
  for (int e = 0; e < fonts.entryCount(); ++e)
    for (int style = 0; style < 4; ++style) EXPECT_FALSE(fonts.Chain(e, style & 1, style & 2).empty());
  // Every family the file names is installed (fonts-noto-core, fonts-noto-cjk).
  EXPECT_TRUE(fonts.missingFamilies().empty()) << fonts.missingFamilies()[0];
  // Font A is the heavier one in every language.
  for (size_t i = 0; i < 11; ++i)
    EXPECT_GT(fonts.entry(fonts.Find(fonts.listFontLangA()[i])).weight,
              fonts.entry(fonts.Find(fonts.listFontLangB()[i])).weight);
}

TEST(FontListTest, ABrokenFileChangesNothingAndSaysWhere) {
  struct Case {
    const char* json;
    // Only the start of the message, so "/fonts/0/weight" fixes the place and leaves the reason's
    // wording open.
    const char* where;
  };
  const Case cases[] = {
      {"[1]", "/: expected an object"},
      {"{\"fonts\": []}", "/fonts: expected a list"},
      {"{\"fonts\": [{\"name\": \"A\", \"families\": [\"Noto Sans\"], \"size\": 3}]}", "/fonts/0/size: unknown key"},
      {"{\"fonts\": [{\"name\": \"A\", \"families\": []}]}", "/fonts/0/families: names no family"},
      {"{\"fonts\": [{\"name\": \"A\", \"families\": [\"Noto Sans\"], \"weight\": 950}]}", "/fonts/0/weight"},
      {"{\"fonts\": [{\"name\": \"A\", \"families\": [\"X\"]}, {\"name\": \"A\", \"families\": [\"X\"]}]}",
       "/fonts/1/name: \"A\" is named twice"},
      {"{\"fonts\": [{\"name\": \"A\", \"families\": [\"X\"]}], \"default\": \"B\"}", "/default: no entry \"B\""},
      {"{\"fonts\": [{\"name\": \"A\", \"families\": [\"X\"]}], \"listFontLangB\": [\"A\", \"C\"]}",
       "/listFontLangB/1: no entry \"C\""},
      {"{\"fonts\": [{\"name\": \"A\", \"families\": [\"X\"], \"lineHeight\": -1}]}", "/fonts/0/lineHeight"},
      {"{\"fonts\": [\n  {\"name\": }]}", "line 2, column 12: not valid JSON (syntax error"},
      // Keys and names of the file come back escaped.
      {"{\"fo\\u0001nts\": 1}", "/fo\\x01nts: unknown key"},
      {"{\"fonts\": [{\"name\": \"A\", \"families\": [\"X\"]}], \"default\": \"B\\\"\\n\"}",
       "/default: no entry \"B\\\"\\x0A\""},
  };
  FontLibrary fonts;
  std::string error;
  // A good file goes in first, so that a refused one has entries to lose.
  ASSERT_TRUE(fonts.LoadFile(ContentPath("fonts.json"), error)) << error;
  int entries = fonts.entryCount();
  for (const Case& c : cases) {
    error.clear();
    EXPECT_FALSE(fonts.LoadText(c.json, "fonts.json", error)) << c.json;
    // With position 0, rfind can match only at the start, which makes this a prefix test.
    EXPECT_EQ(error.rfind(std::string("content error: fonts.json: ") + c.where, 0), 0u) << error;
    EXPECT_EQ(fonts.entryCount(), entries);
  }
  EXPECT_FALSE(fonts.LoadFile("/no/such/fonts.json", error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

TEST(FontListTest, AFamilyThatIsNotInstalledFallsBack) {
  FontLibrary fonts;
  std::string error;
  ASSERT_TRUE(fonts.LoadText(R"({"fonts": [{"name": "Odd", "families": ["No Such Family 123"]}],
                                  "fallback": ["Noto Sans"]})",
                             "test", error))
      << error;
  // The missing family takes no slot of its own, so the fallback's face is the whole chain.
  const std::vector<int>& chain = fonts.Chain(0, false, false);
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_NE(fonts.face(chain[0]).file().find("NotoSans-Regular"), std::string::npos);
  EXPECT_EQ(fonts.missingFamilies(), std::vector<std::string>{"No Such Family 123"});
}

}  // namespace
}  // namespace velmora::texttest
