// Stroke containers: the list bookkeeping (current and selected lines through
// adds and removals) and the line geometry the tools build strokes from.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tools/QvSketch.h"

namespace {

QvSketchPoint P(float x, float y = 0.0f, float z = 0.0f) {
  QvSketchPoint p;
  p.x = x, p.y = y, p.z = z;
  return p;
}

QvSketchLine Line(const std::vector<QvSketchPoint>& pts) {
  QvSketchLine l(nullptr, 3, nullptr);
  for (const auto& p : pts) l.AddPoint(p);
  return l;
}

void Fill(QvSketch& s, const std::vector<int>& counts) {
  for (int n : counts) {
    s.AddLine(2.0f, 3, nullptr);
    for (int i = 0; i < n; ++i) s.AddPoint(float(i), 0, 0, 0, 0, 1, 1, 1, 1, 0, nullptr);
  }
}

int SelectedCount(const QvSketch& s) {
  int n = 0;
  for (int i = 0; i < s.GetCount(); ++i) n += s.IsLineSelected(i);
  return n;
}

TEST(Sketch, AddLineMakesTheOnlySelectedAndCurrentLine) {
  QvSketch s;
  const float values[10] = {7, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  Fill(s, {2, 3});
  EXPECT_EQ(s.AddLine(1.5f, 0, values), 3);
  EXPECT_EQ(SelectedCount(s), 1);
  EXPECT_EQ(s.FindSelected(), 2);
  EXPECT_EQ(s.GetCurrentLine(), s.GetLine(2));
  EXPECT_FLOAT_EQ(s.GetLine(2)->width, 1.5f);
  EXPECT_FLOAT_EQ(s.GetLine(2)->lineValues[0], 7.0f);
  EXPECT_FLOAT_EQ(s.GetLine(0)->lineValues[0], 0.0f);
  EXPECT_EQ(s.GetLine(3), nullptr);
  EXPECT_EQ(s.GetLine(-1), nullptr);
}

TEST(Sketch, ColourGradientStepsByOneOverCount) {
  QvSketchLine l = Line({P(0), P(1), P(2), P(3)});
  l.SetColourGradient(1, 0, 0, 0, 1, 0);
  const float expected[] = {0.0f, 0.25f, 0.5f, 0.75f};
  for (int j = 0; j < 4; ++j) {
    EXPECT_FLOAT_EQ(l.points[j].r, expected[j]) << j;
    EXPECT_FLOAT_EQ(l.points[j].g, 1.0f - expected[j]) << j;
  }
}

TEST(Sketch, CleanupLinesRemovesShortLinesAndLogsInOrder) {
  QvSketch s;
  std::vector<std::string> log;
  s.SetLog([&](const std::string& t) { log.push_back(t); });
  Fill(s, {0, 5, 1});  // the third is selected and current
  s.CleanupLines();
  ASSERT_EQ(s.GetCount(), 1);
  EXPECT_EQ(s.GetPointCount(0), 5);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "Cleanup line 0 from 3 lines\n");
  EXPECT_EQ(log[1], "Cleanup line 1 from 2 lines\n");
  EXPECT_EQ(s.GetCurrentLine(), s.GetLine(0));
  EXPECT_EQ(s.IsLineSelected(0), 1);
}

TEST(Sketch, CleanupOfTheSelectedFirstLineSelectsTheSecond) {
  QvSketch s;
  Fill(s, {0, 3, 4});
  s.SelectLine(0);
  s.CleanupLines();
  ASSERT_EQ(s.GetCount(), 2);
  EXPECT_EQ(s.GetCurrentLine(), s.GetLine(0));
  EXPECT_EQ(s.IsLineSelected(0), 1);
}

TEST(Sketch, RemoveOperationsKeepOneSelectedCurrentLine) {
  struct Case {
    const char* name;
    int select;  // line selected before, -1 none
    int op;      // 0 RemoveLine(arg), 1 RemoveSelectedLine, 2 RemoveLastLine
    int arg;
    int count;
    int current;   // index of the current line after
    int selected;  // index of the only selected line after, -1 none
  };
  const Case cases[] = {
      {"remove selected line", 1, 0, 1, 3, 2, 2},
      {"remove unselected keeps the selection current", 1, 0, 3, 3, 1, 1},
      {"remove with none selected", -1, 0, 0, 3, 2, -1},
      {"remove selected line op", 0, 1, 0, 3, 2, 2},
      {"remove selected with none selected removes nothing", -1, 1, 0, 4, -2, -1},
      {"remove last with the first current", 0, 2, 0, 3, 2, 2},
  };
  for (const Case& c : cases) {
    QvSketch s;
    Fill(s, {2, 2, 2, 2});
    s.SelectLine(c.select);
    QvSketchLine* before = s.GetCurrentLine();
    if (c.op == 0) s.RemoveLine(c.arg);
    if (c.op == 1) s.RemoveSelectedLine();
    if (c.op == 2) s.RemoveLastLine();
    EXPECT_EQ(s.GetCount(), c.count) << c.name;
    if (c.current == -2) {
      EXPECT_EQ(s.GetCurrentLine(), before) << c.name;
    } else {
      EXPECT_EQ(s.GetCurrentLine(), s.GetLine(c.current)) << c.name;
    }
    EXPECT_EQ(SelectedCount(s), c.selected < 0 ? 0 : 1) << c.name;
    if (c.selected >= 0) {
      EXPECT_EQ(s.FindSelected(), c.selected) << c.name;
    }
  }
}

TEST(Sketch, RemovingTheOnlyLineLeavesNoCurrentLine) {
  for (int op = 0; op < 3; ++op) {
    QvSketch s;
    Fill(s, {2});
    if (op == 0) s.RemoveLine(0);
    if (op == 1) s.RemoveSelectedLine();
    if (op == 2) s.RemoveLastLine();
    EXPECT_EQ(s.GetCount(), 0) << op;
    EXPECT_EQ(s.GetCurrentLine(), nullptr) << op;
  }
}

TEST(SketchLine, PointListEdits) {
  QvSketchLine l = Line({P(0), P(1), P(2), P(3), P(4)});
  l.Truncate(4);
  l.RemoveFirstPoints(1);
  l.InsertPoint(0, P(9));
  l.RemovePoint(2);
  l.Reverse();
  std::vector<float> xs;
  for (const auto& p : l.points) xs.push_back(p.x);
  EXPECT_EQ(xs, (std::vector<float>{3, 1, 9}));
  QvSketchPoint out = P(42);
  EXPECT_EQ(l.GetPoint(3, out), 0);
  EXPECT_FLOAT_EQ(out.x, 42.0f);
  l.SetPoint(5, P(7));  // ignored
  EXPECT_EQ(l.GetCount(), 3);
}

TEST(SketchLine, SortByParamOrdersBySignedIntValue) {
  QvSketchLine l(nullptr, 0, nullptr);
  for (int key : {3, -5, 0, 12}) {
    QvSketchPoint p = P(float(key));
    p.SetInt(4, key);
    l.AddPoint(p);
  }
  l.SortByParam(4);
  std::vector<int> keys;
  for (const auto& p : l.points) keys.push_back(p.GetInt(4));
  EXPECT_EQ(keys, (std::vector<int>{-5, 0, 3, 12}));
}

TEST(SketchLine, SamplePoint) {
  struct Case {
    const char* name;
    std::vector<QvSketchPoint> pts;
    float t;
    int ok;
    float x;
    int segment;  // -1: slot not written
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"middle of two segments", {P(0), P(1), P(3)}, 0.5f, 1, 1.5f, 1},
      {"start", {P(0), P(1), P(3)}, 0.0f, 1, 0.0f, -1},
      {"end", {P(0), P(1), P(3)}, 1.0f, 1, 3.0f, -1},
      {"first segment empty", {P(0), P(0), P(4)}, 0.25f, 1, 1.0f, 1},
      {"below 0", {P(0), P(1)}, -0.1f, 0, 0, -1},
      {"above 1", {P(0), P(1)}, 1.1f, 0, 0, -1},
      {"NaN", {P(0), P(1)}, nan, 0, 0, -1},
      {"one point", {P(5)}, 0.5f, 0, 0, -1},
      {"no points", {}, 0.5f, 0, 0, -1},
      {"all points coincide", {P(2), P(2), P(2)}, 0.5f, 1, 2.0f, 0},
  };
  for (const Case& c : cases) {
    QvSketchLine l = Line(c.pts);
    QvSketchPoint out;
    out.SetInt(3, -1);
    EXPECT_EQ(l.SamplePoint(c.t, out, 3), c.ok) << c.name;
    if (!c.ok) continue;
    EXPECT_FLOAT_EQ(out.x, c.x) << c.name;
    EXPECT_EQ(out.GetInt(3), c.segment) << c.name;
  }
}

