// Straighten, snap to the reference, weld, merge, grab and collapse through
// the dispatcher on small meshes: the positions and joins they leave, the
// dialogs they ask, the one step each records, consistent topology caches,
// and the weld clusters against a plain pairwise version.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <numeric>
#include <set>

#include "app/QvDialogs.h"
#include "app/commands/QvCommandFixture.h"
#include "app/commands/QvMirrorCommands.h"
#include "fixtures/QvBakeFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvSceneFileFixtures.h"
#include "geometry/QvProgressSink.h"
#include "scene/QvVertexGrid.h"

namespace {

// Answers text-entry dialogs from a script and keeps what was asked.
class Answers : public QvDialogAsker {
 public:
  QvDialogAnswer AskTextEntry(QvFrameCore*, const std::string& caption, const std::string& message,
                              std::string& text) override {
    asked.push_back(caption + "|" + message);
    if (answers.empty()) return kQvDialogCancel;
    auto [answer, entered] = answers.front();
    answers.pop_front();
    if (answer == kQvDialogOk) text = entered;
    return answer;
  }
  bool AskYesNoBox(const std::string&, const std::string&) override { return false; }
  std::deque<std::pair<QvDialogAnswer, std::string>> answers;
  std::vector<std::string> asked;
};

class Progress : public QvProgressSink {
 public:
  void SetProgress(int percent, const char* text) override {
    shown.push_back(percent);
    texts.push_back(text ? text : "");
  }
  std::vector<int> shown;
  std::vector<std::string> texts;
};

class JoinCommandTest : public CommandTest {
 protected:
  JoinCommandTest() { QvSetDialogAsker(&asker); }
  ~JoinCommandTest() override { QvSetDialogAsker(nullptr); }
  void ExpectOneStep(const std::string& name) {
    EXPECT_EQ(Run(name), std::vector<std::string>{name});
    EXPECT_TRUE(scene.TopologyCachesConsistent()) << name;
  }
  void ExpectAt(int v, float x, float y, float z) {
    EXPECT_NEAR(scene.m_vertices[v].x, x, 1e-5) << v;
    EXPECT_NEAR(scene.m_vertices[v].y, y, 1e-5) << v;
    EXPECT_NEAR(scene.m_vertices[v].z, z, 1e-5) << v;
  }
  void LoadReference(QvObjModel* model) {
    scene.ReleaseReference();
    scene.m_reference = model;
    scene.m_referenceLoaded = 1;
  }
  Answers asker;
};

// ---- straighten -------------------------------------------------------------------

TEST_F(JoinCommandTest, StraightenLinesTheMiddleUp) {
  const int a = scene.AddVertexAt(0, 0, 0), m = scene.AddVertexAt(1, 1, 0),
            b = scene.AddVertexAt(4, 0, 0);
  SelectVerts({a, m, b});
  ExpectOneStep("straighten");
  ExpectAt(m, 1, 0, 0);
  ExpectAt(a, 0, 0, 0);
  ExpectAt(b, 4, 0, 0);
}

TEST_F(JoinCommandTest, StraightenTwoMovesNeither) {
  scene.AddVertexAt(0, 0, 0);
  scene.AddVertexAt(5, 5, 0);
  const int last = scene.AddVertexAt(1, 2, 3);
  SelectVerts({0, last});
  ExpectOneStep("straighten");
  ExpectAt(0, 0, 0, 0);
  ExpectAt(last, 1, 2, 3);
}

TEST_F(JoinCommandTest, StraightenOneRecordsNothingAndTheNextCommandRecords) {
  scene.AddVertexAt(0, 0, 0);
  SelectVerts({0});
  EXPECT_TRUE(Run("straighten").empty());
  ExpectOneStep("merge_verts");
}

TEST_F(JoinCommandTest, StraightenTwoEdgesWorksOnTheirThreeVertices) {
  scene.AddVertexAt(0, 0, 0);
  scene.AddVertexAt(1, 1, 0);
  scene.AddVertexAt(2, 0, 0);
  scene.AddPath({0, 1, 2}, false);
  SelectEdges({{0, 1}, {1, 2}});
  ExpectOneStep("straighten");
  ExpectAt(1, 1, 0, 0);
  EXPECT_EQ(SelVerts(), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(SelEdges().empty());
}

TEST_F(JoinCommandTest, StraightenOnTheBunnyEndsOnTheSurface) {
  QvObjModel* model = QvLoadObjSurface(std::string(QV_SAMPLES_DIR) + "/bunny.obj");
  ASSERT_NE(model, nullptr);
  LoadReference(model);
  scene.m_octreeHalfWidth = 6.0f;
  scene.EnsureReferenceOctree();
  // Three points on the surface, the middle one pushed off the line.
  QvVertex probes[3] = {QvVertex(-0.3f, 0.1f, 0.6f), QvVertex(0.0f, 0.3f, 0.6f),
                        QvVertex(0.3f, 0.1f, 0.6f)};
  for (QvVertex& p : probes) {
    QvVertex on;
    ASSERT_GE(scene.ConformVertex(p, &on), 0);
    scene.AddVertexAt(on.x, on.y, on.z);
  }
  SelectVerts({0, 1, 2});
  const QvVertex before = scene.m_vertices[1];
  ExpectOneStep("straighten");
  EXPECT_GT(QvVertex::Distance2(before, scene.m_vertices[1]), 1e-6f);
  for (int v = 0; v < 3; ++v) {
    QvVertex on;
    ASSERT_GE(scene.ConformVertex(scene.m_vertices[v], &on), 0);
    EXPECT_LT(QvVertex::Distance2(on, scene.m_vertices[v]), 1e-8f) << v;
  }
}

// ---- snapref ------------------------------------------------------------------------

TEST_F(JoinCommandTest, SnapRefSnapsAFacesCornersAndIgnoresHiddenGroups) {
  QvModelDesc desc;
  desc.vertices = {{0.1f, 0.1f, 0.0f}, {2, 0, 0}, {0, 2, 0},  // "near", hidden
                   {0.5f, 0.5f, 0.5f}, {3, 3, 3}, {3, 0, 3}};
  desc.triangles = {{{0, 1, 2}, {-1, -1, -1}, "near"}, {{3, 4, 5}, {-1, -1, -1}, "far"}};
  LoadReference(QvMakeModel(desc));
  QvGroupNamed(scene.m_reference, "near")->visible = 0;
  BuildQuadStrip(scene);
  scene.SetFaceSelected(0, 1);  // corners 0, 1, 4, 3
  Progress progress;
  scene.m_progress = &progress;
  ExpectOneStep("snapref");
  scene.m_progress = nullptr;
  for (int v : {0, 1, 3, 4}) ExpectAt(v, 0.5f, 0.5f, 0.5f);
  ExpectAt(2, 2, 0, 0);  // not selected
  EXPECT_TRUE(SelFaces().empty());
  EXPECT_EQ(progress.texts.front(), "Snapping Vertices...");
  EXPECT_EQ(progress.shown.back(), 100);
  // Each percentage is shown once.
  for (size_t i = 1; i < progress.shown.size(); ++i)
    EXPECT_NE(progress.shown[i], progress.shown[i - 1]);
}

TEST_F(JoinCommandTest, SnapRefKeepsAVertexWithNoCornerInRange) {
  LoadReference(QvMakeModel({500, 0, 0, 501, 0, 0, 500, 1, 0}, {0, 1, 2}));
  scene.AddVertexAt(0, 0, 0);
  SelectVerts({0});
  ExpectOneStep("snapref");
  ExpectAt(0, 0, 0, 0);
}

// The nearest corner as the plain scan over the visible groups' triangles
// finds it: first found on equal distances; 0 when none lies in range.
int ScanCorner(const QvObjModel& m, const QvVertex& v) {
  int best = 0;
  float bestD = 10000.0f;
  for (const QvObjGroup* g = m.groups; g; g = g->next) {
    if (!g->visible || g->triangles.empty()) continue;
    for (int t : g->triangles)
      for (int c = 0; c < 3; ++c) {
        const int r = m.triangles[t].vertexIndices[c];
        const float* p = &m.vertices[3 * static_cast<size_t>(r)];
        const float d = QvVertex::Distance2(v, QvVertex(p[0], p[1], p[2]));
        if (d < bestD) {
          bestD = d;
          best = r;
        }
      }
  }
  return best;
}

TEST_F(JoinCommandTest, SnapRefCornersAgreeWithTheScan) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    scene.ClearScene();
    QvTestRandom random(seed);
    // Corners on a coarse lattice, so that equal distances happen.
    std::vector<float> positions;
    std::vector<int> triangles;
    for (int i = 0; i < 120; ++i)
      positions.push_back(static_cast<float>(random.Next() % 9) * 0.25f);
    for (int t = 0; t < 60; ++t)
      for (int c = 0; c < 3; ++c) triangles.push_back(static_cast<int>(random.Next() % 40));
    QvObjModel* model = QvMakeModel(positions, triangles);
    QvSplitIntoGroups(model, 4);
    QvGroupNamed(model, "g1")->visible = 0;
    LoadReference(model);
    std::vector<QvVertex> expected;
    for (int i = 0; i < 200; ++i) {
      // z first: the order of a call's arguments is the compiler's.
      const float z = random.Uniform(-0.5f, 2.5f), y = random.Uniform(-0.5f, 2.5f);
      const int v = scene.AddVertexAt(random.Uniform(-0.5f, 2.5f), y, z);
      scene.SetVertexSelected(v, random.Next() % 4 != 0);
      QvVertex e = scene.m_vertices[v];
      const int r = e.selected ? ScanCorner(*model, e) : 0;
      if (r > 0)
        e = QvVertex(model->vertices[3 * r], model->vertices[3 * r + 1],
                     model->vertices[3 * r + 2]);
      expected.push_back(e);
    }
    ExpectOneStep("snapref");
    for (int v = 0; v < scene.m_numVertices; ++v) {
      ASSERT_EQ(scene.m_vertices[v].x, expected[v].x) << v;
      ASSERT_EQ(scene.m_vertices[v].y, expected[v].y) << v;
      ASSERT_EQ(scene.m_vertices[v].z, expected[v].z) << v;
    }
  }
}

