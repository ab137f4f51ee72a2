// The undo history: named snapshots that restore the scene exactly, undo,
// redo, reverting, the bound on the number of steps and the saved marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/QvEditFixtures.h"

namespace {

// Every field of every record, the counts, the tool-chain indices and the
// planes with their warps.
void ExpectSceneEquals(const QvScene& s, const Qv3DHistory& want) {
  const std::vector<QvVertex> wantVertices = want.Vertices();
  const std::vector<QvEdge> wantEdges = want.Edges();
  ASSERT_EQ(s.m_numVertices, want.m_counts[0]);
  ASSERT_EQ(s.m_numEdges, want.m_counts[1]);
  ASSERT_EQ(s.m_numFaces, want.m_counts[2]);
  ASSERT_EQ(s.m_numUVs, want.m_counts[3]);
  ASSERT_EQ(s.m_vertices.size(), wantVertices.size());
  ASSERT_EQ(s.m_edges.size(), wantEdges.size());
  ASSERT_EQ(s.m_faces.size(), want.m_faces.size());
  ASSERT_EQ(s.m_uvs.size(), want.m_uvs.size());
  for (size_t i = 0; i < wantVertices.size(); ++i) {
    const QvVertex &a = s.m_vertices[i], &b = wantVertices[i];
    SCOPED_TRACE("vertex " + std::to_string(i));
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.nx == b.nx && a.ny == b.ny &&
                a.nz == b.nz);
    EXPECT_TRUE(a.selected == b.selected && a.dirty == b.dirty && a.group == b.group &&
                a.visible == b.visible && a.mark == b.mark && a.userFlag == b.userFlag);
    EXPECT_TRUE(a.screenX == b.screenX && a.screenY == b.screenY);
    EXPECT_EQ(a.faces, b.faces);
    EXPECT_EQ(a.edges, b.edges);
  }
  for (size_t i = 0; i < wantEdges.size(); ++i) {
    const QvEdge &a = s.m_edges[i], &b = wantEdges[i];
    SCOPED_TRACE("edge " + std::to_string(i));
    EXPECT_TRUE(a.v1 == b.v1 && a.v2 == b.v2 && a.group == b.group && a.visible == b.visible &&
                a.selected == b.selected && a.mark == b.mark);
    EXPECT_EQ(a.faces, b.faces);
  }
  for (size_t i = 0; i < want.m_faces.size(); ++i) {
    const QvFace &a = s.m_faces[i], &b = want.m_faces[i];
    SCOPED_TRACE("face " + std::to_string(i));
    EXPECT_EQ(a.numVerts, b.numVerts);
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(a.v[k], b.v[k]);
      EXPECT_EQ(a.uv[k], b.uv[k]);
      EXPECT_EQ(a.e[k], b.e[k]);
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a.normal[k], b.normal[k]);
    EXPECT_TRUE(a.group == b.group && a.visible == b.visible && a.selected == b.selected &&
                a.cx == b.cx && a.cy == b.cy && a.cz == b.cz && a.depth == b.depth);
  }
  for (size_t i = 0; i < want.m_uvs.size(); ++i) {
    EXPECT_TRUE(s.m_uvs[i].u == want.m_uvs[i].u && s.m_uvs[i].v == want.m_uvs[i].v &&
                s.m_uvs[i].userFlag == want.m_uvs[i].userFlag &&
                s.m_uvs[i].userValue == want.m_uvs[i].userValue);
  }
  const int chain[6] = {s.m_lastVertex,       s.m_chainVertexA,       s.m_chainVertexB,
                        s.m_lastMirrorVertex, s.m_chainMirrorVertexA, s.m_chainMirrorVertexB};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(chain[k], want.m_chain[k]) << "chain " << k;
  ASSERT_EQ(s.m_symPlanes.size(), want.m_planes.size());
  for (size_t i = 0; i < want.m_planes.size(); ++i) {
    const QvSymPlane &a = s.m_symPlanes[i], &b = want.m_planes[i];
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.selected, b.selected);
    EXPECT_EQ(a.readOnly, b.readOnly);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(a.point[k] == b.point[k] && a.normal[k] == b.normal[k]);
    ASSERT_EQ(a.warps.size(), b.warps.size());
    for (size_t w = 0; w < b.warps.size(); ++w) {
      EXPECT_EQ(a.warps[w].name, b.warps[w].name);
      EXPECT_EQ(a.warps[w].radius, b.warps[w].radius);
      EXPECT_EQ(a.warps[w].active, b.warps[w].active);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(a.warps[w].target[k], b.warps[w].target[k]);
    }
  }
}