TEST(SketchLine, NearestQueries) {
  QvSketchLine l = Line({P(0), P(5), P(10)});
  int idx = 99;
  EXPECT_FLOAT_EQ(l.NearestPoint(4, 0, 0, idx), 1.0f);
  EXPECT_EQ(idx, 1);
  EXPECT_FLOAT_EQ(l.NearestPoint(100, 0, 0, idx), 1000.0f);
  EXPECT_EQ(idx, -1);
  // Equally far from both ends: the first point.
  EXPECT_FLOAT_EQ(l.NearestEnd(5, 0, 0, idx), 25.0f);
  EXPECT_EQ(idx, 0);
  EXPECT_FLOAT_EQ(l.NearestEnd(9, 0, 0, idx), 1.0f);
  EXPECT_EQ(idx, 2);
  EXPECT_FLOAT_EQ(l.NearestEnd(100, 0, 0, idx), 1000.0f);
  EXPECT_EQ(idx, -1);
  EXPECT_FLOAT_EQ(l.NearestInteriorPoint(0, 0, 0, idx), 25.0f);
  EXPECT_EQ(idx, 1);
  QvSketchLine two = Line({P(0), P(1)});
  EXPECT_FLOAT_EQ(two.NearestInteriorPoint(0, 0, 0, idx), 1000.0f);
  EXPECT_EQ(idx, -1);
}

