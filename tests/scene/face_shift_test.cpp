// Faces leaving the array, alone, at the end of a removal batch or with an
// edge, against the plain rule: every face above a removed one moves down, and each list
// naming it is renumbered entry by entry through its corners and sides. Two
// scenes go through the same random session (edits, selections, hidden
// records, scratch fields, undo and redo); at each face removal one removes
// as the scene does, the other by that rule, and every field of every record
// and the selection lists must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/QvEditFixtures.h"
#include "fixtures/QvMeshFixtures.h"

namespace {

// The rule, as one removal of sorted, distinct, valid faces.
void RemoveFacesByRule(QvScene& s, const std::vector<int>& faces) {
  for (int f : faces) s.UnlistFace(f);
  for (int g = faces[0] + 1; g < s.m_numFaces; ++g) {
    const int below =
        static_cast<int>(std::lower_bound(faces.begin(), faces.end(), g) - faces.begin());
    if (below < static_cast<int>(faces.size()) && faces[below] == g) continue;
    const QvFace& moved = s.m_faces[g];
    const int n = moved.numVerts == 4 ? 4 : 3;
    std::vector<std::vector<int>*> lists;
    for (int k = 0; k < n; ++k) {
      if (moved.v[k] >= 0 && moved.v[k] < s.m_numVertices)
        lists.push_back(&s.m_vertices[moved.v[k]].faces);
      if (moved.e[k] >= 0 && moved.e[k] < s.m_numEdges)
        lists.push_back(&s.m_edges[moved.e[k]].faces);
    }
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    for (std::vector<int>* list : lists) std::replace(list->begin(), list->end(), g, g - below);
  }
  for (auto it = faces.rbegin(); it != faces.rend(); ++it) {
    s.m_faces.erase(s.m_faces.begin() + *it);
    --s.m_numFaces;
    s.SelectionRecordErased(QvScene::ElementKind::Face, *it);
  }
}

// A single edge removal by the rule: the faces naming it as a side go one
// by one from the highest, then those around each end, then every edge
// number above it drops by one. Every face's deleteMark is rewritten.
void DeleteEdgeByRule(QvScene& s, int edge) {
  const int v1 = s.m_edges[edge].v1, v2 = s.m_edges[edge].v2;
  s.m_edges[edge].faces.clear();
  QvScene::RemoveFromList(s.m_vertices[v1].edges, edge);
  QvScene::RemoveFromList(s.m_vertices[v2].edges, edge);
  std::vector<int> sides;
  for (int f = 0; f < s.m_numFaces; ++f) {
    QvFace& face = s.m_faces[f];
    face.deleteMark = 0;
    for (int k = 0; k < face.numVerts; ++k)
      if (face.e[k] == edge) face.deleteMark = 1;
    if (face.deleteMark) sides.push_back(f);
  }
  for (auto it = sides.rbegin(); it != sides.rend(); ++it) RemoveFacesByRule(s, {*it});
  for (int v : {v1, v2}) {
    std::vector<int> around;
    for (int f : s.m_vertices[v].faces)
      if (s.FaceCornerOfVertex(v, f)) around.push_back(f);
    std::sort(around.begin(), around.end());
    if (!around.empty()) RemoveFacesByRule(s, around);
    s.MarkVertexDirty(v);
  }
  for (int v = 0; v < s.m_numVertices; ++v)
    for (int& e : s.m_vertices[v].edges)
      if (e > edge) --e;
  for (int f = 0; f < s.m_numFaces; ++f)
    for (int k = 0; k < s.m_faces[f].numVerts; ++k)
      if (s.m_faces[f].e[k] > edge) --s.m_faces[f].e[k];
  s.m_edges.erase(s.m_edges.begin() + edge);
  --s.m_numEdges;
  s.SelectionRecordErased(QvScene::ElementKind::Edge, edge);
  s.InvalidateTopologyCaches(true);
  s.UpdateGeometry(0, 0);
}

void ExpectSameVertex(const QvVertex& a, const QvVertex& b, int i) {
  EXPECT_EQ(a.x, b.x) << i;
  EXPECT_EQ(a.y, b.y) << i;
  EXPECT_EQ(a.z, b.z) << i;
  EXPECT_EQ(a.nx, b.nx) << i;
  EXPECT_EQ(a.ny, b.ny) << i;
  EXPECT_EQ(a.nz, b.nz) << i;
  EXPECT_EQ(a.selected, b.selected) << i;
  EXPECT_EQ(a.dirty, b.dirty) << i;
  EXPECT_EQ(a.group, b.group) << i;
  EXPECT_EQ(a.visible, b.visible) << i;
  EXPECT_EQ(a.mark, b.mark) << i;
  EXPECT_EQ(a.userFlag, b.userFlag) << i;
  EXPECT_EQ(a.faces, b.faces) << i;
  EXPECT_EQ(a.edges, b.edges) << i;
}

void ExpectSameEdge(const QvEdge& a, const QvEdge& b, int i) {
  EXPECT_EQ(a.v1, b.v1) << i;
  EXPECT_EQ(a.v2, b.v2) << i;
  EXPECT_EQ(a.group, b.group) << i;
  EXPECT_EQ(a.visible, b.visible) << i;
  EXPECT_EQ(a.selected, b.selected) << i;
  EXPECT_EQ(a.mark, b.mark) << i;
  EXPECT_EQ(a.faces, b.faces) << i;
}

void ExpectSameFace(const QvFace& a, const QvFace& b, int i) {
  EXPECT_EQ(a.numVerts, b.numVerts) << i;
  EXPECT_EQ(a.deleteMark, b.deleteMark) << i;
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(a.v[k], b.v[k]) << i;
    EXPECT_EQ(a.uv[k], b.uv[k]) << i;
    EXPECT_EQ(a.e[k], b.e[k]) << i;
  }
  for (int k = 0; k < 3; ++k) EXPECT_EQ(a.normal[k], b.normal[k]) << i;
  EXPECT_EQ(a.group, b.group) << i;
  EXPECT_EQ(a.depth, b.depth) << i;
  EXPECT_EQ(a.visited, b.visited) << i;
  EXPECT_EQ(a.flipNeeded, b.flipNeeded) << i;
  EXPECT_EQ(a.visible, b.visible) << i;
  EXPECT_EQ(a.selected, b.selected) << i;
  EXPECT_EQ(a.cx, b.cx) << i;
  EXPECT_EQ(a.cy, b.cy) << i;
  EXPECT_EQ(a.cz, b.cz) << i;
}

