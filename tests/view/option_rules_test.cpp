// The arithmetic behind the option controls.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "fixtures/QvLocaleFixtures.h"
#include "view/QvOptionRules.h"

namespace {

TEST(OptionRules, ContrastInvertsButBlackensMiddleGrey) {
  struct Case {
    QvRgb colour, label;
  } cases[] = {
      {{160, 160, 160}, {95, 95, 95}},    {{128, 128, 128}, {0, 0, 0}},
      {{109, 147, 120}, {0, 0, 0}},       {{255, 0, 0}, {0, 255, 255}},
      {{110, 185, 255}, {145, 70, 0}},     // light blue: its inverse is dark enough
      {{176, 170, 162}, {79, 85, 93}},     // the reference's diffuse grey
      {{80, 140, 230}, {0, 0, 0}},         // the faces' blue: its inverse, an orange, is as bright
      {{95, 170, 255}, {0, 0, 0}},         // the edges' blue
      {{108, 128, 128}, {255, 255, 255}},  // a grey just past the middle band, darker than half
      {{128, 148, 128}, {0, 0, 0}},        // and one lighter than half
      {{40, 40, 200}, {215, 215, 55}},     // a dark blue keeps its yellow
  };
  for (const Case& c : cases) {
    const QvRgb label = QvContrastColour(c.colour);
    EXPECT_EQ(label, c.label) << c.colour.r << "," << c.colour.g << "," << c.colour.b;
  }
}

TEST(OptionRules, ABackedOutPressIsNoClickButABarsDragStillReports) {
  // A 60 x 20 control.
  struct Case {
    bool pressed, dragged;
    int x, y;
    bool completes;
    const char* what;
  } cases[] = {
      {true, false, 30, 10, true, "released over it"},
      {true, false, 0, 0, true, "on its first pixel"},
      {true, false, 59, 19, true, "on its last pixel"},
      {true, false, 60, 10, false, "just right of it"},
      {true, false, 30, 20, false, "just below it"},
      {true, false, -1, 10, false, "just left of it"},
      {true, false, 30, -5, false, "above it"},
      {false, false, 30, 10, false, "no press on it"},
      {true, true, 200, -40, true, "a bar's drag ended away from it"},
      {false, true, 30, 10, false, "a bar never pressed"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QvReleaseCompletes(c.pressed, c.dragged, c.x, c.y, 60, 20), c.completes) << c.what;
  }
}

TEST(OptionRules, ValuesAreClampedMinimumFirst) {
  struct Case {
    int value, minimum, maximum, expected;
  } cases[] = {
      {150, 0, 100, 100}, {-5, 0, 100, 0}, {50, 0, 100, 50}, {7, 10, 5, 5}, {3, 4, 4, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QvClampToRange(c.value, c.minimum, c.maximum), c.expected) << c.value;
  }
}

TEST(OptionRules, PositionGivesValueAlongTheBar) {
  // A 102 pixel slider has 100 active pixels: x - 1 is the percentage.
  EXPECT_EQ(QvValueAtPosition(1, 102, 2, 0, 100), 0);
  EXPECT_EQ(QvValueAtPosition(51, 102, 2, 0, 100), 50);
  EXPECT_EQ(QvValueAtPosition(101, 102, 2, 0, 100), 100);
  EXPECT_EQ(QvValueAtPosition(201, 102, 2, 0, 100), 200);  // clamped by the caller
  EXPECT_EQ(QvValueAtPosition(51, 102, 2, -100, 100), 0);
  // The spin control leaves its arrow column out.
  EXPECT_EQ(QvValueAtPosition(51, 115, 15, 0, 100), 50);
  // Left of the first pixel the candidate falls below the minimum.
  EXPECT_EQ(QvValueAtPosition(0, 102, 2, 0, 100), -1);
  EXPECT_EQ(QvValueAtPosition(-50, 102, 2, 0, 100), -51);
  // Truncation toward zero inside a pixel's share.
  EXPECT_EQ(QvValueAtPosition(3, 402, 2, 0, 100), 0);
}

TEST(OptionRules, EmptyRangeOrNarrowBarNeverDivides) {
  EXPECT_EQ(QvValueAtPosition(30, 100, 2, 7, 7), 7);
  EXPECT_EQ(QvValueAtPosition(30, 2, 2, 0, 100), 0);
  EXPECT_EQ(QvValueAtPosition(30, 10, 15, 0, 100), 0);
  EXPECT_EQ(QvBarFill(98, 7, 7, 7), 0);
  EXPECT_EQ(QvBarFill(98, 50, 0, 100), 49);
  EXPECT_EQ(QvBarFill(98, 100, 0, 100), 98);
  EXPECT_EQ(QvBarFill(98, 150, 0, 100), 147);  // over-full after SetRange
}

TEST(OptionRules, PressMovesTheValueOnlyInsideTheRange) {
  const int atFirstPixel = QvValueAtPosition(1, 102, 2, 0, 100);
  EXPECT_FALSE(QvPressSetsValue(atFirstPixel, 0, 100));
  EXPECT_FALSE(QvPressSetsValue(100, 0, 100));
  EXPECT_TRUE(QvPressSetsValue(1, 0, 100));
  // On the spin control's arrow column the fraction passes 1.
  EXPECT_FALSE(QvPressSetsValue(QvValueAtPosition(110, 115, 15, 0, 100), 0, 100));
}

TEST(OptionRules, SpinArrowsAreFixedRowsAtTheRightEnd) {
  struct Case {
    int x, y, arrow;
  } cases[] = {{99, 1, 1}, {99, 9, 1}, {99, 10, -1}, {99, 16, -1}, {99, 17, 0},
               {99, 0, 0}, {87, 5, 0}, {88, 5, 1},   {100, 5, 1},  {101, 5, 0}};
  for (const Case& c : cases) EXPECT_EQ(QvSpinArrowAt(c.x, c.y, 100), c.arrow) << c.x << "," << c.y;
}

// Where the desktop draws text larger than the panels were laid out for,
// the bar grows with the value's text and the arrows share its height.
TEST(OptionRules, SpinArrowsShareABarGrownWithItsText) {
  EXPECT_EQ(QvSpinBarHeight(0), 17);
  EXPECT_EQ(QvSpinBarHeight(13), 17);
  EXPECT_EQ(QvSpinBarHeight(14), 18);
  EXPECT_EQ(QvSpinBarHeight(26), 30);
  struct Case {
    int bar, y, arrow;
  } cases[] = {// The bar as laid out: the rows of the fixed table above.
               {17, 1, 1},
               {17, 9, 1},
               {17, 10, -1},
               {17, 16, -1},
               {17, 17, 0},
               // Twice the text: each arrow takes half of the bar.
               {30, 0, 0},
               {30, 1, 1},
               {30, 15, 1},
               {30, 16, -1},
               {30, 29, -1},
               {30, 30, 0},
               {29, 15, 1},
               {29, 16, -1},
               {29, 28, -1},
               {29, 29, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(QvSpinArrowAt(99, c.y, 100, c.bar), c.arrow) << c.bar << ": " << c.y;
    EXPECT_EQ(QvSpinArrowAt(87, c.y, 100, c.bar), 0) << c.bar << ": " << c.y;
  }
}

// Siblings as a panel file lists them: R radio, G radio starting a group,
// anything else another control.
std::vector<QvRadioSibling> Siblings(const std::string& kinds) {
  std::vector<QvRadioSibling> list;
  for (size_t i = 0; i < kinds.size(); ++i) {
    list.push_back({std::string(1, static_cast<char>('a' + i)), kinds[i] != '.', kinds[i] == 'G'});
  }
  return list;
}

TEST(OptionRules, RadioGroupsRunToTheNextGroupStart) {
  struct Case {
    const char* kinds;
    const char* selected;
    std::vector<int> members;
  } cases[] = {
      {"RRR", "b", {}},                              // no group bit: not exclusive
      {"GRRGR", "b", {0, 1, 2}},                     // first of two groups
      {"GRRGR", "e", {3, 4}},                        // second group
      {"GR.RGR", "d", {0, 1, 3}},                    // other controls do not end a group
      {"GRRG", "d", {3}},                            // a group of one
      {"RGR", "a", {}},                              // before the first group start
      {"GRR.", "c", {0, 1, 2}},   {"GRR", "z", {}},  // not among the siblings
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QvRadioGroupMembers(Siblings(c.kinds), c.selected), c.members)
        << c.kinds << " " << c.selected;
  }
}

TEST(OptionRules, RadioFoundByTheLastSiblingOfItsName) {
  std::vector<QvRadioSibling> list = Siblings("GRGR");
  list[3].name = "a";  // a later radio button shares the first one's name
  EXPECT_EQ(QvRadioGroupMembers(list, "a"), (std::vector<int>{2, 3}));
}

TEST(OptionRules, FloatTextKeepsOneDecimalAndAPoint) {
  struct Case {
    double value;
    int precision;
    const char* text;
  } cases[] = {
      {2, 3, "2.0"},     {0.25, 3, "0.25"},       {10, 3, "10.0"},    {-1.5, 3, "-1.5"},
      {1000, 0, "1000"}, {0.1234567, 3, "0.123"}, {0.9999, 3, "1.0"}, {100, 1, "100.0"},
      {0.5, 12, "0.5"},  {3.25, -4, "3"},
  };
  auto expectAll = [&](const char* locale) {
    for (const Case& c : cases) {
      EXPECT_EQ(QvFormatFloat(c.value, c.precision), c.text) << c.value << " in " << locale;
    }
  };
  std::setlocale(LC_ALL, "C");
  expectAll("C");
  QvCommaLocale comma(LC_ALL);
  if (!comma.Name()) GTEST_SKIP() << kQvNoCommaLocale;
  expectAll(comma.Name());
}

TEST(OptionRules, FloatTextParsesWithAPointOnly) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"42.5", true, 42.5}, {" 7 ", true, 7},  {"-0.25", true, -0.25}, {"+3", true, 3},
      {"1e2", true, 100},   {"abc", false, 0}, {"", false, 0},         {"4,5", false, 0},
      {"42.5x", false, 0},  {"nan", false, 0}, {"inf", false, 0},      {"  ", false, 0},
  };
  auto expectAll = [&](const char* locale) {
    for (const Case& c : cases) {
      double value = -99;
      EXPECT_EQ(QvParseFloat(c.text, &value), c.ok) << '"' << c.text << "\" in " << locale;
      if (c.ok) {
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
      }
    }
  };
  std::setlocale(LC_ALL, "C");
  expectAll("C");
  QvCommaLocale comma(LC_ALL);
  if (!comma.Name()) GTEST_SKIP() << kQvNoCommaLocale;
  expectAll(comma.Name());
}