TEST(Sketch, FindNearestPointStopsAtAnExcludedLine) {
  QvSketch s;
  for (int i = 0; i < 5; ++i) {
    s.AddLine(2, 3, nullptr);
    s.AddPoint(float(10 * i), 0, 0, 0, 0, 1, 1, 1, 1, 0, nullptr);
  }
  int line = -7, point = -7;
  const int excluded[] = {2};
  // Line 3 lies nearest but is past the excluded line 2.
  const float d = s.FindNearestPoint(30, 0, 0, line, point, 1, 1, excluded);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(point, 0);
  EXPECT_FLOAT_EQ(d, 20.0f);
  // Nothing within reach: the first examined line, point -1, sqrt(1000).
  line = point = -7;
  EXPECT_FLOAT_EQ(s.FindNearestPoint(500, 0, 0, line, point, 1, 0, nullptr), std::sqrt(1000.0f));
  EXPECT_EQ(line, 0);
  EXPECT_EQ(point, -1);
  // Only the current line (the last), excluded: nothing taken.
  line = point = -7;
  const int last[] = {4};
  EXPECT_FLOAT_EQ(s.FindNearestPoint(40, 0, 0, line, point, 0, 1, last), 100.0f);
  EXPECT_EQ(line, -7);
}

TEST(Sketch, FindNearestLineEndModes) {
  QvSketch s;
  Fill(s, {3, 3});  // points at x = 0, 1, 2; line 1 is selected
  struct Case {
    int mode;
    int line;
  };
  for (const Case& c : {Case{1, 0}, Case{-1, 0}, Case{0, 1}, Case{2, -7}}) {
    int line = -7, point = -7;
    s.FindNearestLineEnd(2, 0, 0, line, point, c.mode, 0, nullptr);
    EXPECT_EQ(line, c.line) << c.mode;
    if (c.line >= 0) {
      EXPECT_EQ(point, 2) << c.mode;
    }
  }
}

TEST(Sketch, SelectNearestLineAlwaysSelectsOne) {
  QvSketch s;
  Fill(s, {2, 2});
  s.GetLine(1)->points[0].x = 50;
  s.SelectNearestLine(49, 0, 0);
  EXPECT_EQ(s.FindSelected(), 1);
  s.SelectNearestLine(1000, 0, 0);  // nothing near: the first line
  EXPECT_EQ(s.FindSelected(), 0);
  EXPECT_EQ(s.GetCurrentLine(), s.GetLine(0));
}