// ---- weld_verts ---------------------------------------------------------------------

TEST_F(JoinCommandTest, WeldJoinsEachClusterAtItsOwnCentroid) {
  struct Case {
    std::vector<std::array<float, 3>> points;
    std::vector<std::array<float, 3>> left;
  } const cases[] = {
      {{{0, 0, 0}, {0.004f, 0, 0}}, {{0.002f, 0, 0}}},
      {{{0, 0, 0}, {0.004f, 0, 0}, {5, 0, 0}, {5, 0.002f, 0}}, {{0.002f, 0, 0}, {5, 0.001f, 0}}},
      {{{0, 0, 0}, {0.006f, 0, 0}}, {{0, 0, 0}, {0.006f, 0, 0}}},
      // A chain closer than the tolerance link by link is one cluster.
      {{{0, 0, 0}, {0.004f, 0, 0}, {0.008f, 0, 0}}, {{0.004f, 0, 0}}},
  };
  for (const Case& c : cases) {
    scene.ClearScene();
    for (auto p : c.points) scene.AddVertexAt(p[0], p[1], p[2]);
    std::vector<int> all(c.points.size());
    std::iota(all.begin(), all.end(), 0);
    SelectVerts(all);
    asker.answers = {{kQvDialogOk, "0.005"}};
    ExpectOneStep("weld_verts");
    ASSERT_EQ(scene.m_numVertices, static_cast<int>(c.left.size()));
    for (size_t v = 0; v < c.left.size(); ++v)
      ExpectAt(static_cast<int>(v), c.left[v][0], c.left[v][1], c.left[v][2]);
  }
  EXPECT_EQ(asker.asked.front(), "Weld Verts|Weld Tolerance:");
}