void ExpectSameScenes(QvScene& a, QvScene& b) {
  ASSERT_EQ(a.m_numVertices, b.m_numVertices);
  ASSERT_EQ(a.m_numEdges, b.m_numEdges);
  ASSERT_EQ(a.m_numFaces, b.m_numFaces);
  ASSERT_EQ(a.m_faces.size(), b.m_faces.size());
  for (int v = 0; v < a.m_numVertices; ++v) ExpectSameVertex(a.m_vertices[v], b.m_vertices[v], v);
  for (int e = 0; e < a.m_numEdges; ++e) ExpectSameEdge(a.m_edges[e], b.m_edges[e], e);
  for (int f = 0; f < a.m_numFaces; ++f) ExpectSameFace(a.m_faces[f], b.m_faces[f], f);
  EXPECT_EQ(a.SelectedVertices(), b.SelectedVertices());
  EXPECT_EQ(a.SelectedEdges(), b.SelectedEdges());
  EXPECT_EQ(a.SelectedFaces(), b.SelectedFaces());
  EXPECT_TRUE(a.SelectionListsConsistent());
  EXPECT_TRUE(a.TopologyCachesConsistent());
}

// A few distinct faces, ascending: near the start of the array (many faces
// move), near its end (few move) or anywhere.
std::vector<int> PickFaces(QvTestRandom& rnd, int count) {
  std::vector<int> faces;
  if (count == 0) return faces;
  const unsigned where = rnd.Next() % 3;
  const int n = 1 + static_cast<int>(rnd.Next() % 4);
  for (int k = 0; k < n; ++k) {
    const int span = std::min(count, 4);
    const int r = static_cast<int>(rnd.Next() % static_cast<unsigned>(where == 2 ? count : span));
    faces.push_back(where == 0 ? r : where == 1 ? count - 1 - r : r);
  }
  std::sort(faces.begin(), faces.end());
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  return faces;
}

