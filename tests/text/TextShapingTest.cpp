// Shaping with the game's font lists: Arabic joined and right to left with
// numbers in reading order, CJK and Vietnamese covered, per-glyph fallback.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/text/TextTestSupport.h"

namespace velmora::texttest {
namespace {

class TextShapingTest : public FontsTest {
 protected:
  static bool HasMissingGlyph(const ShapedLine& l) {
    return std::any_of(l.glyphs.begin(), l.glyphs.end(), [](const ShapedGlyph& g) { return g.glyph == 0; });
  }
  // The glyph that starts the cluster of code point `cluster`.
  static const ShapedGlyph* GlyphOf(const ShapedLine& l, uint32_t cluster) {
    for (const ShapedGlyph& g : l.glyphs)
      if (g.cluster == cluster) return &g;
    return nullptr;
  }
  // Index in visual order (0 = leftmost) of the glyph of that cluster.
  static int VisualIndex(const ShapedLine& l, uint32_t cluster) {
    for (size_t i = 0; i < l.glyphs.size(); ++i)
      if (l.glyphs[i].cluster == cluster) return int(i);
    return -1;
  }
};

TEST_F(TextShapingTest, ArabicWordJoinsAndReadsRightToLeft) {
  // م ر ح ب ا: meem, reh, hah, beh, alef; no lam-alef ligature.
  const char* word = "\u0645\u0631\u062D\u0628\u0627";
  for (const char* entry : {"ArabicA", "ArabicB"}) {
    SCOPED_TRACE(entry);
    ShapedLine l = Shape(entry, word, TextDirection::RightToLeft);
    ASSERT_EQ(l.glyphs.size(), 5u);
    EXPECT_FALSE(HasMissingGlyph(l));
    // Visual order is the reverse of reading order: the first letter is
    // drawn at the right end.
    for (size_t i = 0; i < l.glyphs.size(); ++i) EXPECT_EQ(l.glyphs[i].cluster, 4 - i);
    // Joined forms: meem starts a word (initial form), hah joins on both
    // sides (medial-initial), beh sits between two joiners; each differs
    // from the letter shaped on its own.
    for (auto [cluster, alone] : {std::pair<uint32_t, const char*>{0, "\u0645"}, {2, "\u062D"}, {3, "\u0628"}}) {
      ShapedLine single = Shape(entry, alone, TextDirection::RightToLeft);
      ASSERT_EQ(single.glyphs.size(), 1u);
      EXPECT_NE(GlyphOf(l, cluster)->glyph, single.glyphs[0].glyph) << "cluster " << cluster << " not joined";
    }
  }
}

TEST_F(TextShapingTest, ArabicJoinsAcrossAChangeOfStyle) {
  // A colour change inside a word: the letters still join as in one run.
  ShapedLine whole = Shape("ArabicB", "\u0645\u0631\u062D\u0628\u0627", TextDirection::RightToLeft);
  ShapeSegment parts[2] = {{"\u0645\u0631\u062D"}, {"\u0628\u0627"}};
  ShapedLine split;
  shaper.ShapeLine(Entry("ArabicB"), parts, 2, TextDirection::RightToLeft, split);
  ASSERT_EQ(split.glyphs.size(), whole.glyphs.size());
  for (size_t i = 0; i < whole.glyphs.size(); ++i) {
    EXPECT_EQ(split.glyphs[i].glyph, whole.glyphs[i].glyph) << i;
    EXPECT_EQ(split.glyphs[i].cluster, whole.glyphs[i].cluster) << i;
  }
  // The second part (the end of the word) is on the left.
  EXPECT_EQ(split.glyphs.front().segment, 1);
  EXPECT_EQ(split.glyphs.back().segment, 0);
}

TEST_F(TextShapingTest, NumbersInArabicKeepTheirOrder) {
  // "لديك 5000 عملة": the number reads left to right inside a right-to-left
  // sentence whose first word is at the right end.
  const std::string text = "\u0644\u062F\u064A\u0643 5000 \u0639\u0645\u0644\u0629";
  ShapedLine l = Shape("ArabicB", text, TextDirection::RightToLeft);
  EXPECT_FALSE(HasMissingGlyph(l));
  ASSERT_FALSE(l.glyphs.empty());
  EXPECT_EQ(l.glyphs.back().cluster, 0u);    // the first letter, rightmost
  EXPECT_GE(l.glyphs.front().cluster, 10u);  // the last word, leftmost
  int d5 = VisualIndex(l, 5), d0 = VisualIndex(l, 6), d00 = VisualIndex(l, 8);
  ASSERT_GE(d5, 0);
  EXPECT_LT(d5, d0);
  EXPECT_LT(d0, d00);
  // Between the two words.
  EXPECT_GT(d5, VisualIndex(l, 10));
  EXPECT_LT(d00, VisualIndex(l, 0));

  // The same with the number in a segment of its own (a coloured value):
  // segments keep the sentence's order on screen.
  ShapeSegment parts[3] = {{"\u0644\u062F\u064A\u0643 "}, {"5000"}, {" \u0639\u0645\u0644\u0629"}};
  ShapedLine s;
  shaper.ShapeLine(Entry("ArabicA"), parts, 3, TextDirection::RightToLeft, s);
  ASSERT_FALSE(s.glyphs.empty());
  EXPECT_EQ(s.glyphs.front().segment, 2);
  EXPECT_EQ(s.glyphs.back().segment, 0);
  std::vector<uint32_t> digits;
  for (const ShapedGlyph& g : s.glyphs)
    if (g.segment == 1) digits.push_back(g.cluster);
  EXPECT_EQ(digits, (std::vector<uint32_t>{5, 6, 7, 8}));
}

TEST_F(TextShapingTest, LatinInAnArabicSentenceReadsLeftToRight) {
  // A hoverboard's name inside Arabic text.
  ShapedLine l = Shape("ArabicB", "\u0627\u0641\u062A\u062D Vudiduzo ZA", TextDirection::RightToLeft);
  EXPECT_FALSE(HasMissingGlyph(l));
  int v = VisualIndex(l, 5), z = VisualIndex(l, 14);
  ASSERT_GE(v, 0);
  ASSERT_GE(z, 0);
  EXPECT_LT(v, z);                         // "Vudiduzo" before "ZA"
  EXPECT_EQ(l.glyphs.back().cluster, 0u);  // the Arabic word at the right
}

TEST_F(TextShapingTest, EastAsianPhrasesAreCoveredByTheirOwnFaces) {
  struct Case {
    const char* code;
    const char* entry;
  };
  int indexJapanese = -1, indexChinese = -1;
  for (Case c : {Case{"JP", "JapaneseA"},
                 {"JP", "JapaneseB"},
                 {"KR", "KoreanA"},
                 {"KR", "KoreanB"},
                 {"CN", "ChineseA"},
                 {"CN", "ChineseB"}}) {
    for (const char* key : {"menuTapToPlay", "menuNoteMissions", "shopDetailChestbox", "playSaveMe"}) {
      std::string phrase = Phrase(c.code, key);
      ASSERT_FALSE(phrase.empty()) << c.code << " " << key;
      ShapedLine l = Shape(c.entry, phrase);
      SCOPED_TRACE(std::string(c.entry) + " " + key);
      EXPECT_FALSE(HasMissingGlyph(l));
      for (const ShapedGlyph& g : l.glyphs) EXPECT_NE(FileOf(g).find("NotoSansCJK"), std::string::npos) << FileOf(g);
      if (std::string(c.entry) == "JapaneseA") indexJapanese = fonts.face(l.glyphs[0].face).index();
      if (std::string(c.entry) == "ChineseA") indexChinese = fonts.face(l.glyphs[0].face).index();
    }
  }
  // One collection file, but the Japanese and Chinese faces of it, whose
  // forms of the shared ideographs differ.
  EXPECT_NE(indexJapanese, indexChinese);
}

TEST_F(TextShapingTest, VietnameseDiacriticsComposeOnOneFace) {
  // Precomposed and decomposed spellings of "Tiếng Việt" draw alike.
  ShapedLine composed = Shape("VietnameseB", "Ti\u1EBFng Vi\u1EC7t");
  ShapedLine decomposed = Shape("VietnameseB", "Tie\u0302\u0301ng Vie\u0323\u0302t");
  for (const ShapedLine* l : {&composed, &decomposed}) {
    EXPECT_FALSE(HasMissingGlyph(*l));
    for (const ShapedGlyph& g : l->glyphs) EXPECT_EQ(g.face, l->glyphs[0].face);
  }
  ASSERT_EQ(composed.segmentAdvance.size(), 1u);
  EXPECT_NEAR(decomposed.segmentAdvance[0], composed.segmentAdvance[0], composed.segmentAdvance[0] * 0.02f);
  for (const char* key : {"menuNoteMissions", "shopDetailHoverboard", "notifiContent"})
    EXPECT_FALSE(HasMissingGlyph(Shape("VietnameseA", Phrase("VN", key)))) << key;
}

TEST_F(TextShapingTest, EveryLanguageDrawsItsPhrasesWithoutMissingGlyphs) {
  for (int i = 0; i < 11; ++i) {
    for (bool b : {false, true}) {
      const std::string& entry = (b ? fonts.listFontLangB() : fonts.listFontLangA())[size_t(i)];
      for (const char* key : {"menuWaitMoment", "menuNoteChallenge", "playBonusContent", "otherTapOpen"}) {
        std::string phrase = Phrase(kLanguageCodes[i], key);
        ShapedLine l = Shape(entry.c_str(), phrase, TextShaper::DetectDirection(phrase));
        EXPECT_FALSE(HasMissingGlyph(l)) << kLanguageCodes[i] << " " << entry << " " << key;
      }
    }
  }
}

TEST_F(TextShapingTest, MissingCharactersFallBackGlyphByGlyph) {
  // A player's name in another script inside an English label.
  ShapedLine l = Shape("LatinA", "Hi \u65E5\u672C \u0645\u0631\u062D\u0628\u0627");
  EXPECT_FALSE(HasMissingGlyph(l));
  EXPECT_NE(FileOf(*GlyphOf(l, 0)).find("NotoSans-"), std::string::npos);
  EXPECT_NE(FileOf(*GlyphOf(l, 3)).find("NotoSansCJK"), std::string::npos);
  EXPECT_NE(FileOf(*GlyphOf(l, 6)).find("Arabic"), std::string::npos);
  // A tab takes a space's room, not a missing-glyph box.
  ShapedLine tab = Shape("LatinB", "a\tb");
  EXPECT_FALSE(HasMissingGlyph(tab));
  EXPECT_FLOAT_EQ(tab.segmentAdvance[0], Shape("LatinB", "a b").segmentAdvance[0]);
  // An unknown or empty font name is the default entry.
  EXPECT_EQ(fonts.Find("NoSuchFont"), fonts.defaultEntry());
  EXPECT_EQ(fonts.Find(""), fonts.defaultEntry());
}

TEST_F(TextShapingTest, BoldAndItalicUseTheirFacesOrFakeThem) {
  ShapeSegment regular{"Coins"}, bold{"Coins", true}, italic{"Coins", false, true};
  ShapedLine r, b, i;
  int e = Entry("LatinB");
  shaper.ShapeLine(e, &regular, 1, TextDirection::LeftToRight, r);
  shaper.ShapeLine(e, &bold, 1, TextDirection::LeftToRight, b);
  shaper.ShapeLine(e, &italic, 1, TextDirection::LeftToRight, i);
  EXPECT_NE(FileOf(b.glyphs[0]), FileOf(r.glyphs[0]));
  EXPECT_NE(FileOf(i.glyphs[0]).find("Italic"), std::string::npos);
  EXPECT_GT(b.segmentAdvance[0], r.segmentAdvance[0]);
  // No italic Japanese face: the upright one, slanted when drawn.
  ShapeSegment jp{"\u65E5\u672C", false, true};
  ShapedLine j;
  shaper.ShapeLine(Entry("JapaneseB"), &jp, 1, TextDirection::LeftToRight, j);
  EXPECT_TRUE(fonts.face(j.glyphs[0].face).fakeItalic());
}

}  // namespace
}  // namespace velmora::texttest