TEST(OptionRules, TypedFloatIsTakenOnlyInsideTheRange) {
  struct Case {
    const char* text;
    bool taken;
    float value;
  } cases[] = {
      {"42.5", true, 42.5f}, {"100", true, 100}, {"0", true, 0}, {"150", false, 0},
      {"-0.5", false, 0},    {"abc", false, 0},  {"", false, 0}, {"1e2", true, 100},
  };
  for (const Case& c : cases) {
    float value = -1;
    EXPECT_EQ(QvFloatFromText(c.text, 0, 100, &value), c.taken) << c.text;
    EXPECT_FLOAT_EQ(value, c.taken ? c.value : -1) << c.text;
  }
}

TEST(OptionRules, PrecisionStaysWithinNineDecimals) {
  EXPECT_EQ(QvClampPrecision(-1), 0);
  EXPECT_EQ(QvClampPrecision(3), 3);
  EXPECT_EQ(QvClampPrecision(400), 9);
  EXPECT_EQ(QvFormatFloat(1e300, 400).size(), 301u + 2u);  // "1000...0.0"
}

TEST(OptionRules, BezierEndsAtItsOuterPoints) {
  const QvPoint2 p0{0, 1}, p3{1, 0};
  const QvPoint2 inner[][2] = {{{0.5f, 1}, {0.5f, 0}}, {{0.2f, 1.5f}, {0.8f, -0.5f}}};
  for (const auto& p : inner) {
    const QvPoint2 start = QvBezier(p0, p[0], p[1], p3, 0.0f);
    const QvPoint2 end = QvBezier(p0, p[0], p[1], p3, 1.0f);
    EXPECT_FLOAT_EQ(start.x, 0);
    EXPECT_FLOAT_EQ(start.y, 1);
    EXPECT_FLOAT_EQ(end.x, 1);
    EXPECT_FLOAT_EQ(end.y, 0);
  }
  const QvPoint2 middle = QvBezier(p0, {0.5f, 1}, {0.5f, 0}, p3, 0.5f);
  EXPECT_FLOAT_EQ(middle.x, 0.5f);
  EXPECT_FLOAT_EQ(middle.y, 0.5f);
}

