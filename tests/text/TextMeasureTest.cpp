// The shaped measurer: widths against the approximation, line metrics from
// the fonts, and layout (wrapping, preferred sizes) with real advances,
// all without a GPU.
#include <gtest/gtest.h>

#include "engine/text/ShapedTextMeasurer.h"
#include "engine/text/TextSystem.h"
#include "tests/text/TextTestSupport.h"
#include "tests/ui/UITestSupport.h"

namespace velmora::texttest {
namespace {

class TextMeasureTest : public uitest::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    std::string error;
    ASSERT_TRUE(TextSystem::Init(ContentPath("fonts.json"), error)) << error;
  }
  void TearDown() override {
    TextSystem::Shutdown();
    UITest::TearDown();
  }
  static float Real(const char* font, std::string_view text, float size = 20, bool bold = false) {
    TextStyle s{font, size, bold, false};
    return TextMeasurer::Current().Width(s, text);
  }
  static float Approximate(const char* font, std::string_view text, float size = 20) {
    ApproximateTextMeasurer a;
    TextStyle s{font, size, false, false};
    return a.Width(s, text);
  }
};

TEST_F(TextMeasureTest, InstallsTheShapedMeasurerAndTakesItOutAgain) {
  EXPECT_NE(dynamic_cast<ShapedTextMeasurer*>(&TextMeasurer::Current()), nullptr);
  uint32_t v = TextMeasurer::version();
  TextSystem::Shutdown();
  EXPECT_NE(dynamic_cast<ApproximateTextMeasurer*>(&TextMeasurer::Current()), nullptr);
  EXPECT_NE(TextMeasurer::version(), v);
  std::string error;
  EXPECT_FALSE(TextSystem::Init("/no/such/fonts.json", error));
  EXPECT_NE(dynamic_cast<ApproximateTextMeasurer*>(&TextMeasurer::Current()), nullptr);
}

TEST_F(TextMeasureTest, WidthsAreCloseToTheApproximationAndScaleWithTheSize) {
  struct Case {
    const char* font;
    const char* text;
    float low, high;  // bounds of real / approximate
  };
  const Case cases[] = {
      {"LatinB", "Tap to play", 0.8f, 1.25f},
      {"LatinA", "TOP RUN", 0.8f, 1.35f},
      {"CyrillicB", "\u041D\u0430\u0436\u043C\u0438\u0442\u0435", 0.8f, 1.3f},
      {"VietnameseB", "Ti\u1EBFng Vi\u1EC7t", 0.8f, 1.3f},
      // Full-width ideographs are one em in both; Hangul a little less.
      {"JapaneseB", "\u65E5\u672C\u8A9E", 0.99f, 1.01f},
      {"KoreanB", "\uD55C\uAD6D\uC5B4", 0.85f, 1.01f},
      {"ChineseA", "\u4E2D\u6587", 0.99f, 1.01f},
      {"ArabicB", "\u0645\u0631\u062D\u0628\u0627", 0.4f, 1.5f},
  };
  for (const Case& c : cases) {
    float r = Real(c.font, c.text), a = Approximate(c.font, c.text);
    EXPECT_GE(r / a, c.low) << c.font << " " << c.text << " " << r << " vs " << a;
    EXPECT_LE(r / a, c.high) << c.font << " " << c.text << " " << r << " vs " << a;
    EXPECT_NEAR(Real(c.font, c.text, 40), 2 * r, 1e-3f * r);
  }
  EXPECT_EQ(Real("LatinB", ""), 0);
  EXPECT_GT(Real("LatinB", "Coins", 20, true), Real("LatinB", "Coins"));
  // Kerning: "AV" is narrower than its letters apart.
  EXPECT_LT(Real("LatinB", "AV"), Real("LatinB", "A") + Real("LatinB", "V"));
}

TEST_F(TextMeasureTest, LineMetricsComeFromTheFirstFace) {
  TextMeasurer& m = TextMeasurer::Current();
  FontLibrary& fonts = *TextSystem::Fonts();
  for (const char* font : {"LatinA", "LatinB", "JapaneseA", "ArabicB"}) {
    TextStyle s{font, 20, false, false};
    const FontListEntry& e = fonts.entry(fonts.Find(font));
    const FaceMetrics& fm = fonts.face(fonts.Chain(fonts.Find(font), false, false)[0]).metrics();
    // Arabic faces leave room for stacked marks that the game's texts do
    // not use; their list entries set tighter lines.
    float lineHeight = e.lineHeight > 0 ? e.lineHeight : fm.ascender - fm.descender + fm.lineGap;
    EXPECT_NEAR(m.LineHeight(s), 20 * lineHeight, 1e-3f) << font;
    EXPECT_GT(m.Ascent(s), 0.7f * 20) << font;
    EXPECT_LT(m.Ascent(s), m.LineHeight(s)) << font;
  }
}

TEST_F(TextMeasureTest, TextsWrapWithTheRealAdvances) {
  // A bold capital O is far wider than the approximation's 0.65 em: a rect
  // that holds the words on one line by the approximation needs two.
  const char* words = "OOOO OOOO";
  float real = Real("LatinA", words), approx = Approximate("LatinA", words);
  ASSERT_GT(real, approx * 1.1f);
  RectTransform* rt = Box("Label", {0, 0}, {(real + approx) / 2, 100});
  Text* t = With<Text>(rt);
  t->font = "LatinA";
  t->fontSize = 20;
  t->text = words;
  Tick();
  ASSERT_EQ(t->layout().lines.size(), 2u);
  EXPECT_NEAR(t->layout().lines[0].width, Real("LatinA", "OOOO"), 1e-3f);
  EXPECT_NEAR(t->PreferredWidth(), real, 1e-3f);

  // Back on the approximation, the same label fits on one line.
  TextSystem::Shutdown();
  Tick();
  EXPECT_EQ(t->layout().lines.size(), 1u);
}

TEST_F(TextMeasureTest, LongTextsInEveryLanguageWrapInsideTheirRect) {
  RectTransform* rt = Box("Note", {0, 0}, {300, 600});
  Text* t = With<Text>(rt);
  t->fontSize = 18;
  FontLibrary& fonts = *TextSystem::Fonts();
  for (int i = 0; i < 11; ++i) {
    t->font = fonts.listFontLangB()[size_t(i)];
    t->text = Phrase(kLanguageCodes[i], "menuNoteMissions");
    Tick();
    const TextLayout& L = t->layout();
    EXPECT_GE(L.lines.size(), 2u) << kLanguageCodes[i];
    for (const TextLine& line : L.lines) EXPECT_LE(line.width, 300 + 1e-3f) << kLanguageCodes[i];
  }
}

}  // namespace
}  // namespace velmora::texttest