TEST_F(JoinCommandTest, WeldCancelledRecordsNothing) {
  scene.AddVertexAt(0, 0, 0);
  scene.AddVertexAt(0.001f, 0, 0);
  SelectVerts({0, 1});
  asker.answers = {{kQvDialogCancel, ""}};
  EXPECT_TRUE(Run("weld_verts").empty());
  EXPECT_EQ(scene.m_numVertices, 2);
  ExpectOneStep("merge_verts");
}

TEST_F(JoinCommandTest, WeldOneAsksNothing) {
  scene.AddVertexAt(0, 0, 0);
  SelectVerts({0});
  ExpectOneStep("weld_verts");
  EXPECT_TRUE(asker.asked.empty());
}

// The weld clusters the plain way: join every pair within the tolerance,
// again until nothing joins.
std::vector<std::vector<int>> PairwiseClusters(const QvScene& s, const std::vector<int>& sel,
                                               float t) {
  std::vector<int> group(sel.size());
  std::iota(group.begin(), group.end(), 0);
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < sel.size(); ++i)
      for (size_t j = 0; j < sel.size(); ++j)
        if (group[i] != group[j] &&
            std::sqrt(QvVertex::Distance2(s.m_vertices[sel[i]], s.m_vertices[sel[j]])) <= t) {
          const int low = std::min(group[i], group[j]);
          group[i] = group[j] = low;
          changed = true;
        }
  }
  std::vector<std::vector<int>> out;
  for (size_t g = 0; g < sel.size(); ++g) {
    std::vector<int> c;
    for (size_t i = 0; i < sel.size(); ++i)
      if (group[i] == static_cast<int>(g)) c.push_back(sel[i]);
    if (c.size() > 1) out.push_back(c);
  }
  return out;
}