// The counts the scene held at each rewrite of the status bar.
class StatusScene : public QvEditScene {
 public:
  void OnStatusBar(const char*) override {
    counts.push_back({m_numVertices, m_numEdges, m_numFaces});
  }
  std::vector<std::vector<int>> counts;
};

// A history started as the window starts it, with a few named edits.
class HistorySteps : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.m_history.Start();
    expected.emplace_back(&scene, "START");
    BuildQuadGrid(scene, 3, 3);
    scene.m_lastVertex = 15;
    scene.m_uvs.push_back(QvUV{0.25f, 0.5f, 1, 2});
    scene.m_numUVs = 1;
    scene.m_faces[4].uv[2] = 0;
    Step("grid");
    scene.DeleteEdge(12, 1);
    scene.SetVertexSelected(5, 1);
    Step("delete_edge");
    scene.AddSymmetryPlane(0.5f, 0, 0, 1, 1, 0, "diagonal", 1, 0);
    scene.ActivateSymPlane(6);
    scene.CreateSymWarp(-1, 1, 1, 0, 2, 2, 0, 0.5f);
    scene.m_chainMirrorVertexB = 3;
    Step("plane");
    scene.WeldVertex(0, 1, 1);
    Step("weld");
  }
  void Step(const std::string& name) {
    scene.AddHistoryStep(name, 1);
    expected.emplace_back(&scene, name);
  }
  StatusScene scene;
  std::vector<Qv3DHistory> expected;  // the scene at each step, taken apart
};

TEST_F(HistorySteps, UndoAndRedoRestoreEveryStepExactly) {
  ASSERT_EQ(scene.m_history.Count(), 5);
  for (int i = 3; i >= 0; --i) {
    ASSERT_EQ(scene.m_history.Undo(), 1);
    EXPECT_EQ(scene.m_history.Current(), i);
    SCOPED_TRACE("undo to " + expected[i].m_name);
    ExpectSceneEquals(scene, expected[i]);
    EXPECT_TRUE(scene.TopologyCachesConsistent());
  }
  EXPECT_EQ(scene.m_history.Undo(), 0);
  for (int i = 1; i <= 4; ++i) {
    ASSERT_EQ(scene.m_history.Redo(), 1);
    SCOPED_TRACE("redo to " + expected[i].m_name);
    ExpectSceneEquals(scene, expected[i]);
    EXPECT_TRUE(scene.TopologyCachesConsistent());
  }
  EXPECT_EQ(scene.m_history.Redo(), 0);
}