TEST(SketchLine, RemoveClosePoints) {
  struct Case {
    std::vector<float> in;
    float min;
    std::vector<float> out;
  };
  const Case cases[] = {
      {{0, 0.2f, 0.4f, 1.0f}, 0.5f, {0, 1.0f}},
      {{0, 1, 2}, 0.5f, {0, 1, 2}},
      {{0, 0.1f, 0.2f, 0.3f}, 0.5f, {0}},
      {{}, 0.5f, {}},
  };
  for (const Case& c : cases) {
    std::vector<QvSketchPoint> pts;
    for (float x : c.in) pts.push_back(P(x));
    QvSketchLine l = Line(pts);
    l.RemoveClosePoints(c.min);
    std::vector<float> xs;
    for (const auto& p : l.points) xs.push_back(p.x);
    EXPECT_EQ(xs, c.out);
  }
}

TEST(SketchLine, IntersectLineAddsOneRedPointPerCrossing) {
  QvSketchLine a = Line({P(-1, 0), P(1, 0)});
  QvSketchLine b = Line({P(0, -1), P(0, 1)});
  b.points[1].values[5] = 3.5f;
  a.points[1].nz = 1.0f;
  QvSketchLine out(nullptr, 0, nullptr);
  EXPECT_EQ(a.IntersectLine(&b, 0.01f, &out, 2, 7), 1);
  ASSERT_EQ(out.GetCount(), 1);
  const QvSketchPoint& p = out.points[0];
  EXPECT_NEAR(p.x, 0.0f, 1e-6f);
  EXPECT_NEAR(p.y, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(p.nz, 1.0f);
  EXPECT_FLOAT_EQ(p.r, 1.0f);
  EXPECT_FLOAT_EQ(p.g, 0.0f);
  EXPECT_EQ(p.GetInt(2), 7);
  EXPECT_FLOAT_EQ(p.values[5], 3.5f);
  EXPECT_EQ(p.GetInt(8), 0);
  EXPECT_EQ(p.GetInt(9), 0);
  // Apart: nothing; a one-point line has no segments.
  QvSketchLine far = Line({P(5, -1), P(5, 1)});
  QvSketchLine single = Line({P(0)});
  EXPECT_EQ(a.IntersectLine(&far, 0.01f, &out, 2, 7), 0);
  EXPECT_EQ(a.IntersectLine(&single, 0.01f, &out, 2, 7), 0);
  EXPECT_EQ(out.GetCount(), 1);
}

// A polyline through the corners, each piece cut into `cuts` segments.
QvSketchLine Path(const std::vector<std::array<float, 2>>& corners, int cuts) {
  std::vector<QvSketchPoint> pts;
  for (size_t c = 0; c + 1 < corners.size(); ++c)
    for (int k = 0; k < cuts; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(cuts);
      pts.push_back(P(corners[c][0] + t * (corners[c + 1][0] - corners[c][0]),
                      corners[c][1] + t * (corners[c + 1][1] - corners[c][1])));
    }
  pts.push_back(P(corners.back()[0], corners.back()[1]));
  return Line(pts);
}

TEST(SketchLine, IntersectLineFindsEachCrossingOnceAtItsPlace) {
  struct Case {
    const char* name;
    std::vector<std::array<float, 2>> a, b;
    float reach;
    std::vector<std::array<float, 2>> points;  // on a, in scan order
  };
  const std::vector<std::array<float, 2>> across = {{-1.0f, 0.0f}, {1.0f, 0.0f}};
  const Case cases[] = {
      {"crossing", across, {{0.13f, -1.0f}, {0.13f, 1.0f}}, 0.2f, {{0.13f, 0.0f}}},
      {"slanted crossing", across, {{-0.3f, -1.0f}, {0.5f, 1.0f}}, 0.3f, {{0.1f, 0.0f}}},
      {"passing near", across, {{-1.0f, 0.6f}, {0.2f, 0.04f}, {1.0f, 0.5f}}, 0.1f, {{0.2f, 0.02f}}},
      {"running alongside", across, {{-0.5f, 0.05f}, {0.5f, 0.03f}}, 0.1f, {{0.5f, 0.015f}}},
      {"end near the line", across, {{0.3f, 1.0f}, {0.3f, 0.04f}}, 0.1f, {{0.3f, 0.02f}}},
      {"crossing twice",
       across,
       {{-0.6f, 1.0f}, {-0.4f, -0.5f}, {0.4f, -0.5f}, {0.6f, 1.0f}},
       0.1f,
       {{-0.4667f, 0.0f}, {0.4667f, 0.0f}}},
      {"apart", across, {{0.0f, 0.5f}, {0.0f, 1.0f}}, 0.1f, {}},
  };
  for (const Case& c : cases) {
    for (int cutsA : {1, 7, 80})
      for (int cutsB : {1, 9, 60}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(cutsA) + "/" +
                     std::to_string(cutsB));
        const QvSketchLine a = Path(c.a, cutsA), b = Path(c.b, cutsB);
        QvSketchLine onA(nullptr, 0, nullptr), onB(nullptr, 0, nullptr);
        EXPECT_EQ(a.IntersectLine(&b, c.reach * c.reach, &onA, 2, 1), c.points.empty() ? 0 : 1);
        b.IntersectLine(&a, c.reach * c.reach, &onB, 2, 0);
        ASSERT_EQ(onA.GetCount(), static_cast<int>(c.points.size()));
        ASSERT_EQ(onB.GetCount(), onA.GetCount());
        onA.SortAlongLine();
        for (int k = 0; k < onA.GetCount(); ++k) {
          EXPECT_NEAR(onA.points[k].x, c.points[k][0], 2e-3f) << k;
          EXPECT_NEAR(onA.points[k].y, c.points[k][1], 2e-3f) << k;
          // Found from either line, a crossing is the very same point.
          int same = 0;
          for (const QvSketchPoint& q : onB.points)
            same += q.x == onA.points[k].x && q.y == onA.points[k].y && q.z == onA.points[k].z;
          EXPECT_EQ(same, 1) << k;
        }
      }
  }
}

