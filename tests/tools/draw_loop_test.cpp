// Line strokes that close on themselves, as a cross-section round the model
// does: their crossings follow the loop wherever it was begun, open where
// the crossings lie on one side of it and closed where they go all the way
// round.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tools/DrawSection.h"
#include "tools/draw_fixture.h"

namespace {

constexpr float kPi = 3.14159265f;

using Corners = std::vector<std::array<float, 3>>;

void AddPoint(Draw& tool, float x, float y, float z, float nx, float ny, float nz) {
  tool.m_strokes.AddPoint(x, y, z, nx, ny, nz, 1, 1, 1, 0, nullptr);
}

// A closed line stroke marked as a traced section.
void BeginSection(Draw& tool) {
  tool.m_strokes.AddLine(2.0f, 3, nullptr);
  DrawSection::SetLineMark(*tool.m_strokes.GetCurrentLine(), DrawSection::kSectionMark);
}
void CloseSection(Draw& tool) {
  QvSketchLine& line = *tool.m_strokes.GetCurrentLine();
  line.AddPoint(QvSketchPoint(line.points.front()));
}

// A section round a slab below the square, in the plane y: along the
// square's surface z = 0 from x = -0.75 to 0.75, down its side to z = -0.5,
// back under it and up again. Points 0.05 apart round the 4 units of the
// loop, begun `start` along it from the front's left end (the front is 0 to
// 1.5), each with its side's normal.
void AddSlabSection(Draw& tool, float y, float start) {
  BeginSection(tool);
  for (int k = 0; k < 80; ++k) {
    float u = std::fmod(start + 0.05f * static_cast<float>(k), 4.0f);
    if (u < 0.0f) u += 4.0f;
    if (u < 1.5f)
      AddPoint(tool, -0.75f + u, y, 0.0f, 0, 0, 1);
    else if (u < 2.0f)
      AddPoint(tool, 0.75f, y, -(u - 1.5f), 1, 0, 0);
    else if (u < 3.5f)
      AddPoint(tool, 0.75f - (u - 2.0f), y, -0.5f, 0, 0, -1);
    else
      AddPoint(tool, -0.75f, y, -0.5f + (u - 3.5f), -1, 0, 0);
  }
  CloseSection(tool);
}

// The Draw fixture with the vertex nearest a point and the edge test.
struct LoopFixture : DrawFixture {
  int At(float x, float y, float z = 0.0f) const {
    return fx.scene.NearestVertexToPoint(QvVertex(x, y, z));
  }
  bool Joined(int a, int b) const { return a >= 0 && b >= 0 && fx.scene.FindEdge(a, b) != -1; }
};

TEST(DrawLoopTest, AGridWhoseLowestRowIsASectionRoundTheModelIsWholeWhereverItBegins) {
  // Four strokes up and three across, and as the lowest row a section round
  // a slab under them. Where the section was begun: before the first
  // crossing, between any two, on one, after the last, or behind.
  const float xs[] = {-0.45f, -0.15f, 0.15f, 0.45f};
  struct Case {
    const char* where;
    float start;  // along the loop from the front's left end
  };
  const Case cases[] = {
      {"before the first crossing", 0.1f}, {"between the first two", 0.45f},
      {"between the middle two", 0.75f},   {"between the last two", 1.05f},
      {"on the second crossing", 0.6f},    {"after the last crossing", 1.4f},
      {"behind, under the square", 2.75f},
  };
  for (bool forceends : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.where) + (forceends ? ", forced ends" : ""));
      LoopFixture f;
      f.SetBool("forceends", forceends);
      for (float x : xs) f.AddStroke(Draw::kLine, {{x, -0.6f, 0.0f}, {x, 0.6f, 0.0f}}, 12);
      for (float y : {0.45f, 0.15f, -0.15f})
        f.AddStroke(Draw::kLine, {{-0.6f, y, 0.0f}, {0.6f, y, 0.0f}}, 12);
      AddSlabSection(*f.tool, -0.45f, c.start);
      f.tool->OnOptionChanged("evaluate");
      const QvTestScene& s = f.fx.scene;
      const int ends = forceends ? 4 * 2 + 3 * 2 : 0;
      EXPECT_EQ(s.m_numVertices, 16 + ends);
      EXPECT_EQ(s.m_numEdges, 24 + ends);
      EXPECT_EQ(s.m_numFaces, 9);
      // The lowest row runs from crossing to crossing and not across them.
      for (int k = 0; k + 1 < 4; ++k)
        EXPECT_TRUE(f.Joined(f.At(xs[k], -0.45f), f.At(xs[k + 1], -0.45f))) << k;
      EXPECT_FALSE(f.Joined(f.At(xs[0], -0.45f), f.At(xs[3], -0.45f)));
    }
}

// A section round a tube about the y axis (radius 0.5) in the plane y,
// begun at angle `start` (degrees, 0 facing +z), 72 segments.
void AddRingSection(Draw& tool, float y, float start) {
  BeginSection(tool);
  for (int k = 0; k < 72; ++k) {
    const float a = (start + 5.0f * static_cast<float>(k)) * kPi / 180.0f;
    AddPoint(tool, 0.5f * std::sin(a), y, 0.5f * std::cos(a), std::sin(a), 0, std::cos(a));
  }
  CloseSection(tool);
}

// A stroke along the tube at angle a (degrees) from y = -0.5 to 0.5.
void AddTubeStroke(Draw& tool, float a) {
  const float values[10] = {static_cast<float>(Draw::kLine)};
  tool.m_strokes.AddLine(1.5f, 3, values);
  const float r = a * kPi / 180.0f;
  for (int k = 0; k <= 20; ++k)
    AddPoint(tool, 0.5f * std::sin(r), -0.5f + 0.05f * static_cast<float>(k), 0.5f * std::cos(r),
             std::sin(r), 0, std::cos(r));
}

TEST(DrawLoopTest, SectionsCrossedAllRoundCloseIntoRings) {
  // Two sections round a tube and six strokes along it, spread all round:
  // two rings of six joined into a band of six quads, wherever the sections
  // were begun (on a crossing, between two, opposite one).
  for (float start : {10.0f, 40.0f, 205.0f, 250.0f})
    for (bool forceends : {false, true}) {
      SCOPED_TRACE(std::to_string(start) + (forceends ? ", forced ends" : ""));
      LoopFixture f;
      f.SetBool("forceends", forceends);
      for (int k = 0; k < 6; ++k) AddTubeStroke(*f.tool, 10.0f + 60.0f * static_cast<float>(k));
      AddRingSection(*f.tool, -0.2f, start);
      AddRingSection(*f.tool, 0.2f, start + 35.0f);
      f.tool->OnOptionChanged("evaluate");
      const QvTestScene& s = f.fx.scene;
      const int ends = forceends ? 6 * 2 : 0;
      EXPECT_EQ(s.m_numVertices, 12 + ends);
      EXPECT_EQ(s.m_numEdges, 18 + ends);
      EXPECT_EQ(s.m_numFaces, 6);
      for (float y : {-0.2f, 0.2f})
        for (int k = 0; k < 6; ++k) {
          const float a = (10.0f + 60.0f * static_cast<float>(k)) * kPi / 180.0f;
          const float b = a + kPi / 3.0f;
          EXPECT_TRUE(f.Joined(f.At(0.5f * std::sin(a), y, 0.5f * std::cos(a)),
                               f.At(0.5f * std::sin(b), y, 0.5f * std::cos(b))))
              << y << " " << k;
        }
    }
}

}  // namespace