TEST_F(HistorySteps, NamesAndHostFollowTheSteps) {
  const char* names[] = {"START", "grid", "delete_edge", "plane", "weld"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(scene.m_history.Name(i), names[i]);
  EXPECT_EQ(scene.recorder.steps,
            (std::vector<std::string>{"grid", "delete_edge", "plane", "weld"}));
  EXPECT_EQ(scene.m_modified, 1);
}

TEST_F(HistorySteps, UndoAndRedoAtTheEndsChangeNothing) {
  scene.recorder.codes.clear();
  EXPECT_EQ(scene.m_history.Redo(), 0);
  EXPECT_TRUE(scene.recorder.codes.empty());
  while (scene.m_history.Undo()) {
  }
  scene.recorder.codes.clear();
  EXPECT_EQ(scene.m_history.Undo(), 0);
  EXPECT_TRUE(scene.recorder.codes.empty());
  EXPECT_EQ(scene.m_history.Current(), 0);
}

TEST_F(HistorySteps, RestoringRedrivesGeometryButRecordsNothing) {
  scene.m_modified = 0;
  scene.recorder.codes.clear();
  scene.recorder.steps.clear();
  scene.m_history.Undo();
  EXPECT_EQ(scene.recorder.codes,
            (std::vector<int>{NOTIFY_GEOMETRY_UPDATED, NOTIFY_TOPOLOGY_CHANGED}));
  EXPECT_TRUE(scene.recorder.steps.empty());
  EXPECT_EQ(scene.m_modified, 0);
  EXPECT_EQ(scene.m_history.Count(), 5);
}

// Every restore rewrites the status bar once, with the counts restored.
TEST_F(HistorySteps, TheStatusBarFollowsUndoRedoAndJumps) {
  scene.counts.clear();
  scene.m_history.Undo();
  scene.m_history.Undo();
  scene.m_history.Redo();
  scene.m_history.Select(0);
  scene.m_history.RevertTo(2);
  const int steps[] = {3, 2, 3, 0, 2};
  ASSERT_EQ(scene.counts.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    const Qv3DHistory& want = expected[steps[i]];
    EXPECT_EQ(scene.counts[i],
              (std::vector<int>{want.m_counts[0], want.m_counts[1], want.m_counts[2]}))
        << "restore " << i;
  }
}

TEST_F(HistorySteps, ANewStepAfterUndoingDropsTheUndoneSteps) {
  scene.m_history.Undo();
  scene.m_history.Undo();
  scene.AddHistoryStep("branch", 0);
  ASSERT_EQ(scene.m_history.Count(), 4);
  EXPECT_EQ(scene.m_history.Name(2), "delete_edge");
  EXPECT_EQ(scene.m_history.Name(3), "branch");
  EXPECT_EQ(scene.m_history.Current(), 3);
  EXPECT_EQ(scene.m_history.Redo(), 0);
}

TEST_F(HistorySteps, RevertDropsLaterStepsAndSelectKeepsThem) {
  ASSERT_EQ(scene.m_history.Select(1), 1);
  ExpectSceneEquals(scene, expected[1]);
  EXPECT_EQ(scene.m_history.Count(), 5);
  ASSERT_EQ(scene.m_history.Select(3), 1);
  ExpectSceneEquals(scene, expected[3]);
  ASSERT_EQ(scene.m_history.RevertTo(2), 1);
  ExpectSceneEquals(scene, expected[2]);
  EXPECT_EQ(scene.m_history.Count(), 3);
  EXPECT_EQ(scene.m_history.Current(), 2);
  EXPECT_EQ(scene.m_history.RevertTo(7), 0);
  EXPECT_EQ(scene.m_history.Select(-1), 0);
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

TEST_F(HistorySteps, EditingAfterUndoMatchesAFreshScene) {
  // Back on the grid, the edge deleted later is there again; removing and
  // re-adding it must derive the same faces as on a grid built anew.
  scene.m_history.Undo();
  scene.m_history.Undo();
  scene.m_history.Undo();
  QvEditScene fresh;
  BuildQuadGrid(fresh, 3, 3);
  for (QvScene* s : {static_cast<QvScene*>(&scene), static_cast<QvScene*>(&fresh)}) {
    s->DeleteEdge(7, 1);
    s->AddEdge(0, 5, 0);
    s->AddEdge(3, 4, 1);
  }
  EXPECT_EQ(FaceCorners(scene), FaceCorners(fresh));
  EXPECT_EQ(EdgeEnds(scene), EdgeEnds(fresh));
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

TEST_F(HistorySteps, SavedMarksFollowSavesAndRestores) {
  EXPECT_EQ(scene.m_history.IsCurrentSaved(), 0);
  scene.m_history.MarkAllSaved();
  EXPECT_EQ(scene.m_history.IsCurrentSaved(), 1);
  scene.m_history.Undo();
  EXPECT_EQ(scene.m_history.IsCurrentSaved(), 0);  // another state than the file's
  scene.m_history.Redo();
  EXPECT_EQ(scene.m_history.IsCurrentSaved(), 1);  // the file's state again
  // Saved at an earlier entry, the file holds that entry's state only.
  scene.m_history.Undo();
  scene.m_history.Undo();
  scene.m_history.MarkAllSaved();
  const int saved = scene.m_history.Current();
  for (int entry = 0; entry < scene.m_history.Count(); ++entry) {
    scene.m_history.Select(entry);
    EXPECT_EQ(scene.m_history.IsCurrentSaved(), entry == saved ? 1 : 0) << entry;
  }
  scene.m_history.Clear();
  EXPECT_EQ(scene.m_history.IsCurrentSaved(), 1);
}

TEST(History, TakingAStepLeavesTheSceneAndCopiesItWhole) {
  QvEditScene scene;
  BuildQuadStrip(scene);
  const std::vector<QvVertex> vertices = scene.m_vertices;
  const std::vector<QvEdge> edges = scene.m_edges;
  scene.AddHistoryStep("strip", 0);
  const Qv3DHistory& step = scene.m_history.Entry(0);
  const std::vector<QvVertex> kept = step.Vertices();
  const std::vector<QvEdge> keptEdges = step.Edges();
  ASSERT_EQ(kept.size(), vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    EXPECT_EQ(scene.m_vertices[i].faces, vertices[i].faces) << i;
    EXPECT_EQ(scene.m_vertices[i].edges, vertices[i].edges) << i;
    EXPECT_EQ(kept[i].faces, vertices[i].faces) << i;
    EXPECT_EQ(kept[i].edges, vertices[i].edges) << i;
    EXPECT_EQ(kept[i].x, vertices[i].x) << i;
  }
  ASSERT_EQ(keptEdges.size(), edges.size());
  for (size_t i = 0; i < edges.size(); ++i) {
    EXPECT_EQ(scene.m_edges[i].faces, edges[i].faces) << i;
    EXPECT_EQ(keptEdges[i].faces, edges[i].faces) << i;
    EXPECT_EQ(keptEdges[i].v2, edges[i].v2) << i;
  }
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

TEST(History, StartRecordsASavedStartAndTheBuiltInPlanes) {
  QvEditScene scene;
  int changes = 0;
  scene.m_history.m_onChanged = [&] { ++changes; };
  scene.m_history.Start();
  ASSERT_EQ(scene.m_history.Count(), 1);
  EXPECT_EQ(scene.m_history.Name(0), "START");
  EXPECT_EQ(scene.m_history.Current(), 0);
  EXPECT_EQ(scene.m_history.IsCurrentSaved(), 1);
  EXPECT_EQ(scene.m_symPlanes.size(), 6u);
  EXPECT_EQ(scene.m_history.Entry(0).m_planes.size(), 6u);
  EXPECT_GT(changes, 0);
}

TEST(History, NothingIsRecordedBeforeTheMainFrameExists) {
  QvEditScene scene;
  scene.m_host = nullptr;
  scene.AddHistoryStep("early", 1);
  EXPECT_EQ(scene.m_history.Count(), 0);
  EXPECT_EQ(scene.m_modified, 0);
}

TEST(History, ModifiedMarkOnlyWhenAsked) {
  QvEditScene scene;
  scene.AddHistoryStep("load components", 0);
  EXPECT_EQ(scene.m_modified, 0);
  EXPECT_EQ(scene.recorder.modified, std::vector<int>{0});
  scene.AddHistoryStep("move", 1);
  EXPECT_EQ(scene.m_modified, 1);
  EXPECT_EQ(scene.m_history.Count(), 2);
}

TEST(History, PendingEntryIsNamedAfterTheCommand) {
  QvEditScene scene;
  scene.m_history.SetPendingName("delete");
  scene.m_history.AddPendingEntry();
  EXPECT_EQ(scene.m_history.Name(0), "delete");
}

struct LimitCase {
  const char* name;
  int levels;
  int steps;  // after START
  int count;
  const char* oldest;
};

class HistoryLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(HistoryLimit, OldestStepsFallOff) {
  const LimitCase& c = GetParam();
  QvEditScene scene;
  scene.m_history.SetMaximum(c.levels);
  scene.m_history.Start();
  for (int i = 1; i <= c.steps; ++i) scene.AddHistoryStep("step" + std::to_string(i), 0);
  EXPECT_EQ(scene.m_history.Count(), c.count);
  EXPECT_EQ(scene.m_history.Name(0), c.oldest);
  EXPECT_EQ(scene.m_history.Current(), c.count - 1);
  EXPECT_EQ(scene.m_history.Name(c.count - 1),
            c.steps ? "step" + std::to_string(c.steps) : "START");
}

INSTANTIATE_TEST_SUITE_P(Table, HistoryLimit,
                         ::testing::Values(LimitCase{"ten_after_start", 10, 10, 10, "step1"},
                                           LimitCase{"nine_after_start", 10, 9, 10, "START"},
                                           // A bound below 1 keeps the step just recorded.
                                           LimitCase{"zero_levels", 0, 3, 1, "step3"},
                                           LimitCase{"negative_levels", -5, 0, 1, "START"},
                                           LimitCase{"one_level", 1, 2, 1, "step2"}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(History, StepsTakenIntoDroppedStorageRestoreExactly) {
  // With room for two entries every step reuses a dropped snapshot, of a
  // scene larger or smaller than the one now taken.
  QvEditScene scene;
  scene.m_history.SetMaximum(2);
  std::vector<Qv3DHistory> expected;
  BuildQuadGrid(scene, 4, 4);
  scene.AddHistoryStep("grid", 0);
  expected.emplace_back(&scene, "grid");
  scene.ClearScene();
  BuildQuadStrip(scene);
  scene.AddHistoryStep("strip", 0);
  expected.emplace_back(&scene, "strip");
  BuildQuadGrid(scene, 5, 3);
  scene.SetVertexSelected(2, 1);
  scene.AddHistoryStep("strip and grid", 0);
  expected.emplace_back(&scene, "strip and grid");
  scene.DeleteVertexWithEdges(0, 1);
  scene.AddHistoryStep("deleted", 0);
  expected.emplace_back(&scene, "deleted");
  ASSERT_EQ(scene.m_history.Count(), 2);
  EXPECT_EQ(scene.m_history.Name(0), "strip and grid");
  ASSERT_EQ(scene.m_history.Undo(), 1);
  ExpectSceneEquals(scene, expected[2]);
  ASSERT_EQ(scene.m_history.Redo(), 1);
  ExpectSceneEquals(scene, expected[3]);
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

TEST(History, LoweringTheBoundTrimsAtTheNextStep) {
  QvEditScene scene;
  scene.m_history.Start();
  for (int i = 1; i <= 6; ++i) scene.AddHistoryStep("s" + std::to_string(i), 0);
  scene.m_history.SetMaximum(3);
  EXPECT_EQ(scene.m_history.Maximum(), 3);
  scene.AddHistoryStep("s7", 0);
  ASSERT_EQ(scene.m_history.Count(), 3);
  EXPECT_EQ(scene.m_history.Name(0), "s5");
  EXPECT_EQ(scene.m_history.Current(), 2);
  scene.m_history.SetMaximum(0);
  EXPECT_EQ(scene.m_history.Maximum(), 1);
}

TEST(History, ResetStartsOverWithAnUnsavedStart) {
  QvEditScene scene;
  scene.m_history.Start();
  scene.AddHistoryStep("a", 0);
  scene.m_history.Reset();
  ASSERT_EQ(scene.m_history.Count(), 1);
  EXPECT_EQ(scene.m_history.Name(0), "START");
  EXPECT_EQ(scene.m_history.IsCurrentSaved(), 0);
}

}  // namespace