TEST(SketchLine, CrossingsWithinOneSegmentSortInOrderAlongIt) {
  const QvSketchLine a = Path({{-1.0f, 0.0f}, {1.0f, 0.0f}}, 1);
  QvSketchLine out(nullptr, 0, nullptr);
  for (float x : {0.5f, -0.5f, 0.1f, -0.2f}) {
    const QvSketchLine b = Path({{x, -1.0f}, {x, 1.0f}}, 4);
    a.IntersectLine(&b, 0.01f, &out, 2, 0);
  }
  out.SortAlongLine();
  ASSERT_EQ(out.GetCount(), 4);
  const float xs[] = {-0.5f, -0.2f, 0.1f, 0.5f};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(out.points[k].x, xs[k], 1e-5f) << k;
}

// A circle of radius 1 in the plane z = 0 as a closed line of `segments`
// segments, begun at angle `start` (degrees) and ending on its first point.
QvSketchLine Circle(float start, int segments) {
  std::vector<QvSketchPoint> pts;
  for (int k = 0; k < segments; ++k) {
    const float a = (start + 360.0f * static_cast<float>(k) / static_cast<float>(segments)) *
                    3.14159265f / 180.0f;
    pts.push_back(P(std::cos(a), std::sin(a)));
  }
  pts.push_back(pts.front());
  return Line(pts);
}

// A line out from the circle's centre across it at angle `a` (degrees).
QvSketchLine Spoke(float a) {
  const float r = a * 3.14159265f / 180.0f;
  return Path({{0.4f * std::cos(r), 0.4f * std::sin(r)}, {1.6f * std::cos(r), 1.6f * std::sin(r)}},
              9);
}

// Degrees in [0, 360) of a point on the circle.
float AngleOf(const QvSketchPoint& p) {
  const float a = std::atan2(p.y, p.x) * 180.0f / 3.14159265f;
  return a < -1e-3f ? a + 360.0f : std::max(0.0f, a);
}

// The crossings with the closed line `loop` of the strokes `across` makes
// at the angles (degrees).
QvSketchLine CrossingsRound(const QvSketchLine& loop, const std::vector<float>& angles,
                            QvSketchLine (*across)(float)) {
  QvSketchLine crossings(nullptr, 0, nullptr);
  for (float a : angles) {
    const QvSketchLine stroke = across(a);
    loop.IntersectLine(&stroke, 0.0004f, &crossings, 2, 0);
  }
  return crossings;
}