TEST_F(JoinCommandTest, WeldClustersAgreeWithThePairwiseVersion) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    scene.ClearScene();
    QvTestRandom random(seed);
    std::vector<int> sel;
    for (int i = 0; i < 300; ++i) {
      const float z = random.Uniform(0, 0.1f), y = random.Uniform(0, 1);
      scene.AddVertexAt(random.Uniform(0, 1), y, z);
      if (random.Next() % 3 != 0) sel.push_back(i);
    }
    const float t = random.Uniform(0.005f, 0.05f);
    EXPECT_EQ(QvWeldClusters(scene, sel, t), PairwiseClusters(scene, sel, t));
  }
}

TEST_F(JoinCommandTest, WeldClustersOfInfiniteAndHugeCoordinatesStayDefined) {
  // Their cell keys are held at 1e15, whose hash products overflow a
  // signed type.
  const float inf = std::numeric_limits<float>::infinity();
  scene.AddVertexAt(inf, 0, 0);
  scene.AddVertexAt(inf, 0, 0);
  scene.AddVertexAt(-3e38f, 1e38f, 0);
  scene.AddVertexAt(-3e38f, 1e38f, 0);
  scene.AddVertexAt(0, 0, 0);
  const std::vector<int> sel = {0, 1, 2, 3, 4};
  // Infinities are no distance apart from nothing; the huge pair is.
  EXPECT_EQ(QvWeldClusters(scene, sel, 0.01f), std::vector<std::vector<int>>({{2, 3}}));
}

// ---- merge_verts and grab_verts -----------------------------------------------------

TEST_F(JoinCommandTest, MergeAnEdgeLeavesItsMidpoint) {
  BuildQuadStrip(scene);
  SelectEdges({{1, 2}});
  ExpectOneStep("merge_verts");
  EXPECT_EQ(scene.m_numVertices, 5);
  EXPECT_EQ(scene.m_numEdges, 6);
  ASSERT_EQ(SelVerts().size(), 1u);
  ExpectAt(SelVerts()[0], 1.5f, 0, 0);
}

TEST_F(JoinCommandTest, MergeAndWeldLeaveNoDuplicateEdge) {
  for (const char* command : {"merge_verts", "weld_verts"}) {
    SCOPED_TRACE(command);
    scene.ClearScene();
    scene.AddVertexAt(0, 0, 0);
    scene.AddVertexAt(0.001f, 0, 0);
    scene.AddVertexAt(0, 1, 0);
    scene.AddPath({0, 1, 2}, true);
    scene.UpdateGeometry(0, 0);
    SelectEdges({{0, 1}});
    asker.answers = {{kQvDialogOk, "0.005"}};
    ExpectOneStep(command);
    EXPECT_EQ(scene.m_numVertices, 2);
    EXPECT_EQ(EdgeEnds(scene), (std::vector<std::pair<int, int>>{{1, 0}}));  // the later copy
    EXPECT_EQ(scene.m_numFaces, 0);
  }
}

