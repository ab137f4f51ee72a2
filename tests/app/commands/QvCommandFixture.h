// A headless main frame with the built-in commands over a test scene whose
// active group the test sets, and readers of the selection as index sets.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/QvFrameFixture.h"
#include "fixtures/QvEditFixtures.h"
#include "geometry/QvObjModel.h"

// A scene over a reference of four groups with triangles (no geometry),
// which makes group `group` the one active group (0: none active).
class QvGroupScene : public QvEditScene {
 public:
  void SetActiveGroup(int group) {
    if (!m_reference) {
      m_reference = new QvObjModel;
      for (int k = 0; k < 4; ++k)
        QvObjModel::FindOrAddGroup(m_reference, "group" + std::to_string(k))->triangleCount = 1;
    }
    int position = 0;
    for (QvObjGroup* g = m_reference->groups; g; g = g->next) g->active = ++position == group;
    m_referenceLoaded = 1;
  }
};

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() {
    frame.SetScene(&scene);
    frame.RegisterCommands();
    SetMainFrame(&frame);
    scene.m_history.SetMaximum(100000);
  }
  ~CommandTest() override { SetMainFrame(nullptr); }

  // Runs a command through the dispatcher; the names of the steps it
  // recorded.
  std::vector<std::string> Run(const std::string& name) {
    const int before = scene.m_history.Count();
    frame.ExecuteCommand(name);
    std::vector<std::string> steps;
    for (int i = before; i < scene.m_history.Count(); ++i) steps.push_back(scene.m_history.Name(i));
    return steps;
  }

  std::vector<int> SelVerts() const {
    std::vector<int> out;
    for (int i = 0; i < scene.m_numVertices; ++i)
      if (scene.m_vertices[i].selected) out.push_back(i);
    return out;
  }
  std::vector<int> SelEdges() const {
    std::vector<int> out;
    for (int i = 0; i < scene.m_numEdges; ++i)
      if (scene.m_edges[i].selected) out.push_back(i);
    return out;
  }
  std::vector<int> SelFaces() const {
    std::vector<int> out;
    for (int i = 0; i < scene.m_numFaces; ++i)
      if (scene.m_faces[i].selected) out.push_back(i);
    return out;
  }
  void SelectVerts(const std::vector<int>& list) {
    for (int v : list) scene.SetVertexSelected(v, 1);
  }
  void SelectEdges(const std::vector<std::pair<int, int>>& ends) {
    for (auto [a, b] : ends) {
      const int e = scene.FindEdge(a, b);
      ASSERT_NE(e, -1) << a << "-" << b;
      scene.SetEdgeSelected(e, 1);
    }
  }
  // Sorted edge indices of the given ends.
  std::vector<int> Edges(const std::vector<std::pair<int, int>>& ends) const {
    std::vector<int> out;
    for (auto [a, b] : ends) out.push_back(scene.FindEdge(a, b));
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string NewLog() {
    const std::string all = scene.LogText();
    const std::string part = all.substr(m_logStart);
    m_logStart = all.size();
    return part;
  }

  QvGroupScene scene;
  QvTestFrame frame;

 private:
  size_t m_logStart = 0;
};

// Two scenes hold the same records: edges, faces and their sides, vertex
// positions (x, y) and the vertex and edge selections; the first one's
// caches agree with its arrays.
inline void ExpectSameRecords(const QvScene& a, const QvScene& b) {
  ASSERT_EQ(a.m_numVertices, b.m_numVertices);
  EXPECT_EQ(EdgeEnds(a), EdgeEnds(b));
  EXPECT_EQ(FaceCorners(a), FaceCorners(b));
  EXPECT_EQ(FaceSides(a), FaceSides(b));
  for (int v = 0; v < a.m_numVertices; ++v) {
    EXPECT_EQ(a.m_vertices[v].x, b.m_vertices[v].x) << v;
    EXPECT_EQ(a.m_vertices[v].y, b.m_vertices[v].y) << v;
    EXPECT_EQ(a.m_vertices[v].selected, b.m_vertices[v].selected) << v;
  }
  for (int e = 0; e < a.m_numEdges && e < b.m_numEdges; ++e)
    EXPECT_EQ(a.m_edges[e].selected, b.m_edges[e].selected) << e;
  EXPECT_TRUE(a.TopologyCachesConsistent());
}

// Grid point (i, j) of a grid w quads wide built by BuildQuadGrid from
// vertex `base` on.
inline int GridAt(int w, int i, int j, int base = 0) { return base + j * (w + 1) + i; }

// A tube of `around` quads around and `rows` quads along, open at both ends;
// vertex (i, j) is j * around + i.
inline void BuildTube(QvScene& scene, int around, int rows) {
  for (int j = 0; j <= rows; ++j) {
    for (int i = 0; i < around; ++i) {
      const float t = 6.2831853f * static_cast<float>(i) / static_cast<float>(around);
      scene.m_brushHit = QvVertex(std::cos(t), std::sin(t), static_cast<float>(j));
      scene.m_brushHit.nx = std::cos(t);
      scene.m_brushHit.ny = std::sin(t);
      scene.AddVertexAtPick(0);
    }
  }
  for (int j = 0; j <= rows; ++j) {
    for (int i = 0; i < around; ++i) {
      scene.AddEdge(j * around + i, j * around + (i + 1) % around, 0);
      if (j < rows) scene.AddEdge(j * around + i, (j + 1) * around + i, 0);
    }
  }
  scene.UpdateGeometry(0, 0);
}

// A cube of six quads: a closed shell without border.
inline void BuildCube(QvTestScene& scene) {
  for (int k = 0; k < 8; ++k)
    scene.AddVertexAt(static_cast<float>(k & 1), static_cast<float>((k >> 1) & 1),
                      static_cast<float>((k >> 2) & 1));
  for (int a = 0; a < 8; ++a)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(a & bit)) scene.AddEdge(a, a | bit, 0);
  scene.UpdateGeometry(0, 0);
}
