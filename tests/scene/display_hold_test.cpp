// Holding the display: vertices and edges added with their update still get
// their faces at once, only the display rebuild is left to the holder, and
// its one rebuild at the end gives what rebuilding after every edit gave.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fixtures/QvEditFixtures.h"
#include "fixtures/QvFixtures.h"
#include "view/QvDisplayData.h"

namespace {

// Rebuilds its display arrays as the 3D view does, counting the rebuilds.
class DisplayScene : public QvTestScene {
 public:
  void OnRebuildDisplay() override {
    QvBuildDisplayData(*this, GetActiveGroup(), display);
    ++rebuilds;
  }
  QvDisplayData display;
  int rebuilds = 0;
};

// Random vertices in a small box joined by random edges, mostly to near
// neighbours so that many triangles and quads close.
void RandomEdits(DisplayScene& s, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> coordinate(0, 4);
  for (int step = 0; step < 400; ++step) {
    if (s.m_numVertices < 4 || random() % 4 == 0) {
      s.m_brushHit = QvVertex(static_cast<float>(coordinate(random)),
                              static_cast<float>(coordinate(random)), 0.0f);
      s.m_brushHit.nz = 1.0f;
      s.AddVertexAtPick(1);
      continue;
    }
    const int a = static_cast<int>(random() % s.m_numVertices);
    const int near = std::max(0, a - 6);
    const int b = near + static_cast<int>(random() % (a - near + 7));
    s.AddEdge(a, std::min(b, s.m_numVertices - 1), 1);
  }
}

// The records the geometry updates write: the faces in order with their
// corners and sides, and every face list.
void ExpectSameRecords(const QvScene& a, const QvScene& b) {
  EXPECT_EQ(EdgeEnds(a), EdgeEnds(b));
  EXPECT_EQ(FaceCorners(a), FaceCorners(b));
  EXPECT_EQ(FaceSides(a), FaceSides(b));
  if (a.m_numVertices != b.m_numVertices || a.m_numEdges != b.m_numEdges) return;
  for (int i = 0; i < a.m_numVertices; ++i)
    EXPECT_EQ(a.m_vertices[i].faces, b.m_vertices[i].faces) << i;
  for (int e = 0; e < a.m_numEdges; ++e) EXPECT_EQ(a.m_edges[e].faces, b.m_edges[e].faces) << e;
}

TEST(DisplayHoldTest, OneRebuildAtTheEndGivesWhatRebuildingAfterEveryEditGave) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    DisplayScene every, held;
    RandomEdits(every, seed);
    ++held.m_displayHeld;
    RandomEdits(held, seed);
    EXPECT_EQ(held.rebuilds, 0);
    --held.m_displayHeld;
    held.UpdateDisplay(2);
    EXPECT_GT(every.m_numFaces, 10);
    ExpectSameRecords(every, held);
    EXPECT_EQ(every.display.positions, held.display.positions);
    EXPECT_EQ(every.display.colours, held.display.colours);
    EXPECT_EQ(every.display.points, held.display.points);
    EXPECT_EQ(every.display.borderPoints, held.display.borderPoints);
    EXPECT_EQ(every.display.edges, held.display.edges);
    EXPECT_EQ(every.display.borderEdges, held.display.borderEdges);
  }
}

TEST(DisplayHoldTest, EditsRebuildAgainOnceReleased) {
  DisplayScene s;
  ++s.m_displayHeld;
  s.AddVertexAt(0, 0, 0);
  s.AddVertexAtPick(1);
  EXPECT_EQ(s.rebuilds, 0);
  --s.m_displayHeld;
  s.AddEdge(0, 1, 1);
  EXPECT_EQ(s.rebuilds, 1);
}

}  // namespace