// What the scene file's reader refuses: an edge from a vertex to itself, a
// second edge between the same two vertices, a face with a repeated corner
// or a side that is no edge between its corners; and counts that disagree with
// the arrays.
void ExpectSoundMesh(const QvScene& s) {
  ASSERT_EQ(s.m_numVertices, static_cast<int>(s.m_vertices.size()));
  ASSERT_EQ(s.m_numEdges, static_cast<int>(s.m_edges.size()));
  ASSERT_EQ(s.m_numFaces, static_cast<int>(s.m_faces.size()));
  std::set<std::pair<int, int>> pairs;
  for (int e = 0; e < s.m_numEdges; ++e) {
    const int a = s.m_edges[e].v1, b = s.m_edges[e].v2;
    EXPECT_TRUE(a >= 0 && a < s.m_numVertices && b >= 0 && b < s.m_numVertices) << e;
    EXPECT_NE(a, b) << "edge " << e << " joins vertex " << a << " to itself";
    EXPECT_TRUE(pairs.insert({std::min(a, b), std::max(a, b)}).second)
        << "edge " << e << " repeats " << a << "-" << b;
  }
  for (int f = 0; f < s.m_numFaces; ++f) {
    const QvFace& face = s.m_faces[f];
    ASSERT_TRUE(face.numVerts == 3 || face.numVerts == 4) << f;
    const std::set<int> corners(face.v, face.v + face.numVerts);
    EXPECT_EQ(static_cast<int>(corners.size()), face.numVerts) << "face " << f;
    // A flipped triangle's sides keep their order, not its corners'.
    std::set<int> sides;
    for (int k = 0; k < face.numVerts; ++k) {
      const int e = face.e[k];
      ASSERT_TRUE(e >= 0 && e < s.m_numEdges) << "face " << f << " side " << k;
      EXPECT_TRUE(corners.count(s.m_edges[e].v1) && corners.count(s.m_edges[e].v2))
          << "face " << f << " side " << k;
      sides.insert(e);
    }
    EXPECT_EQ(static_cast<int>(sides.size()), face.numVerts) << "face " << f;
  }
  EXPECT_TRUE(s.TopologyCachesConsistent());
}