TEST(SketchLine, IsClosedWhenItEndsOnItsFirstPoint) {
  struct Case {
    const char* name;
    std::vector<QvSketchPoint> pts;
    bool closed;
  };
  const Case cases[] = {
      {"a loop", {P(0), P(1), P(1, 1), P(0)}, true},
      {"open", {P(0), P(1), P(1, 1), P(0, 1)}, false},
      {"ending just beside its start", {P(0), P(1), P(1, 1), P(1e-4f)}, false},
      {"there and back", {P(0), P(1), P(0)}, false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Line(c.pts).IsClosed(), c.closed) << c.name;
  EXPECT_TRUE(Circle(0.0f, 36).IsClosed());
}

TEST(SketchLine, ACrossingWhereAClosedLineBeginsIsFoundOnce) {
  // Spokes at, just before and just after the loop's start, within reach of
  // both its first segment and its last.
  for (float start : {0.0f, 1.0f, -1.0f})
    for (int segments : {12, 36, 200})
      for (float reach : {0.02f, 0.1f}) {
        SCOPED_TRACE(std::to_string(start) + " " + std::to_string(segments) + " " +
                     std::to_string(reach));
        const QvSketchLine loop = Circle(0.0f, segments), spoke = Spoke(start);
        QvSketchLine onLoop(nullptr, 0, nullptr), onSpoke(nullptr, 0, nullptr);
        loop.IntersectLine(&spoke, reach * reach, &onLoop, 2, 1);
        spoke.IntersectLine(&loop, reach * reach, &onSpoke, 2, 0);
        ASSERT_EQ(onLoop.GetCount(), 1);
        ASSERT_EQ(onSpoke.GetCount(), 1);
        EXPECT_NEAR(AngleOf(onLoop.points[0]), start < 0.0f ? 360.0f + start : start, 0.2f);
        EXPECT_EQ(onLoop.points[0].x, onSpoke.points[0].x);
        EXPECT_EQ(onLoop.points[0].y, onSpoke.points[0].y);
      }
}

TEST(SketchLine, CrossingsRoundALoopBeginAfterItsLongestStretchWithoutOne) {
  struct Case {
    std::vector<float> spokes;  // degrees
    float loopStart;
    std::vector<float> order;  // the crossings' angles in the order given
    int ring;
  };
  const Case cases[] = {
      // Spread all round: a ring, begun where the loop's own order has it.
      {{10, 100, 190, 280}, 0, {10, 100, 190, 280}, 1},
      {{10, 100, 190, 280}, 150, {190, 280, 10, 100}, 1},
      {{5, 125, 245}, 0, {5, 125, 245}, 1},
      // The longest stretch twice the next: still all the way round.
      {{10, 100, 190}, 0, {10, 100, 190}, 1},
      // On one side of the loop: open, whichever side of them it began.
      {{10, 40, 70, 100}, 0, {10, 40, 70, 100}, 0},
      {{10, 40, 70, 100}, 55, {10, 40, 70, 100}, 0},
      {{10, 40, 70, 100}, 25, {10, 40, 70, 100}, 0},
      {{10, 40, 70, 100}, 200, {10, 40, 70, 100}, 0},
      {{350, 20, 50}, 0, {350, 20, 50}, 0},
      {{10, 100, 150}, 0, {10, 100, 150}, 0},
      // Two crossings never make a ring.
      {{10, 100}, 50, {10, 100}, 0},
      {{10}, 50, {10}, 0},
  };
  for (const Case& c : cases) {
    std::string name;
    for (float a : c.spokes) name += std::to_string(static_cast<int>(a)) + " ";
    SCOPED_TRACE(name + "from " + std::to_string(c.loopStart));
    const QvSketchLine loop = Circle(c.loopStart, 72);
    QvSketchLine crossings = CrossingsRound(loop, c.spokes, Spoke);
    ASSERT_EQ(crossings.GetCount(), static_cast<int>(c.spokes.size()));
    EXPECT_EQ(crossings.SortRoundLoop(loop), c.ring);
    for (int k = 0; k < crossings.GetCount(); ++k)
      EXPECT_NEAR(AngleOf(crossings.points[k]), c.order[k], 0.1f) << k;
  }
}

// A section round a body that reaches far to one side: an ellipse about
// (1.5, 0) in the plane z = 0, 2 across and 0.5 deep, its normals outwards,
// begun at angle `start` (degrees) and traced by an eye far up the y axis:
// each point says how it faced that eye, the front (y > 0) and the back.
QvSketchLine TracedEllipse(float start) {
  const float eye[2] = {1.5f, 100.0f};
  std::vector<QvSketchPoint> pts;
  for (int k = 0; k < 120; ++k) {
    const float a = (start + 3.0f * static_cast<float>(k)) * 3.14159265f / 180.0f;
    QvSketchPoint p = P(1.5f + 2.0f * std::cos(a), 0.5f * std::sin(a));
    const float nx = std::cos(a) / 2.0f, ny = std::sin(a) / 0.5f, nl = std::hypot(nx, ny);
    p.nx = nx / nl, p.ny = ny / nl;
    const float ex = eye[0] - p.x, ey = eye[1] - p.y, el = std::hypot(ex, ey);
    p.values[QvSketchLine::kFacing] = (p.nx * ex + p.ny * ey) / el;
    pts.push_back(p);
  }
  pts.push_back(pts.front());
  return Line(pts);
}

// A stroke across the ellipse at angle a (degrees), along z.
QvSketchLine AcrossEllipse(float a) {
  const float r = a * 3.14159265f / 180.0f;
  std::vector<QvSketchPoint> pts;
  for (int k = 0; k <= 8; ++k)
    pts.push_back(P(1.5f + 2.0f * std::cos(r), 0.5f * std::sin(r), -0.5f + 0.125f * float(k)));
  return Line(pts);
}

TEST(SketchLine, ATracedLoopIsARingWhereItIsCrossedOnItsFrontAndItsBack) {
  // Angles of the crossings on the ellipse: 127, 139 and 154 degrees are on
  // the front near its short end, -127 .. -154 behind them; 0 is the far
  // end, where the loop turns away from the eye.
  struct Case {
    const char* name;
    std::vector<float> across;
    int ring;
    std::vector<float> order;  // an open chain's crossings in order; empty: not checked
  };
  const Case cases[] = {
      // Crossed on the front and the back, though the stretch round the far
      // end is many times longer than any other.
      {"front and back", {127, 139, 154, -127, -139, -154}, 1, {}},
      {"three in front, one behind", {127, 139, 154, -139}, 1, {}},
      {"on the front only", {100, 127, 139, 154}, 0, {100, 127, 139, 154}},
      {"front and the far end", {0, 127, 139, 154}, 0, {}},
      {"one in front, one behind", {139, -139}, 0, {}},
  };
  for (const Case& c : cases)
    for (float start : {0.0f, 135.0f, 200.0f}) {
      SCOPED_TRACE(std::string(c.name) + ", begun at " + std::to_string(start));
      const QvSketchLine loop = TracedEllipse(start);
      ASSERT_TRUE(loop.IsClosed());
      QvSketchLine crossings = CrossingsRound(loop, c.across, AcrossEllipse);
      ASSERT_EQ(crossings.GetCount(), static_cast<int>(c.across.size()));
      EXPECT_EQ(crossings.SortRoundLoop(loop), c.ring);
      for (size_t k = 0; k < c.order.size(); ++k) {
        const float a = c.order[k] * 3.14159265f / 180.0f;
        EXPECT_NEAR(crossings.points[k].x, 1.5f + 2.0f * std::cos(a), 1e-3f) << k;
      }
    }
}

TEST(SketchLine, GetDirection) {
  struct Case {
    const char* name;
    std::vector<QvSketchPoint> pts;
    float x, y;
  };
  const Case cases[] = {
      {"six points: first to sixth", {P(0), P(0), P(0), P(0), P(0), P(0, 2)}, 0, 1},
      {"five points: first to last", {P(0), P(1), P(1), P(1), P(0, 3)}, 0, 1},
      {"too few points", {P(0), P(1)}, 1, 0},
      {"sixth too close: the next point",
       {P(0), P(0), P(0), P(0), P(0), P(0.001f), P(0, -4)},
       0,
       -1},
      {"none far enough: stops at the last", {P(0), P(0), P(0), P(0), P(0), P(0.001f)}, 1, 0},
  };
  for (const Case& c : cases) {
    QvSketchLine l = Line(c.pts);
    const QvVertex d = l.GetDirection(0, 5);
    EXPECT_NEAR(d.x, c.x, 1e-5f) << c.name;
    EXPECT_NEAR(d.y, c.y, 1e-5f) << c.name;
    EXPECT_FALSE(std::isnan(d.x)) << c.name;
  }
}

TEST(Sketch, IsInList) {
  const int v[] = {3, 8};
  EXPECT_EQ(IsInList(8, 2, v), 1);
  EXPECT_EQ(IsInList(4, 2, v), 0);
  EXPECT_EQ(IsInList(3, 0, v), 0);
}

}  // namespace
