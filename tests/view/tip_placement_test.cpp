// Where the help tip goes in the 3D view when floating windows cover parts
// of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "view/QvTextBlock.h"
#include "view/QvTipPlacement.h"

namespace {

QvTextBlock Tip(const std::string& text) {
  QvTextBlock tip;
  tip.name = "tip";
  tip.paragraphs = {text};
  return tip;
}

bool Overlaps(const QvScreenRect& a, const QvScreenRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// What every placement keeps: the box holds its lines, wrapped to its width,
// inside the view, and clear of the windows unless told otherwise.
void ExpectSound(const QvTipPlacement& p, const QvTextBlock& tip, int w, int h,
                 const std::vector<QvScreenRect>& covers, const std::string& what) {
  QvTextBlock wrapped;
  wrapped.paragraphs = tip.paragraphs;
  wrapped.Wrap(static_cast<float>(p.box.width - kQvTipTextInset));
  EXPECT_EQ(p.lines, wrapped.lines) << what;
  EXPECT_EQ(p.box.height, QvTipBoxHeight(p.lines.size())) << what;
  EXPECT_GE(p.box.x, 0) << what;
  EXPECT_GE(p.box.y, 0) << what;
  EXPECT_LE(p.box.x + p.box.width, w) << what;
  EXPECT_LE(p.box.y + p.box.height, h) << what;
  if (!p.clear) return;
  for (const QvScreenRect& c : covers) EXPECT_FALSE(Overlaps(p.box, c)) << what;
}

// The 3D view as the program lays it out on a 1280 x 800 screen under
// openbox (1192 x 681 at 44, 89 of the screen), and the windows' frames
// where the program places them there, in the view's pixels.
constexpr int kW = 1192, kH = 681;
const QvScreenRect kLog{-44, 488, 364, 223};                // the log, at the screen's left foot
const QvScreenRect kGenerateMaps{156, -44, 372, 755};       // from the menu bar to the foot
const QvScreenRect kToolOptions{50, 91, 107, 400};          // at the left, above the log
const QvScreenRect kAcrossTheFoot{-10, 531, kW + 20, 200};  // a window as wide as the view

const char* const kFilterTip =
    "Normal map filter: NONE, GAUSSIAN BLUR (softens noise) or SHARPEN, applied after the bake.";

TEST(TipPlacement, StaysAtTheFootUnlessCoveredAndMovesClearOfTheWindows) {
  struct Case {
    const char* what;
    std::vector<QvScreenRect> covers;
    int x, width, bottom;  // the box's left, width and foot
    bool clear;
  } cases[] = {
      {"nothing covers it: across the foot", {}, 60, kW - 120, kH - 10, true},
      {"a window above the foot leaves it there", {kToolOptions}, 60, kW - 120, kH - 10, true},
      {"a window beside the line, touching it, leaves it there",
       {{kW - 60, 0, 60, kH}},
       60,
       kW - 120,
       kH - 10,
       true},
      {"the log at the left: right of it", {kLog, kToolOptions}, 330, kW - 60 - 330, kH - 10, true},
      {"the log and Generate Maps: right of Generate Maps",
       {kLog, kToolOptions, kGenerateMaps},
       538,
       kW - 60 - 538,
       kH - 10,
       true},
      {"a window at the right of the foot: left of it",
       {{700, kH - 200, 600, 200}},
       60,
       700 - 10 - 60,
       kH - 10,
       true},
      {"a window across the foot: above it", {kAcrossTheFoot}, 60, kW - 120, 531 - 10, true},
      {"a gap narrower than the least width: above the windows",
       {{0, kH - 100, 500, 100}, {700, kH - 100, kW - 700, 100}},
       60,
       kW - 120,
       kH - 100 - 10,
       true},
      {"only a narrow gap at the right of the foot: there, near the view's side",
       {{-10, -10, 1000, kH + 20}, {900, -10, kW, 401}},
       1000,
       kW - 10 - 1000,
       kH - 10,
       true},
      {"a gap narrower than the narrowest box: the usual place",
       {{-10, -10, kW - 99, kH + 20}},
       60,
       kW - 120,
       kH - 10,
       false},
      {"covered everywhere: the usual place", {{0, 0, kW, kH}}, 60, kW - 120, kH - 10, false},
  };
  const QvTextBlock tip = Tip(kFilterTip);
  for (const Case& c : cases) {
    const QvTipPlacement p = QvPlaceTip(tip, kW, kH, c.covers);
    EXPECT_EQ(p.box.x, c.x) << c.what;
    EXPECT_EQ(p.box.width, c.width) << c.what;
    EXPECT_EQ(p.box.y + p.box.height, c.bottom) << c.what;
    EXPECT_EQ(p.clear, c.clear) << c.what;
    ExpectSound(p, tip, kW, kH, c.covers, c.what);
  }
}

TEST(TipPlacement, UncoveredKeepsTheViewsWrapping) {
  // Where nothing covers it the tip reads as it always has: wrapped to the
  // view's width less 130.
  QvTextBlock tip = Tip(std::string(40, 'a') + " " + std::string(40, 'a'));
  const QvTipPlacement p = QvPlaceTip(tip, 320, 240, {});
  tip.Wrap(320 - 130);
  EXPECT_EQ(p.lines, tip.lines);
  EXPECT_EQ(p.lines.size(), 2u);
  EXPECT_EQ(p.box.x, 60);
  EXPECT_EQ(p.box.y, 240 - 10 - 50);
}

TEST(TipPlacement, NarrowStretchWrapsLongTipsOntoMoreLines) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "word" + std::to_string(i) + " ";
  const QvTextBlock tip = Tip(text);
  const int w = 1000, h = 700;
  // Only 300 pixels left free at the foot, right of a wide window.
  const std::vector<QvScreenRect> covers{{0, 300, w - 60 - 300 - 10, h - 300}};
  const QvTipPlacement wide = QvPlaceTip(tip, w, h, {});
  const QvTipPlacement narrow = QvPlaceTip(tip, w, h, covers);
  ASSERT_TRUE(narrow.clear);
  EXPECT_EQ(narrow.box.width, 300);
  EXPECT_EQ(narrow.box.y + narrow.box.height, h - 10);
  EXPECT_GT(narrow.lines.size(), wide.lines.size());
  for (const std::string& line : narrow.lines)
    EXPECT_LE(QvTextWidth(line.c_str()), static_cast<float>(300 - kQvTipTextInset)) << line;
  ExpectSound(narrow, tip, w, h, covers, "narrow");
}

TEST(TipPlacement, TallerWrappedTipStaysClearOfAWindowAboveTheFoot) {
  // One line would pass under the right-hand window, whose foot is 60
  // pixels above the view's; the wrapped tip is taller, and so narrower.
  std::string text;
  for (int i = 0; i < 30; ++i) text += "word" + std::to_string(i) + " ";
  const QvTextBlock tip = Tip(text);
  const int w = 1000, h = 700;
  const std::vector<QvScreenRect> covers{{0, 500, 400, 200}, {700, 0, 300, h - 60}};
  const QvTipPlacement p = QvPlaceTip(tip, w, h, covers);
  ASSERT_TRUE(p.clear);
  EXPECT_EQ(p.box.x, 410);
  EXPECT_EQ(p.box.width, 700 - 10 - 410);
  EXPECT_GT(p.lines.size(), 2u);
  ExpectSound(p, tip, w, h, covers, "taller");
}

TEST(TipPlacement, ShortTipGoesWhereItNeedsNoWrapping) {
  // The view on a 1280 x 800 screen under openbox (1192 x 686) with the log,
  // the palette, "Tool Options" and Generate Maps where the program places
  // them. Left of the log, 250 pixels are free at the foot, too few for the
  // tip's one line: it stands whole above the log, right of Tool Options,
  // not with its last word alone on a second line at the foot.
  const int w = 1192, h = 686;
  const std::vector<QvScreenRect> covers{
      {320, 465, 364, 225}, {8, 92, 122, 287}, {142, 92, 178, 479}, {684, -9, 372, 721}};
  const QvTextBlock tip = Tip("Vertex mode: clicks and marquees select vertices.");
  const QvTipPlacement p = QvPlaceTip(tip, w, h, covers);
  ASSERT_TRUE(p.clear);
  EXPECT_EQ(p.lines.size(), 1u);
  EXPECT_EQ(p.box.x, 142 + 178 + kQvTipWindowGap);
  EXPECT_EQ(p.box.width, 684 - kQvTipWindowGap - p.box.x);
  EXPECT_EQ(p.box.y + p.box.height, 465 - kQvTipWindowGap);
  ExpectSound(p, tip, w, h, covers, "above the log");
  // One that wraps wherever it goes (too tall for the foot there) keeps the
  // lowest place it has, above the log, not the wider one at the top.
  const QvTextBlock filter = Tip(std::string(kFilterTip) + " " + kFilterTip);
  const QvTipPlacement low = QvPlaceTip(filter, w, h, covers);
  ASSERT_TRUE(low.clear);
  EXPECT_GT(low.lines.size(), 1u);
  EXPECT_EQ(low.box.y + low.box.height, 465 - kQvTipWindowGap);
  ExpectSound(low, filter, w, h, covers, "wrapped above the log");
}

TEST(TipPlacement, RandomWindowsLeaveEveryTipSound) {
  // Windows dropped at random over the view (a fixed seed), tips short and
  // long: every placement holds its lines, wrapped to its width, inside the
  // view, clear of the windows unless it says none leaves room.
  std::mt19937 random(20261216);
  const QvTextBlock tips[] = {Tip("A short tip."),
                              Tip("Vertex mode: clicks and marquees select vertices."),
                              Tip(kFilterTip), Tip(std::string(kFilterTip) + " " + kFilterTip)};
  for (int round = 0; round < 300; ++round) {
    const int w = 400 + static_cast<int>(random() % 1200),
              h = 300 + static_cast<int>(random() % 800);
    std::vector<QvScreenRect> covers;
    for (int n = static_cast<int>(random() % 6); n > 0; --n)
      covers.push_back({static_cast<int>(random() % w) - 50, static_cast<int>(random() % h) - 50,
                        40 + static_cast<int>(random() % 500),
                        40 + static_cast<int>(random() % 700)});
    for (const QvTextBlock& tip : tips) {
      const std::string what = "round " + std::to_string(round) + ": " + tip.paragraphs[0];
      const QvTipPlacement p = QvPlaceTip(tip, w, h, covers);
      ExpectSound(p, tip, w, h, covers, what);
    }
  }
}

TEST(TipPlacement, ViewTooSmallForAnyPlaceKeepsTheUsualOne) {
  // Above the window the tip would take two lines' height and has one;
  // beside it the gap is narrower than any of its places.
  const QvTextBlock tip = Tip(kFilterTip);
  const std::vector<QvScreenRect> covers{{0, 60, 200, 60}};
  const QvTipPlacement p = QvPlaceTip(tip, 300, 120, covers);
  EXPECT_FALSE(p.clear);
  EXPECT_EQ(p.box.x, 60);
  EXPECT_EQ(p.box.width, 180);
  ExpectSound(p, tip, 300, 120, covers, "small view");
}

TEST(TipPlacement, EveryTipFindsTheNarrowGapItsWordsFitIn) {
  // Tips in a gap at the right of the view's foot beside windows that cover
  // the rest of it: each goes there, none of its lines wider than the box's
  // text, or keeps its usual place when a word is wider than the gap.
  const QvTextBlock soft = Tip("Soft Selection: moves fade out around the selection.");
  const QvTextBlock longWord = Tip("Maps stored as floating-point numbers.");
  const int w = 934, h = 648;  // the view on a 1024 x 768 screen
  for (const int gap : {100, 112, 123, 150, 200}) {
    const std::vector<QvScreenRect> covers{{-45, -10, w - 10 - gap - 10 + 45, h + 20},
                                           {w - 200, -10, 300, 381}};
    for (const QvTextBlock* tip : {&soft, &longWord}) {
      const std::string what = tip->paragraphs[0] + " in a gap of " + std::to_string(gap);
      const QvTipPlacement p = QvPlaceTip(*tip, w, h, covers);
      ExpectSound(p, *tip, w, h, covers, what);
      float widest = 0.0f;
      for (const std::string& word : QvTextBlock::Split(tip->paragraphs[0], " "))
        widest = std::max(widest, QvTextWidth((word + " ").c_str()));
      if (widest + kQvTipTextInset > static_cast<float>(gap)) {
        EXPECT_FALSE(p.clear) << what;
        continue;
      }
      EXPECT_TRUE(p.clear) << what;
      EXPECT_EQ(p.box.x, w - 10 - gap) << what;
      EXPECT_EQ(p.box.width, gap) << what;
      EXPECT_EQ(p.box.y + p.box.height, h - 10) << what;
      for (const std::string& line : p.lines)
        EXPECT_LE(QvTextWidth(line.c_str()),
                  static_cast<float>(gap - kQvTipTextInset) + QvTextWidth(" "))
            << what << ": " << line;
    }
  }
}

}  // namespace