TEST_F(JoinCommandTest, MergeOnAGridLeavesASceneThatLoadsWhole) {
  // Grid point (i, j) of the 2 x 2 grid is j * 3 + i.
  struct Case {
    const char* what;
    std::vector<int> merged;
    int vertices, edges, faces;
  } const cases[] = {
      {"two joined by an edge", {0, 1}, 8, 11, 4},
      {"a row of three", {0, 1, 2}, 7, 10, 4},
      {"the corners of one quad", {0, 1, 3, 4}, 6, 8, 3},
      {"the whole grid", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 1, 0, 0},
  };
  scene.m_historyPath = scene.dir.Path("qv_history.cfg");
  const std::string reference = WriteBoxReference(scene.dir.Path("ref.obj"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene.ClearScene();
    ASSERT_EQ(scene.LoadReferenceMesh(reference.c_str(), 1), 1);
    BuildQuadGrid(scene, 2, 2);
    ASSERT_EQ(scene.m_numFaces, 4);
    scene.m_history.AddEntry("grid");
    SelectVerts(c.merged);
    ExpectOneStep("merge_verts");
    ExpectSoundMesh(scene);
    EXPECT_EQ(scene.m_numVertices, c.vertices);
    EXPECT_EQ(scene.m_numEdges, c.edges);
    EXPECT_EQ(scene.m_numFaces, c.faces);

    const std::string path = scene.dir.Path("merged.qvs");
    ASSERT_EQ(scene.SaveScene(path.c_str()), 1);
    QvFileTestScene loaded;
    loaded.m_historyPath = scene.dir.Path("h2.cfg");
    loaded.m_countersPath = scene.dir.Path("c2.cfg");
    ASSERT_EQ(loaded.LoadScene(path.c_str()), 1);
    EXPECT_EQ(loaded.m_partlyLoaded, 0);
    EXPECT_TRUE(loaded.messages.empty()) << loaded.messages.front();
    EXPECT_EQ(loaded.m_numVertices, c.vertices);
    EXPECT_EQ(loaded.m_numEdges, c.edges);
    EXPECT_EQ(loaded.m_numFaces, c.faces);

    // The merge and its clean-up are one step: undo gives the grid back.
    ASSERT_EQ(scene.m_history.Undo(), 1);
    EXPECT_EQ(scene.m_numVertices, 9);
    EXPECT_EQ(scene.m_numEdges, 12);
    EXPECT_EQ(scene.m_numFaces, 4);
  }
}

TEST_F(JoinCommandTest, GrabWeldsWithinTheTolerance) {
  struct Case {
    float gap;
    std::vector<std::pair<QvDialogAnswer, std::string>> answers;
    int left;
  } const cases[] = {
      {1.5f, {}, 2},                    // cancelled: 1.0, too far
      {0.5f, {}, 1},                    // within 1.0
      {1.5f, {{kQvDialogOk, "2"}}, 1},  // asked wider
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    scene.ClearScene();
    scene.AddVertexAt(0, 0, 0);
    scene.AddVertexAt(c.gap, 0, 0);
    SelectVerts({0, 1});
    asker.answers = {c.answers.begin(), c.answers.end()};
    ExpectOneStep("grab_verts");
    EXPECT_EQ(scene.m_numVertices, c.left);
    EXPECT_TRUE(SelVerts().empty());
    ExpectAt(0, 0, 0, 0);
  }
  EXPECT_EQ(asker.asked.front(), "Grab Verts|Grab Tolerance:");
}

TEST_F(JoinCommandTest, GrabWithoutPartnerOnlyDeselects) {
  scene.AddVertexAt(0, 0, 0);
  scene.AddVertexAt(0.1f, 0, 0);
  scene.AddVertexAt(0, 0.1f, 0);
  scene.AddPath({0, 1, 2}, true);
  SelectVerts({0});
  ExpectOneStep("grab_verts");
  EXPECT_EQ(scene.m_numVertices, 3);
  EXPECT_TRUE(SelVerts().empty());
}

// ---- collapse_edges -----------------------------------------------------------------

TEST_F(JoinCommandTest, CollapseBetweenTwoQuadsLeavesTwoTriangles) {
  BuildQuadStrip(scene);
  SelectEdges({{1, 4}});
  ExpectOneStep("collapse_edges");
  EXPECT_EQ(scene.m_numVertices, 5);
  EXPECT_EQ(scene.m_numFaces, 2);
  for (int f = 0; f < scene.m_numFaces; ++f) EXPECT_EQ(scene.m_faces[f].numVerts, 3);
  ASSERT_EQ(SelVerts().size(), 1u);
  ExpectAt(SelVerts()[0], 1, 0.5f, 0);
}

TEST_F(JoinCommandTest, CollapseAChainEndsInOneVertex) {
  for (int i = 0; i < 5; ++i) scene.AddVertexAt(static_cast<float>(i), 0, 0);
  scene.AddPath({0, 1, 2, 3, 4}, false);
  SelectEdges({{0, 1}, {1, 2}, {2, 3}, {3, 4}});
  ExpectOneStep("collapse_edges");
  EXPECT_EQ(scene.m_numVertices, 1);
  EXPECT_EQ(scene.m_numEdges, 0);
}

TEST_F(JoinCommandTest, CollapseWithoutEdgesOnlyRemovesDuplicates) {
  BuildQuadStrip(scene);
  SelectVerts({0});
  ExpectOneStep("collapse_edges");
  EXPECT_EQ(scene.m_numVertices, 6);
  EXPECT_EQ(scene.m_numEdges, 7);
  EXPECT_TRUE(SelVerts().empty());
  AppendRawEdge(scene, 0, 1);
  ExpectOneStep("collapse_edges");
  EXPECT_EQ(scene.m_numEdges, 7);
}

// ---- against the whole-mesh passes on random meshes ---------------------------------

}  // namespace

// The survivors' duplicate sweep the weld commands share.
void RemoveDuplicatesAt(QvScene& s, std::vector<int> survivors);