TEST(OptionRules, FalloffPickingPrefersTheSecondHandle) {
  EXPECT_EQ(QvFalloffPick(50, 50, 50, 50, 200, 200), 1);
  EXPECT_EQ(QvFalloffPick(55, 45, 50, 50, 200, 200), 1);
  EXPECT_EQ(QvFalloffPick(56, 50, 50, 50, 200, 200), 0);  // six pixels is out of reach
  EXPECT_EQ(QvFalloffPick(52, 50, 50, 50, 55, 50), 2);
  EXPECT_EQ(QvFalloffPick(120, 50, 50, 50, 55, 50), 0);
  int x = 0, y = 0;
  QvFalloffPixel({0.5f, 1}, 100, 80, &x, &y);
  EXPECT_EQ(x, 150);
  EXPECT_EQ(y, 0);
}

TEST(OptionRules, FalloffDragStopsAtTheEdges) {
  const QvPoint2 p{0.5f, 0.5f};
  struct Case {
    int dx, dy;
    float x, y;
  } cases[] = {{25, 0, 0.75f, 0.5f}, {500, 0, 1, 0.5f},  {-500, 0, 0, 0.5f},
               {0, 500, 0.5f, 0},    {0, -500, 0.5f, 1}, {0, 20, 0.5f, 0.25f}};
  for (const Case& c : cases) {
    const QvPoint2 q = QvFalloffDrag(p, c.dx, c.dy, 100, 80);
    EXPECT_FLOAT_EQ(q.x, c.x) << c.dx << "," << c.dy;
    EXPECT_FLOAT_EQ(q.y, c.y) << c.dx << "," << c.dy;
  }
}

}  // namespace
