// The scene's lists of selected elements against a scan of the flags after
// every step of random edit sessions: the selection calls, removals that
// renumber (one at a time and in batches), welds, undo and redo, loading,
// merging and clearing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/QvEditFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvSceneFileFixtures.h"

namespace {

template <typename Record>
std::vector<int> ScanFlags(const std::vector<Record>& records, int count) {
  std::vector<int> selected;
  for (int i = 0; i < count; ++i)
    if (records[i].selected) selected.push_back(i);
  return selected;
}

// Checked before the lists are read: a read lists the flags again when the
// records were replaced, which would hide a missed write.
void ExpectListsMatchFlags(QvScene& s, const std::string& step) {
  SCOPED_TRACE(step);
  ASSERT_TRUE(s.SelectionListsConsistent());
  const std::vector<int> vertices = ScanFlags(s.m_vertices, s.m_numVertices);
  const std::vector<int> edges = ScanFlags(s.m_edges, s.m_numEdges);
  const std::vector<int> faces = ScanFlags(s.m_faces, s.m_numFaces);
  EXPECT_EQ(s.SelectedVertices(), vertices);
  EXPECT_EQ(s.SelectedEdges(), edges);
  EXPECT_EQ(s.SelectedFaces(), faces);
  EXPECT_EQ(s.SelectedVertexCount(), static_cast<int>(vertices.size()));
  EXPECT_EQ(s.SelectedEdgeCount(), static_cast<int>(edges.size()));
  EXPECT_EQ(s.SelectedFaceCount(), static_cast<int>(faces.size()));
}

int Pick(QvTestRandom& rnd, int count) {
  return count > 0 ? static_cast<int>(rnd.Next() % static_cast<unsigned>(count)) : -1;
}

// A few random elements of each kind get a random flag (0, 1 or 2), or are
// toggled.
void ChangeSelection(QvScene& s, QvTestRandom& rnd) {
  for (int n = 0; n < 6; ++n) {
    const int value = static_cast<int>(rnd.Next() % 3);
    switch (rnd.Next() % 6) {
      case 0:
        s.SetVertexSelected(Pick(rnd, s.m_numVertices), value);
        break;
      case 1:
        s.SetEdgeSelected(Pick(rnd, s.m_numEdges), value);
        break;
      case 2:
        s.SetFaceSelected(Pick(rnd, s.m_numFaces), value);
        break;
      case 3:
        s.ToggleVertexSelected(Pick(rnd, s.m_numVertices));
        break;
      case 4:
        s.ToggleEdgeSelected(Pick(rnd, s.m_numEdges));
        break;
      default:
        s.ToggleFaceSelected(Pick(rnd, s.m_numFaces));
        break;
    }
  }
}

std::vector<int> RandomIndices(QvTestRandom& rnd, int count, int n) {
  std::vector<int> picked;
  for (int k = 0; k < n && count > 0; ++k) picked.push_back(Pick(rnd, count));
  return picked;
}

class SelectionLists : public ::testing::TestWithParam<unsigned> {};

TEST_P(SelectionLists, FollowTheFlagsThroughARandomEditSession) {
  QvEditScene s;
  s.m_history.Start();
  BuildQuadGrid(s, 7, 6);
  s.AddHistoryStep("grid", 1);
  QvTestRandom rnd(GetParam());
  for (int step = 0; step < 120; ++step) {
    const unsigned op = rnd.Next() % 16;
    std::string name = "step " + std::to_string(step) + " op " + std::to_string(op);
    switch (op) {
      case 0:
      case 1:
      case 2:
        ChangeSelection(s, rnd);
        break;
      case 3:
        if (s.m_numEdges > 0) s.DeleteEdge(Pick(rnd, s.m_numEdges), 1);
        break;
      case 4:
        if (s.m_numVertices > 0) s.DissolveVertex(Pick(rnd, s.m_numVertices), 1);
        break;
      case 5:
        if (s.m_numVertices > 0) s.DeleteVertexWithEdges(Pick(rnd, s.m_numVertices), 1);
        break;
      case 6:
        if (s.m_numVertices > 1) {
          const int a = Pick(rnd, s.m_numVertices), b = Pick(rnd, s.m_numVertices);
          if (a != b) s.WeldVertex(a, b, 1);
        }
        break;
      case 7:
        ChangeSelection(s, rnd);
        s.DeleteSelected();
        break;
      case 8:
        s.DeleteVertexList(RandomIndices(rnd, s.m_numVertices, 3), 1);
        break;
      case 9:
        s.DeleteEdgeList(RandomIndices(rnd, s.m_numEdges, 4), 1);
        break;
      case 10:
        s.DeleteFaces(RandomIndices(rnd, s.m_numFaces, 3));
        s.UpdateGeometry(0, 0);
        break;
      case 11: {
        // Removals inside a batch, with selection changes between them.
        s.BeginRemovalBatch();
        for (int k = 0; k < 3; ++k) {
          ChangeSelection(s, rnd);
          const int e = Pick(rnd, s.m_numEdges);
          if (e >= 0 && !s.IsEdgeRemoved(e)) s.DeleteEdge(e, 0);
          const int v = Pick(rnd, s.m_numVertices);
          if (v >= 0 && !s.IsVertexRemoved(v)) s.DissolveVertex(v, 0);
        }
        s.EndRemovalBatch();
        s.UpdateGeometry(0, 0);
        break;
      }
      case 12: {
        // y first: the order of a call's arguments is the compiler's.
        const float y = rnd.Uniform(0.0f, 6.0f);
        const int a = s.AddVertexAt(rnd.Uniform(0.0f, 7.0f), y, 0.0f);
        s.SelectVertex(a);
        const int b = Pick(rnd, s.m_numVertices);
        if (b != a) s.AddEdge(a, b, 1);
        break;
      }
      case 13:
        if (rnd.Next() % 2)
          s.m_history.Undo();
        else
          s.m_history.Redo();
        break;
      case 14:
        switch (rnd.Next() % 6) {
          case 0:
            s.GrowSelection();
            break;
          case 1:
            s.ShrinkSelection();
            break;
          case 2:
            s.SelectConnected();
            break;
          case 3: {
            // A whole set selected (or cleared), then perhaps single writes.
            const auto kind = static_cast<QvScene::ElementKind>(rnd.Next() % 3);
            s.SetAllSelected(kind, static_cast<int>(rnd.Next() % 3));
            if (rnd.Next() % 2) ChangeSelection(s, rnd);
            break;
          }
          case 4:
            s.RewriteSelectedFlags(static_cast<QvScene::ElementKind>(rnd.Next() % 3),
                                   [](int, int flag) { return flag ? 0 : 1; });
            break;
          default:
            s.ClearSelection();
            break;
        }
        break;
      default:
        s.AddHistoryStep("step", 1);
        break;
    }
    ExpectListsMatchFlags(s, name);
    if (HasFatalFailure()) return;
  }
  s.ClearScene();
  ExpectListsMatchFlags(s, "cleared");
}

INSTANTIATE_TEST_SUITE_P(Seeds, SelectionLists, ::testing::Range(1u, 13u));

// Loading replaces the records (no selection comes with them); merging
// appends them after a selection that stays.
class SelectionListsOnLoad : public QvSmallSceneTest {};

TEST_F(SelectionListsOnLoad, LoadAndMergeLeaveListsThatMatchTheFlags) {
  const std::string path = dir.Path("scene.qvs");
  scene.SelectVertex(1);
  scene.SelectEdge(2);
  ASSERT_EQ(scene.SaveScene(path.c_str()), 1);
  scene.SelectVertex(4);
  scene.SelectFace(0);
  ASSERT_EQ(scene.LoadScene(path.c_str()), 1);
  ExpectListsMatchFlags(scene, "loaded");
  scene.SelectVertex(3);
  ASSERT_EQ(scene.MergeScene(path.c_str()), 1);
  ExpectListsMatchFlags(scene, "merged");
  EXPECT_TRUE(scene.m_vertices[3].selected);
}

}  // namespace