namespace {

// grab_verts and collapse_edges as they were written with a pass over every
// vertex or edge (after the selection is converted, which leaves these
// selections as they are).
void GrabByScan(QvScene& s, float tolerance) {
  std::vector<int> survivors;
  s.BeginRemovalBatch();
  {
    QvVertexGrid grid(s, s.SelectedVertexCount());
    for (int i = 0; i < s.m_numVertices; ++i) {
      if (s.IsVertexRemoved(i) || !s.m_vertices[i].selected) continue;
      const int p = grid.NearestUnconnected(i, false);
      s.SetVertexSelected(i, 0);
      if (p < 0) continue;
      s.SetVertexSelected(p, 0);
      const float d = std::sqrt(QvVertex::Distance2(s.m_vertices[p], s.m_vertices[i]));
      if (d > tolerance) continue;
      grid.Remove(p);
      s.WeldVertex(p, i, 0);
      survivors.push_back(i);
    }
    RemoveDuplicatesAt(s, survivors);
  }
  s.EndRemovalBatch();
  // The welds update the geometry: the faces around the duplicates the
  // sweep took away come back.
  s.UpdateGeometry(0, 0);
}

void CollapseByScan(QvScene& s) {
  s.BeginRemovalBatch();
  for (bool any = true; any;) {
    any = false;
    int skip = 0;
    for (int i = 0; i < s.m_numEdges; ++i) {
      if (s.IsEdgeRemoved(i)) continue;
      if (skip > 0) {
        --skip;
        continue;
      }
      if (!s.m_edges[i].selected) continue;
      const int a = s.m_edges[i].v1, b = s.m_edges[i].v2;
      any = true;
      if (a == b || a < 0 || b < 0) {
        s.DeleteEdge(i, 0);
        skip = 1;
        continue;
      }
      QvVertex& vb = s.m_vertices[b];
      const QvVertex& va = s.m_vertices[a];
      vb.x = va.x + (vb.x - va.x) * 0.5f;
      vb.y = va.y + (vb.y - va.y) * 0.5f;
      vb.z = va.z + (vb.z - va.z) * 0.5f;
      s.SelectVertex(b);
      s.DeleteEdge(i, 0);
      const int joining = s.FindEdge(a, b);
      skip = joining != -1 && joining < i ? 2 : 1;
      s.WeldVertex(a, b, 0);
    }
  }
  s.EndRemovalBatch();
  s.ConformVertices(-1);
  s.RemoveDuplicateEdges(1);
}

// A jittered grid with random diagonals, a few loose vertices close to it,
// some vertices hidden, some raw duplicate edges, and random vertices or
// edges selected (runs of neighbouring edges included, which the passes
// must take in rounds).
void BuildJoinScene(QvTestScene& s, unsigned seed, bool selectEdges) {
  QvTestRandom random(seed);
  const int w = 7, h = 6;
  BuildQuadGrid(s, w, h);
  for (int v = 0; v < s.m_numVertices; ++v) {
    s.m_vertices[v].x += random.Uniform(-0.3f, 0.3f);
    s.m_vertices[v].y += random.Uniform(-0.3f, 0.3f);
  }
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (random.Next() % 3 == 0) s.AddEdge(GridAt(w, i, j), GridAt(w, i + 1, j + 1), 0);
  for (int k = 0; k < 6; ++k) {
    const float y = random.Uniform(0.0f, 6.0f);
    s.AddVertexAt(random.Uniform(0.0f, 7.0f), y, 0.05f);
  }
  s.UpdateGeometry(0, 0);
  if (seed % 2 == 0) AppendRawEdge(s, GridAt(w, 1, 1), GridAt(w, 2, 1));
  for (int v = 0; v < s.m_numVertices; ++v)
    if (random.Next() % 9 == 0) s.m_vertices[v].visible = 0;
  if (selectEdges) {
    for (int e = 0; e < s.m_numEdges; ++e)
      if (random.Next() % 3 == 0) s.SetEdgeSelected(e, 1);
  } else {
    for (int v = 0; v < s.m_numVertices; ++v)
      if (random.Next() % 4 == 0) s.SetVertexSelected(v, 1);
  }
}

TEST_F(JoinCommandTest, GrabAndCollapseAgreeWithTheWholeMeshPasses) {
  struct Case {
    const char* command;
    bool selectEdges;
  } const cases[] = {{"grab_verts", false}, {"collapse_edges", true}};
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(std::string(c.command) + " seed " + std::to_string(seed));
      scene.ClearScene();
      // On odd seeds the command's removals compact the arrays, and sweep
      // for duplicate edges, in spans of a few records on the pool.
      scene.m_compactionSpan = seed % 2 ? 2 + static_cast<int>(seed % 3) : 1 << 16;
      BuildJoinScene(scene, seed, c.selectEdges);
      QvEditScene literal;
      BuildJoinScene(literal, seed, c.selectEdges);
      asker.answers = {{kQvDialogOk, "0.6"}};
      ExpectOneStep(c.command);
      if (c.selectEdges)
        CollapseByScan(literal);
      else
        GrabByScan(literal, 0.6f);
      ExpectSameRecords(scene, literal);
      // Undone and done again, the command's result comes back.
      const std::vector<std::pair<int, int>> done = EdgeEnds(scene);
      frame.ExecuteCommand("undo");
      frame.ExecuteCommand("redo");
      EXPECT_EQ(EdgeEnds(scene), done);
    }
  }
}

