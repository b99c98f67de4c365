/*
 * Follows text from marked-up source to placed lines. RichText::Parse turns the source into plain
 * text and style spans, TextLayout::Build cuts these into lines made of segments, and the Text
 * widget must give the same kind of layout from its own fields. Spans and segments both hold
 * offsets into the plain text, so the checks compare substrings of it. Widths come from fixed
 * approximate measures rather than a font, which lets the expected breaks and positions be worked
 * out by hand.
 */
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"
#include "tests/ui/UITestSupport.h"

namespace velmora::uitest {
namespace {

// The markup name "green" is the half-bright colour, 128 of 255; the full green channel is "lime".
constexpr Color kGreen{0, 128 / 255.0f, 0, 1};
constexpr Color kLime{0, 1, 0, 1};
constexpr Color kRed{1, 0, 0, 1};

TEST(RichTextTest, MarkupBecomesStyledRuns) {
  struct Run {
    const char* text;
    bool hasColor;
    Color color;
    bool bold;
    // 0 where no size tag is open.
    float size;
  };
  struct Case {
    const char* source;
    const char* plain;
    std::vector<Run> runs;
  };
  // A closing tag brings back the style around it: in the red, lime, red case "c" is red again
  // after the inner tag closes. A tag left open holds to the end of the text, and an empty source
  // gives no spans at all.
  const Case cases[] = {
      {"Click the button below to get free <color=green>HOVERBOARD</color>.",
       "Click the button below to get free HOVERBOARD.",
       {{"Click the button below to get free ", false, {}, false, 0},
        {"HOVERBOARD", true, kGreen, false, 0},
        {".", false, {}, false, 0}}},
      {"Double tap to\nuse <color=lime>HOVERBOARD</color>",
       "Double tap to\nuse HOVERBOARD",
       {{"Double tap to\nuse ", false, {}, false, 0}, {"HOVERBOARD", true, kLime, false, 0}}},
      {"<b>a<color=#ff0000>b</color></b>c",
       "abc",
       {{"a", false, {}, true, 0}, {"b", true, kRed, true, 0}, {"c", false, {}, false, 0}}},
      {"<color=red>a<color=lime>b</color>c</color>",
       "abc",
       {{"a", true, kRed, false, 0}, {"b", true, kLime, false, 0}, {"c", true, kRed, false, 0}}},
      {"<size=30>Big</size> small", "Big small", {{"Big", false, {}, false, 30}, {" small", false, {}, false, 0}}},
      {"<color=#ff000080>half</color>", "half", {{"half", true, {1, 0, 0, 128 / 255.0f}, false, 0}}},
      {"<color=red>open to the end", "open to the end", {{"open to the end", true, kRed, false, 0}}},
      // Not markup: shown as written.
      {"a < b > c", "a < b > c", {{"a < b > c", false, {}, false, 0}}},
      {"</color>x", "</color>x", {{"</color>x", false, {}, false, 0}}},
      {"<color=nope>x</color>", "<color=nope>x</color>", {{"<color=nope>x</color>", false, {}, false, 0}}},
      {"<u>x</u>", "<u>x</u>", {{"<u>x</u>", false, {}, false, 0}}},
      {"5 <<b>6</b>", "5 <6", {{"5 <", false, {}, false, 0}, {"6", false, {}, true, 0}}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    std::string plain;
    std::vector<RichSpan> spans;
    RichText::Parse(c.source, true, plain, spans);
    EXPECT_EQ(plain, c.plain) << c.source;
    // The loop below indexes c.runs by span, so a different count has to end the test here.
    ASSERT_EQ(spans.size(), c.runs.size()) << c.source;
    for (size_t i = 0; i < spans.size(); ++i) {
      const Run& r = c.runs[i];
      // The end offset is exclusive and counts in the plain text, not the source: "b" in "abc" is
      // 1 to 2, however long the tags before it are.
      EXPECT_EQ(plain.substr(spans[i].begin, spans[i].end - spans[i].begin), r.text) << c.source;
      EXPECT_EQ(spans[i].hasColor, r.hasColor) << c.source << " run " << i;
      if (r.hasColor) {
        EXPECT_EQ(spans[i].color, r.color) << c.source << " run " << i;
      }
      EXPECT_EQ(spans[i].bold, r.bold) << c.source << " run " << i;
      EXPECT_EQ(spans[i].size, r.size) << c.source << " run " << i;
    }
  }
  std::string plain;
  std::vector<RichSpan> spans;
  RichText::Parse("<b>x</b>", false, plain, spans);
  EXPECT_EQ(plain, "<b>x</b>") << "rich text off";
}

// With the approximate measurer at size 10: "a" is 5.2 wide, a space 2.8,
// a wide character 10; lines are 12 apart.
std::vector<std::string> Lines(const std::string& source, float width, bool wrap = true, float height = 1000,
                               bool truncate = false) {
  std::string plain;
  std::vector<RichSpan> spans;
  RichText::Parse(source, true, plain, spans);
  TextLayoutSettings s;
  s.fontSize = 10;
  s.wrap = wrap;
  s.truncate = truncate;
  s.rect = {0, 0, width, height};
  TextLayout layout;
  ApproximateTextMeasurer m;
  layout.Build(plain, spans, s, m);
  std::vector<std::string> out;
  for (const TextLine& line : layout.lines) {
    std::string text;
    // The segments of all lines share one array, and a line names its part by first index and
    // count. Joining them lets a line be compared as one string, even where a colour changes
    // inside it.
    for (uint32_t k = line.firstSegment; k < line.firstSegment + line.segmentCount; ++k)
      text += plain.substr(layout.segments[k].begin, layout.segments[k].end - layout.segments[k].begin);
    // An empty line is kept as an empty string, so "a\n" gives two entries.
    out.push_back(text);
  }
  return out;
}

TEST(TextLayoutTest, WrapsAtSpacesAndBreaksLongWords) {
  using V = std::vector<std::string>;
  struct Case {
    const char* source;
    float width;
    V lines;
  };
  // "aaa aaa" is 6 × 5.2 + 2.8 = 34 wide: it fits in 40 but breaks at 30, and the space at the
  // break belongs to neither line. Of ten letters, five take 26 and a sixth would reach 31.2, past
  // 30.
  const Case cases[] = {
      {"aaa aaa", 40, {"aaa aaa"}},
      {"aaa aaa", 30, {"aaa", "aaa"}},
      {"aaa  aaa aaa", 40, {"aaa  aaa", "aaa"}},
      {"aaaaaaaaaa", 30, {"aaaaa", "aaaaa"}},
      {"a\nb", 100, {"a", "b"}},
      {"a\n", 100, {"a", ""}},
      {"aa<color=red>aa</color> aa", 25, {"aaaa", "aa"}},
      {"中文字", 25, {"中文", "字"}},
      {"ab中文", 25, {"ab中", "文"}},
      // Closing punctuation stays with what it closes, opening punctuation
      // with what it opens.
      {"中文，字", 25, {"中", "文，", "字"}},
      {"中文「字」", 35, {"中文", "「字」"}},
      {"中文。", 25, {"中", "文。"}},
      {"", 100, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.source, c.width), c.lines) << c.source << " in " << c.width;
  EXPECT_EQ(Lines("aaa aaa", 10, false), (V{"aaa aaa"})) << "overflow keeps one line";
  // Two lines take 24 of the 30 units of height; a third would need 36.
  EXPECT_EQ(Lines("a\nb\nc", 100, true, 30, true), (V{"a", "b"})) << "only whole lines that fit";
}

class TextWidgetTest : public UITest {};

TEST_F(TextWidgetTest, LinesAreAlignedInTheRectAndFollowChanges) {
  RectTransform* rt = Rect("Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 60}, {0, 0});
  auto* text = With<Text>(rt);
  text->fontSize = 10;
  text->text = "aa";  // 10.4 wide, one 12-unit line
  text->alignment = TextAnchor::MiddleCenter;
  Tick();
  const TextLayout& l = text->layout();
  ASSERT_EQ(l.lines.size(), 1u);
  EXPECT_NEAR(l.lines[0].x, (100 - 10.4f) / 2, 1e-3f);
  EXPECT_NEAR(l.lines[0].baseline, 60 - 24 - 9.5f, 1e-3f) << "middle of 60: top at 36, baseline 9.5 below";

  // No Tick runs from here on, so layout() itself has to take up the changed fields.
  text->alignment = TextAnchor::LowerRight;
  EXPECT_NEAR(text->layout().lines[0].x, 100 - 10.4f, 1e-3f);
  EXPECT_NEAR(text->layout().lines[0].baseline, 12 - 9.5f, 1e-3f);

  // 12 units hold "aa" at 10.4 but not "aa aa" at 23.6, so the text breaks at its space.
  rt->sizeDelta.x = 12;
  text->text = "aa aa";
  EXPECT_EQ(text->layout().lines.size(), 2u) << "a narrower rect and a new text are picked up";
  EXPECT_NEAR(text->PreferredHeight(12), 24, 1e-3f);
  // The preferred width is that of the unwrapped text, 23.6, although the rect is now only 12
  // wide.
  EXPECT_NEAR(text->PreferredWidth(), 5.2f * 4 + 2.8f, 1e-3f);
}

}  // namespace
}  // namespace velmora::uitest