// The same step on both scenes: an edit, a selection, scratch fields and
// hidden records, or history.
void Step(QvScene& s, unsigned op, unsigned r) {
  switch (op) {
    case 0:
      if (s.m_numEdges > 0) s.DeleteEdge(static_cast<int>(r % s.m_numEdges), 1);
      break;
    case 1:
      if (s.m_numVertices > 2) {
        const int a = static_cast<int>(r % s.m_numVertices);
        const int b = static_cast<int>((r / 7) % s.m_numVertices);
        if (a != b) s.AddEdge(a, b, 1);
      }
      break;
    case 2:
      if (s.m_numFaces > 0) s.SetFaceSelected(static_cast<int>(r % s.m_numFaces), 1);
      if (s.m_numVertices > 0) s.SetVertexSelected(static_cast<int>(r % s.m_numVertices), 1);
      if (s.m_numEdges > 0) s.SetEdgeSelected(static_cast<int>(r % s.m_numEdges), 1);
      break;
    case 3:
      for (int f = 0; f < s.m_numFaces; ++f) {
        s.m_faces[f].deleteMark = static_cast<int>((r >> (f % 16)) & 1);
        s.m_faces[f].visible = static_cast<int>((r >> (f % 13)) & 1);
      }
      for (int v = 0; v < s.m_numVertices; ++v) s.m_vertices[v].mark = v + static_cast<int>(r);
      for (int e = 0; e < s.m_numEdges; ++e) s.m_edges[e].visible = static_cast<int>(r % 2);
      break;
    case 4:
      if (r % 2)
        s.m_history.Undo();
      else
        s.m_history.Redo();
      break;
    default:
      s.AddHistoryStep("step", 1);
      break;
  }
}

class FaceShift : public ::testing::TestWithParam<unsigned> {};

TEST_P(FaceShift, RemovalsMatchTheRuleThroughARandomSession) {
  const unsigned seed = GetParam();
  QvEditScene scene, rule;
  // Some seeds compact in spans of a few records on the pool.
  if (seed % 2) scene.m_compactionSpan = 1 + static_cast<int>(seed % 5);
  for (QvScene* s : {static_cast<QvScene*>(&scene), static_cast<QvScene*>(&rule)}) {
    s->m_history.Start();
    BuildQuadGrid(*s, 9, 7);
    QvTestRandom diagonals(seed);
    for (int j = 0; j < 7; ++j)
      for (int i = 0; i < 9; ++i)
        if (diagonals.Next() % 4 == 0) s->AddEdge(j * 10 + i, (j + 1) * 10 + i + 1, 0);
    s->UpdateGeometry(0, 0);
    s->AddHistoryStep("grid", 1);
  }
  ExpectSameScenes(scene, rule);
  QvTestRandom rnd(seed + 1000);
  for (int step = 0; step < 60; ++step) {
    const unsigned op = rnd.Next() % 10, r = rnd.Next();
    SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " op " +
                 std::to_string(op));
    if (op < 6) {
      Step(scene, op, r);
      Step(rule, op, r);
    } else if (op == 9) {
      if (rule.m_numEdges == 0) continue;
      const int e = static_cast<int>(r % static_cast<unsigned>(rule.m_numEdges));
      scene.DeleteEdge(e, 1);
      DeleteEdgeByRule(rule, e);
    } else if (op == 8) {
      // Faces around a few vertices inside a batch, as a refresh does.
      std::vector<int> vertices;
      for (int k = 0; k < 3 && rule.m_numVertices > 0; ++k)
        vertices.push_back(static_cast<int>(rnd.Next() % rule.m_numVertices));
      scene.BeginRemovalBatch();
      for (int v : vertices) {
        scene.MarkVertexDirty(v);
        scene.DeleteFacesAroundVertex(v);
      }
      scene.EndRemovalBatch();
      for (int v : vertices) {
        rule.MarkVertexDirty(v);
        std::vector<int> around;
        for (int f : rule.m_vertices[v].faces)
          if (rule.FaceCornerOfVertex(v, f)) around.push_back(f);
        std::sort(around.begin(), around.end());
        around.erase(std::unique(around.begin(), around.end()), around.end());
        if (!around.empty()) RemoveFacesByRule(rule, around);
      }
      scene.UpdateGeometry(0, 0);
      rule.UpdateGeometry(0, 0);
    } else {
      const std::vector<int> faces = PickFaces(rnd, rule.m_numFaces);
      if (faces.empty()) continue;
      const bool batched = op == 7;
      if (batched) scene.BeginRemovalBatch();
      scene.DeleteFaces(faces);
      if (batched) scene.EndRemovalBatch();
      RemoveFacesByRule(rule, faces);
    }
    ExpectSameScenes(scene, rule);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, FaceShift, ::testing::Range(1u, 17u));

}  // namespace