// The conforming and the duplicate sweep run inside the collapse's removal
// batch: on a reference below a chain, with the removed vertices numbered
// below the survivors, the positions and the conforming's progress are
// those of conforming after the removals.
TEST_F(JoinCommandTest, CollapseConformsAsAfterItsRemovals) {
  QvEditScene literal;
  Progress shown, literalShown;
  for (QvTestScene* s : {static_cast<QvTestScene*>(&scene), static_cast<QvTestScene*>(&literal)}) {
    s->ReleaseReference();
    s->m_reference = QvMakePlaneReference(4, 40.0f, -0.5f);
    s->m_referenceLoaded = 1;
    std::vector<int> chain;
    for (int i = 0; i < 20; ++i) chain.push_back(s->AddVertexAt(static_cast<float>(i), 0, 0));
    s->AddPath(chain, false);
    for (int i = 0; i < 20; i += 4) s->SetEdgeSelected(s->FindEdge(i, i + 1), 1);
  }
  scene.m_progress = &shown;
  ExpectOneStep("collapse_edges");
  scene.m_progress = nullptr;
  literal.m_progress = &literalShown;
  CollapseByScan(literal);
  literal.m_progress = nullptr;
  ExpectSameRecords(scene, literal);
  ASSERT_EQ(scene.m_numVertices, 15);
  for (int v : SelVerts()) EXPECT_NEAR(scene.m_vertices[v].z, -0.5f, 1e-5) << v;
  EXPECT_EQ(shown.shown, literalShown.shown);
  EXPECT_EQ(shown.shown, (std::vector<int>{0, 0, 20, 40, 60, 80, 100}));
}

// One vertex grabbed at a time, again and again on the same mesh; on odd
// rounds a pointer query has left the scene's spatial index current, and
// the search inside the removal batch goes through it.
TEST_F(JoinCommandTest, RepeatedSingleVertexGrabsAgreeWithTheWholeMeshPass) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    scene.ClearScene();
    BuildJoinScene(scene, seed, false);
    QvEditScene literal;
    BuildJoinScene(literal, seed, false);
    QvTestRandom random(seed + 200);
    for (int round = 0; round < 8 && scene.m_numVertices > 2; ++round) {
      SCOPED_TRACE(round);
      scene.ClearVertexSelection();
      literal.ClearVertexSelection();
      const int v = static_cast<int>(random.Next() % static_cast<unsigned>(scene.m_numVertices));
      scene.SetVertexSelected(v, 1);
      literal.SetVertexSelected(v, 1);
      // The vertices around it hidden or shown again, so that the nearest
      // one is often hidden.
      for (QvScene* t : {static_cast<QvScene*>(&scene), static_cast<QvScene*>(&literal)})
        for (int u = std::max(0, v - 10); u < std::min(v + 10, t->m_numVertices); u += 2)
          if (u != v) t->m_vertices[u].visible = t->m_vertices[u].visible ? 0 : 1;
      if (round % 2)
        scene.SpatialIndex().NearestVertex(QvVertex(0, 0, 0), 1.0f, QvIndexMetric::kSquared);
      asker.answers = {{kQvDialogOk, "0.6"}};
      ExpectOneStep("grab_verts");
      GrabByScan(literal, 0.6f);
      ExpectSameRecords(scene, literal);
    }
  }
}

}  // namespace
