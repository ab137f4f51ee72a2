// The subdivision preview, its commands and the OBJ export, run against a
// recording host with a table for the Subdivision Parameters window and
// scenes written straight into the view's records.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BakeUnusableReferences.h"
#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "extensions/bake/BakeOctree.h"
#include "fixtures/QvFixtures.h"
#include "fixtures/QvLocaleFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvRecordingApiHost.h"
#include "geometry/QvConformer.h"
#include "scene/QvNotifyCodes.h"
#include "scene/QvSceneFileDialogs.h"

namespace {

using Table = QvTableExtWindow;

// A bake that also keeps its progress values.
class RecordingBake : public Bake {
 public:
  // Records the value first and then forwards it, so the bake's own progress handling still runs.
  void SetProgress(int percent, const char* text) override {
    progress.push_back(percent);
    Bake::SetProgress(percent, text);
  }
  std::vector<int> progress;
};

// A scene that keeps the message boxes it is asked to show.
class MessageScene : public QvTestScene {
 public:
  // Joins caption and text with a bar so that one string comparison checks both. The base handler
  // is not called.
  void OnShowMessage(const char* text, const char* caption) override {
    messages.push_back(std::string(caption) + "|" + text);
  }
  std::vector<std::string> messages;
};

// Stands in for the file dialog. Each request is recorded before the answer is looked at, so a
// cancelled one is recorded too; on cancel the caller's path is left as it was.
class AnsweringChooser : public QvFileChooser {
 public:
  bool ChooseFile(Mode, const std::string& title, const std::string& folder,
                  const std::string& defaultFile, const std::string& wildcard,
                  std::string& path) override {
    asked.push_back(title + "|" + folder + "|" + defaultFile + "|" + wildcard);
    if (answer.empty()) return false;
    path = answer;
    return true;
  }
  std::string answer;  // empty: cancel
  std::vector<std::string> asked;
};

// The controls of "subdparams.xrc" the subdivision reads; levels may go to 0
// here so that a level count below 1 can be tried.
void FillParameters(Table& w) {
  // The bar starts at 2, so a test that does not set the levels computes two of them.
  w.AddBar("subd_levels", 2, 0, 5);
  const std::pair<const char*, int> checks[] = {
      {"subd_keepmeshborder", 0},  {"subd_smoothshade", 1},  {"subd_smoothuvs", 1},
      {"subd_keepuvborder", 1},    {"subd_saveuvs", 0},      {"subd_conform", 0},
      {"subd_enhancedconform", 0}, {"subd_useselection", 0}, {"subd_conformonraymiss", 0},
      {"subd_multithreading", 1}};
  for (const auto& c : checks) w.Add(c.first, Table::kCheck).value = c.second;
  w.Add("subd_compat", Table::kChoice);
  w.Add("defaultsubdparams", Table::kButton);
  w.Add("donesubdparams", Table::kButton);
}

// Wires a scene, a recording host, the API facade and a bake together as one plugin setup. The
// panel fillers are registered before Init, and the parameter window is fetched after it. Tests
// put geometry into the scene's records with the helpers below, set controls through Set, and then
// run a command or call the bake directly.
class SubdivisionTest : public ::testing::Test {
 protected:
  SubdivisionTest() : host(&scene) {
    facade.SetHost(&host);
    scene.m_api = &facade;
    scene.m_fileChooser = &chooser;
    host.windows.panels["subdparams.xrc"] = FillParameters;
    host.windows.panels["mainframe.xrc"] = [](Table& w) {
      w.Add("usecustomref", Table::kCheck);
      w.Add("reffile", Table::kText);
    };
    bake.SetAPIAndName(&facade, "Bake");
    bake.Init();
    params = static_cast<Table*>(bake.m_windows.subdivisionParameters);
  }
  // chooser is declared after scene and so is destroyed before it; clearing the pointer here keeps
  // the scene from holding a dead chooser during its own destruction.
  ~SubdivisionTest() override { scene.m_fileChooser = nullptr; }

  // Writes the value straight into the control: no event is raised and the bar's range is not
  // applied, which is how -3 levels can be tried. A test that needs the handler to run calls
  // UserChanged afterwards. The control must be one that FillParameters added, as the result of
  // Find is used unchecked.
  void Set(const std::string& control, int value) { params->Find(control)->value = value; }

  // A reference square, large enough to lie under every scene here.
  void LoadReference(const std::vector<std::string>& groups = {}) {
    QvModelDesc desc;
    desc.vertices = {{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}};
    desc.triangles = {{{0, 1, 2}, {-1, -1, -1}, ""}, {{0, 2, 3}, {-1, -1, -1}, ""}};
    // Gives every named group one triangle inside the square, so the group exists in the model and
    // GroupNumber can find it.
    for (const std::string& g : groups) desc.triangles.push_back({{0, 1, 3}, {-1, -1, -1}, g});
    // The previous model is released before its pointer is overwritten; tests that load a
    // reference in a loop depend on this.
    scene.ReleaseReference();
    scene.m_reference = QvMakeModel(desc);
    scene.m_referenceLoaded = 1;
  }
  // Appends a vertex and returns its index. The separate count must equal the vector's size
  // beforehand, or the returned index names the wrong vertex; tests that clear the vector
  // therefore reset the count as well.
  int AddVertex(float x, float y, float z) {
    scene.m_vertices.emplace_back(x, y, z);
    return scene.m_numVertices++;
  }
  // Appends a face and returns its index. Without uvs each corner gets -1, meaning no uv; when uvs
  // are given there must be at least as many as corners, since they are read by corner number.
  int AddFace(std::vector<int> corners, int group = 0, std::vector<int> uvs = {}) {
    QvFace f;
    f.numVerts = static_cast<int>(corners.size());
    for (size_t k = 0; k < corners.size(); ++k) {
      f.v[k] = corners[k];
      f.uv[k] = uvs.empty() ? -1 : uvs[k];
    }
    f.group = group;
    scene.m_faces.push_back(f);
    return scene.m_numFaces++;
  }
  int AddUv(float u, float v) {
    QvUV uv;
    uv.u = u;
    uv.v = v;
    scene.m_uvs.push_back(uv);
    return scene.m_numUVs++;
  }
  // A cube of edge 1 about the origin (or centre), faces wound outwards.
  void BuildCube(float cx = 0.0f, float cy = 0.0f, float cz = 0.0f, float half = 0.5f) {
    // Corner numbers are offset by the vertices already present, so a second cube can be added to
    // a scene that has one.
    const int base = scene.m_numVertices;
    // Bits 0, 1 and 2 of i choose the sign of x, y and z: corner 5 is binary 101, so it lies at
    // +x, -y, +z.
    for (int i = 0; i < 8; ++i)
      AddVertex(cx + ((i & 1) ? half : -half), cy + ((i & 2) ? half : -half),
                cz + ((i & 4) ? half : -half));
    // The corner order gives outward normals. For the first face, going 0 to 2 is +y and 2 to 3 is
    // +x; +y cross +x is -z, and that face lies at -half in z. Changing an order would turn a face
    // inwards and break the normal and ray tests.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) AddFace({base + f[0], base + f[1], base + f[2], base + f[3]});
  }
  // One quad of half size 1 on z = 0, corners counter-clockwise from (-1, -1).
  void BuildQuad() {
    AddVertex(-1, -1, 0);
    AddVertex(1, -1, 0);
    AddVertex(1, 1, 0);
    AddVertex(-1, 1, 0);
    AddFace({0, 1, 2, 3});
  }
  // The position of a group in the model's list (the number a face names it by).
  int GroupNumber(const std::string& name) {
    // Counts from 1 at the head of the list, as the increment comes before the comparison. A name
    // that is not found gives -1. The scene must have a reference loaded.
    int position = 0;
    for (const QvObjGroup* g = scene.m_reference->groups; g; g = g->next) {
      ++position;
      if (g->name == name) return position;
    }
    return -1;
  }

  // Declaration order matters: host is constructed with a pointer to scene, and bake is given the
  // facade, so those come first. Destruction runs the other way round, taking the bake down before
  // what it points to.
  MessageScene scene;
  QvRecordingApiHost host;
  QvAPI facade;
  AnsweringChooser chooser;
  RecordingBake bake;
  Table* params = nullptr;
};

// Moves on by one character after a match, so overlapping matches are counted: "aa" occurs twice
// in "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The lines of a text that start with the prefix.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  // getline drops the line end, so the returned lines can be compared whole. The blank in a prefix
  // such as "v " matters, because it keeps the "vt " lines out.
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

// ---- the preview ---------------------------------------------------------------------------

TEST_F(SubdivisionTest, ACubeAtTwoLevelsLogsItsLevelsAndCounts) {
  LoadReference();
  BuildCube();
  // NewLogText hands out what was logged since its previous call; this call throws the setup's
  // text away so that the next one holds the preview's messages alone.
  scene.NewLogText();
  bake.PreviewSubdivision();
  const std::string log = scene.NewLogText();
  const char* const inOrder[] = {"Found ",
                                 "Using multithreading.\n",
                                 "Subdivision levels: 2\n",
                                 "Subdividing level 1\n",
                                 "Subdividing level 2...\n",
                                 "Subdiv data uploaded in ",
                                 "Subdivided in ",
                                 "Subdiv data downloaded in ",
                                 "Done subdividing\n",
                                 "Creating normals...\n",
                                 "Final subdivision wire count:48\n",
                                 "Done creating normals\n",
                                 "Final subdivision vertex count:98\n",
                                 "Final subdivision face count:96\n",
                                 "Final subdivision wire count:48\n",
                                 "done\n"};
  // Each search starts just past the previous match, so the messages must come in this order while
  // other lines may stand between them. It also makes the repeated wire count need a second
  // occurrence.
  size_t at = 0;
  for (const char* line : inOrder) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found + 1;
  }
  EXPECT_EQ(Occurrences(log, "Final subdivision wire count:48\n"), 2u);
  EXPECT_EQ(Occurrences(log, "projecting"), 0u);
  EXPECT_EQ(bake.progress, (std::vector<int>{0, 50, 50, 100}));

  const BakeSubdivisionState& s = bake.m_subdivision;
  // One level turns V vertices, E edges and F faces into V + E + F vertices and 4F faces. The
  // cube's 8, 12 and 6 give 26 vertices, 48 edges and 24 faces, and the second level gives 26 + 48
  // + 24 = 98 vertices and 96 faces. The wire follows the 12 original edges, each halved twice: 12
  // * 4 = 48.
  EXPECT_EQ(s.subdVertices.size(), 98u);
  EXPECT_EQ(s.subdFaces.size(), 96u);
  EXPECT_EQ(s.subdWireEdges.size(), 48u);
  ASSERT_EQ(s.subdFaceNormals.size(), 96u);
  ASSERT_EQ(s.subdVertexNormals.size(), 98u);
  EXPECT_EQ(bake.m_reference.referenceModel, scene.m_reference);
  // Outward unit normals on the closed, outward-wound cube.
  for (size_t i = 0; i < s.subdVertices.size(); ++i) {
    const QvSubdivVertex& v = s.subdVertices[i];
    const BakeVec3& n = s.subdVertexNormals[i];
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
    // The cube is centred on the origin, so a vertex's position serves as its outward direction,
    // and a positive dot product means that the normal points out.
    EXPECT_GT(n.x * v.x + n.y * v.y + n.z * v.z, 0.0f) << i;
  }
  // The wire runs along the cube's edges: both ends on two of its faces'
  // planes, where every point has two coordinates of the same size.
  for (const QvSubdivEdge& e : s.subdWireEdges)
    for (int end : {e.a, e.b}) {
      const QvSubdivVertex& v = s.subdVertices[static_cast<size_t>(end)];
      const float a[3] = {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
      // The comparisons add up as integers. A cube corner, with three equal sizes, gives 3; other
      // points along an edge need one equal pair. Smoothing keeps the cube's symmetry, so edge
      // points stay on these planes.
      const int equal = (std::fabs(a[0] - a[1]) < 1e-6f) + (std::fabs(a[1] - a[2]) < 1e-6f) +
                        (std::fabs(a[0] - a[2]) < 1e-6f);
      EXPECT_GE(equal, 1) << end;
    }
}

TEST_F(SubdivisionTest, LevelCountsBelowOneComputeOneLevel) {
  LoadReference();
  BuildCube();
  // A single level gives 8 + 12 + 6 = 26 vertices and 6 * 4 = 24 faces, and the two values below 1
  // must end with the same counts.
  for (int levels : {1, 0, -3}) {
    Set("subd_levels", levels);
    // The recorder keeps adding to its list across previews, so it is emptied before each pass.
    bake.progress.clear();
    scene.NewLogText();
    bake.PreviewSubdivision();
    const std::string log = scene.NewLogText();
    EXPECT_EQ(bake.m_subdivision.subdVertices.size(), 26u) << levels;
    EXPECT_EQ(bake.m_subdivision.subdFaces.size(), 24u) << levels;
    EXPECT_EQ(bake.progress, (std::vector<int>{0, 100, 100})) << levels;
    EXPECT_EQ(log.find("Subdividing level 2"), std::string::npos) << levels;
    EXPECT_EQ(log.find("Subdivided in"), std::string::npos) << levels;
  }
}

TEST_F(SubdivisionTest, WithoutAReferenceThePreviewStaysEmptyAndSilent) {
  BuildCube();
  // Stale entries are planted so that an empty list afterwards proves the preview cleared it,
  // rather than that it was never filled.
  bake.m_subdivision.subdVertices.resize(5);
  scene.NewLogText();
  bake.PreviewSubdivision();
  EXPECT_TRUE(bake.m_subdivision.subdVertices.empty());
  EXPECT_TRUE(bake.m_subdivision.subdFaces.empty());
  EXPECT_EQ(scene.NewLogText(), "");
}

TEST_F(SubdivisionTest, FacesOfHiddenGroupsAreLeftOutAndTheirVerticesStayFinite) {
  LoadReference({"shown", "hidden", "empty"});
  QvGroupNamed(scene.m_reference, "hidden")->visible = 0;
  BuildCube();
  // A separate quad on the hidden group: its vertices are handed to the
  // first level, used by no face.
  const int q = scene.m_numVertices;
  // The comparisons add 0 or 1, giving the corners (3, 3), (4, 3), (4, 4) and (3, 4), well away
  // from the cube.
  for (int i = 0; i < 4; ++i) AddVertex(3.0f + (i == 1 || i == 2), 3.0f + (i >= 2), 0.0f);
  AddFace({q, q + 1, q + 2, q + 3}, GroupNumber("hidden"));
  // A face of a group the reference does not have counts as shown, as does
  // one of a shown group.
  scene.m_faces[0].group = 99;
  scene.m_faces[1].group = GroupNumber("shown");
  Set("subd_levels", 1);
  bake.PreviewSubdivision();
  const BakeSubdivisionState& s = bake.m_subdivision;
  EXPECT_EQ(s.subdFaces.size(), 24u);
  // The sum follows the order of the list: 8 cube corners, the 4 vertices of the hidden quad, then
  // 6 face points and 12 edge points from the cube. The hidden quad adds no new points, and since
  // the scene's vertices come first, q still indexes it below.
  ASSERT_EQ(s.subdVertices.size(), 8u + 4u + 6u + 12u);
  for (int i = q; i < q + 4; ++i) {
    const QvSubdivVertex& v = s.subdVertices[static_cast<size_t>(i)];
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << i;
    EXPECT_EQ(v.faceUse, 0) << i;
    const BakeVec3& n = s.subdVertexNormals[static_cast<size_t>(i)];
    // No face contributes to these normals, so they hold the fallback (0, 0, 1) instead of the
    // result of normalising a zero vector.
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(n.z, 1.0f);
  }
  // Three faces meet at each cube corner, yet the value is 1: faceUse marks that a vertex is used
  // and does not count the faces.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(s.subdVertices[static_cast<size_t>(i)].faceUse, 1) << i;
}

TEST_F(SubdivisionTest, AFaceOfZeroAreaGetsTheUpNormal) {
  LoadReference();
  // With four corners on one point, the cross product for the normal has zero length and gives no
  // direction.
  for (int i = 0; i < 4; ++i) AddVertex(0.5f, 0.5f, 0.5f);
  AddFace({0, 1, 2, 3});
  Set("subd_levels", 1);
  bake.PreviewSubdivision();
  const BakeSubdivisionState& s = bake.m_subdivision;
  ASSERT_EQ(s.subdFaceNormals.size(), 4u);
  for (const BakeVec3& n : s.subdFaceNormals) EXPECT_EQ(n.z, 1.0f);
  for (const BakeVec3& n : s.subdVertexNormals) EXPECT_EQ(n.z, 1.0f);
}

// ---- conforming --------------------------------------------------------------------------------

// A bumpy sphere of radius about 0.9 as the view's reference, with the bake
// octree over it.
class SubdivisionConformTest : public SubdivisionTest {
 protected:
  // The octree is put into the bake directly and was built over the scene's present model. A test
  // that swaps the reference must build a new one, since this one was made for the old triangles.
  SubdivisionConformTest() {
    scene.ReleaseReference();
    scene.m_reference = QvMakeBumpySphere(3);
    scene.m_referenceLoaded = 1;
    auto octree = std::make_shared<BakeOctree>(scene.m_reference, nullptr);
    // EXPECT is used because the ASSERT macros return from the function with a statement that does
    // not compile in a constructor.
    EXPECT_TRUE(octree->Build(nullptr, scene.m_reference->triangleCount, 1.0f, 8, 1.0f / 64.0f));
    bake.m_reference.referenceOctree = octree;
    nearest = std::make_unique<QvConformIndex>(scene.m_reference);
    EXPECT_TRUE(nearest->Build());
    Set("subd_conform", 1);
  }
  // Measures how far a vertex lies from the reference surface. Nearest reports a squared distance,
  // hence the root.
  float SurfaceDistance(const QvSubdivVertex& v) const {
    const float p[3] = {v.x, v.y, v.z};
    return static_cast<float>(std::sqrt(nearest->Nearest(p, 1e6).distance2));
  }
  // Returns a copy, so a test can keep one result while the next preview rewrites the bake's
  // lists.
  std::vector<QvSubdivVertex> Preview() {
    bake.PreviewSubdivision();
    return bake.m_subdivision.subdVertices;
  }
  std::unique_ptr<QvConformIndex> nearest;
};

// Compares positions bit for bit. The sizes are checked first, which keeps the index into b in
// range.
bool SamePositions(const std::vector<QvSubdivVertex>& a, const std::vector<QvSubdivVertex>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
  return true;
}

TEST_F(SubdivisionConformTest, ACubeInsideASphereEndsOnItsSurfaceWhateverTheWorkers) {
  // A corner of this cube lies sqrt(3 * 0.3 * 0.3), about 0.52, from the centre, so the cube is
  // wholly inside the sphere and the rays cast outwards from it meet the surface.
  BuildCube(0.0f, 0.0f, 0.0f, 0.3f);
  for (int perLevel : {0, 1}) {
    Set("subd_enhancedconform", perLevel);
    Set("subd_multithreading", 1);
    scene.NewLogText();
    const std::vector<QvSubdivVertex> all = Preview();
    const std::string log = scene.NewLogText();
    ASSERT_EQ(all.size(), 98u);
    for (size_t i = 0; i < all.size(); ++i)
      EXPECT_LT(SurfaceDistance(all[i]), 1e-5f) << perLevel << " " << i;
    // Without the enhanced mode the vertices are projected once for the whole run; with it they
    // are projected after each of the two levels.
    EXPECT_EQ(Occurrences(log, "projecting "), perLevel ? 2u : 1u) << log;
    for (unsigned char hit : bake.m_subdivision.subdHit) EXPECT_EQ(hit, 1);
    // The final normals are those of the projected surface.
    for (size_t i = 0; i < all.size(); ++i) {
      const BakeVec3& n = bake.m_subdivision.subdVertexNormals[i];
      // The position has a length of about 0.9, so a limit of 0.4 lets a normal lean about 60
      // degrees from the outward direction. That leaves room for the bumps but rejects a normal
      // that is flipped or lies along the surface.
      EXPECT_GT(n.x * all[i].x + n.y * all[i].y + n.z * all[i].z, 0.5f * 0.8f) << i;
    }
    Set("subd_multithreading", 0);
    // The single worker must reproduce the earlier result exactly, so the outcome may not depend
    // on how the vertices were shared out.
    EXPECT_TRUE(SamePositions(Preview(), all)) << perLevel;
    EXPECT_EQ(bake.m_subdivision.subdThreadCount, 1);
  }
}

TEST_F(SubdivisionConformTest, WithoutAnOctreeNothingMoves) {
  BuildCube(0.0f, 0.0f, 0.0f, 0.3f);
  Set("subd_conform", 0);
  const std::vector<QvSubdivVertex> plain = Preview();
  // Conforming is switched on with nothing to cast rays against, and the result must equal the
  // unconformed run exactly.
  bake.m_reference.referenceOctree.reset();
  Set("subd_conform", 1);
  EXPECT_TRUE(SamePositions(Preview(), plain));
}

TEST_F(SubdivisionConformTest, AMissedVertexStaysUnlessTheFallBackTakesIt) {
  // A quad beside the sphere, facing +z: its rays pass the sphere by. Four
  // more vertices inside the sphere, used by no face, are handed to the
  // first level: they cast nothing.
  BuildQuad();
  // Moves the quad to x from 2 to 4, clear of a sphere that reaches to about 0.9. The loop runs
  // before the four loose vertices are added, so those stay near the origin at indices 4 to 7.
  for (QvVertex& v : scene.m_vertices) v.x += 3.0f;
  for (int i = 0; i < 4; ++i) AddVertex(0.1f * (i == 1 || i == 2), 0.1f * (i >= 2), 0.0f);
  Set("subd_levels", 1);
  Set("subd_conform", 0);
  const std::vector<QvSubdivVertex> plain = Preview();
  Set("subd_conform", 1);
  EXPECT_TRUE(SamePositions(Preview(), plain));
  // A vertex that was cast and missed and one that was never cast both read 0 here.
  for (unsigned char hit : bake.m_subdivision.subdHit) EXPECT_EQ(hit, 0);
  for (size_t i = 4; i < 8; ++i) EXPECT_TRUE(std::isfinite(plain[i].x)) << i;

  Set("subd_conformonraymiss", 1);
  const std::vector<QvSubdivVertex> moved = Preview();
  ASSERT_EQ(moved.size(), plain.size());
  for (size_t i = 0; i < moved.size(); ++i) {
    // Indices 4 to 7 are the loose vertices, which must stay exactly in place even with the
    // fallback on; the quad's corners and its new points go to the sphere.
    if (i >= 4 && i < 8) {
      EXPECT_EQ(moved[i].x, plain[i].x) << i;
      EXPECT_EQ(moved[i].y, plain[i].y) << i;
      EXPECT_EQ(moved[i].z, plain[i].z) << i;
    } else {
      EXPECT_LT(SurfaceDistance(moved[i]), 1e-5f) << i;
    }
  }
}

// The fall back takes a missed vertex to its nearest reference triangle,
// whichever index that triangle has: the first one included.
TEST_F(SubdivisionTest, TheFallBackMovesToTheNearestTriangleWhateverItsIndex) {
  // The quad on z = 0 faces +z; a wall at x = 5 stands beside it, which no
  // ray along z reaches, and a far wall at x = -100 is never the nearest.
  const std::array<float, 3> wall[] = {{5, -5, -5}, {5, 5, -5}, {5, 0, 5}};
  const std::array<float, 3> far[] = {{-100, -5, -5}, {-100, 5, -5}, {-100, 0, 5}};
  struct Case {
    bool farFirst;
  } const cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    QvModelDesc desc;
    // Decides which index the wall gets. Without the far triangle the wall is triangle 0 on
    // vertices 0 to 2; with it, the far one takes those and the wall becomes triangle 1 on
    // vertices 3 to 5.
    if (c.farFirst) desc.vertices.assign(std::begin(far), std::end(far));
    desc.vertices.insert(desc.vertices.end(), std::begin(wall), std::end(wall));
    desc.triangles.push_back({{0, 1, 2}, {-1, -1, -1}, ""});
    if (c.farFirst) desc.triangles.push_back({{3, 4, 5}, {-1, -1, -1}, ""});
    scene.ReleaseReference();
    scene.m_reference = QvMakeModel(desc);
    scene.m_referenceLoaded = 1;
    // The model was just replaced, so the octree is built again over the new triangles before the
    // preview may use it.
    auto octree = std::make_shared<BakeOctree>(scene.m_reference, nullptr);
    ASSERT_TRUE(octree->Build(nullptr, scene.m_reference->triangleCount, 1.0f, 8, 1.0f / 64.0f));
    bake.m_reference.referenceOctree = octree;
    // BuildQuad names its corners 0 to 3, so both the vectors and the counts must be back at zero
    // before it runs again.
    scene.m_vertices.clear();
    scene.m_faces.clear();
    scene.m_numVertices = scene.m_numFaces = 0;
    BuildQuad();
    Set("subd_levels", 1);
    Set("subd_conform", 1);
    Set("subd_conformonraymiss", 1);
    bake.PreviewSubdivision();
    const BakeSubdivisionState& s = bake.m_subdivision;
    ASSERT_EQ(s.subdVertices.size(), 9u) << c.farFirst;
    for (size_t i = 0; i < s.subdVertices.size(); ++i) {
      // The flag records ray hits alone: a vertex moved by the fallback still reads 0.
      EXPECT_EQ(s.subdHit[i], 0) << c.farFirst << " " << i;
      // Halfway up, at z = 0, the wall spans y from -2.5 to 2.5, which is wider than the quad's -1
      // to 1. The nearest wall point is therefore straight across, and x becomes 5.
      EXPECT_NEAR(s.subdVertices[i].x, 5.0f, 1e-5f) << c.farFirst << " " << i;
    }
  }
}

TEST_F(SubdivisionConformTest, TheExportsFallBackLeavesTheScenesVerticesAlone) {
  BuildQuad();
  for (QvVertex& v : scene.m_vertices) v.x += 3.0f;
  QvTempDir dir;
  chooser.answer = dir.Path("out.obj");
  bake.m_subdivision.previewShown = 1;  // so the lists stay to be looked at
  Set("subd_levels", 1);
  Set("subd_conform", 0);
  bake.SaveSubdivision();
  // A copy is needed here, because the second save below rewrites the same list.
  const std::vector<QvSubdivVertex> plain = bake.m_subdivision.subdVertices;
  Set("subd_conform", 1);
  Set("subd_conformonraymiss", 1);
  bake.SaveSubdivision();
  const std::vector<QvSubdivVertex>& moved = bake.m_subdivision.subdVertices;
  ASSERT_EQ(moved.size(), 9u);
  for (size_t i = 0; i < moved.size(); ++i) {
    // The first four entries are the scene's own vertices, which the export leaves where they
    // were. The face point and the four edge points, entries 4 to 8, are taken to the surface.
    if (i < 4) {
      EXPECT_EQ(moved[i].x, plain[i].x) << i;
      EXPECT_EQ(moved[i].z, plain[i].z) << i;
    } else {
      EXPECT_LT(SurfaceDistance(moved[i]), 1e-5f) << i;
    }
  }
}

TEST_F(SubdivisionConformTest, TheSelectionLimitsTheProjectionToItsFaces) {
  BuildCube(0.0f, 0.0f, 0.0f, 0.3f);
  scene.SelectFace(0);
  Set("subd_levels", 1);
  Set("subd_conform", 0);
  const std::vector<QvSubdivVertex> plain = Preview();
  Set("subd_conform", 1);
  Set("subd_useselection", 1);
  const std::vector<QvSubdivVertex> moved = Preview();
  const BakeSubdivisionState& s = bake.m_subdivision;
  int projected = 0;
  for (size_t i = 0; i < moved.size(); ++i) {
    // The flag is kept per vertex: flagged ones must lie on the sphere, and the others must keep
    // their place and show no hit.
    if (s.subdConformSelected[i]) {
      ++projected;
      EXPECT_LT(SurfaceDistance(moved[i]), 1e-5f) << i;
    } else {
      EXPECT_EQ(moved[i].x, plain[i].x) << i;
      EXPECT_EQ(s.subdHit[i], 0) << i;
    }
  }
  // The four quads of the selected face; the vertices they share with
  // later faces in face order take those faces' flag.
  EXPECT_GT(projected, 0);
  // After one level a cube face holds nine points: 4 corners, 4 edge points and the face point.
  // The face point is shared with no other face, while some of the rest lose the flag to a later
  // face, which leaves a count between 1 and 8.
  EXPECT_LT(projected, 9);
}

// ---- commands and controls -------------------------------------------------------------------

TEST_F(SubdivisionTest, PreviewOnHidesTheViewsDrawingAndOffGivesItBack) {
  LoadReference();
  BuildCube();
  // view_ref starts at 0 and the other two at 1, so giving back a fixed value for all three would
  // show up.
  host.checks = {
      {"subdpreview", 1}, {"subdwire", 0}, {"view_net", 1}, {"view_mesh", 1}, {"view_ref", 0}};
  host.calls.clear();
  scene.NewLogText();
  EXPECT_TRUE(bake.OnCommand("subdpreview"));
  std::string log = scene.NewLogText();
  EXPECT_EQ(bake.m_subdivision.previewShown, 1);
  EXPECT_EQ(bake.m_subdivision.previewWire, 0);
  EXPECT_EQ(bake.m_subdivision.subdFaces.size(), 96u);
  EXPECT_EQ(bake.m_display.previewBatchCount, 1);
  EXPECT_NE(log.find("Cleanup subdiv data...\nCreating subdiv data...\n"), std::string::npos);
  EXPECT_NE(log.find("Caching subdiv data...\nCaching subdivision geometry...\n"),
            std::string::npos);
  // Keeps the writes to check boxes and skips the other recorded calls, since the number of reads
  // does not matter here.
  std::vector<std::string> sets;
  for (const std::string& call : host.calls)
    if (call.rfind("SetCheckState", 0) == 0) sets.push_back(call);
  EXPECT_EQ(sets, (std::vector<std::string>{"SetCheckState view_net 0", "SetCheckState view_mesh 0",
                                            "SetCheckState view_ref 0"}));

  // Computed again while shown, it keeps the states saved first.
  EXPECT_TRUE(bake.OnCommand("subdpreview"));
  host.checks["subdpreview"] = 0;
  host.calls.clear();
  EXPECT_TRUE(bake.OnCommand("subdpreview"));
  log = scene.NewLogText();
  EXPECT_EQ(bake.m_subdivision.previewShown, 0);
  EXPECT_TRUE(bake.m_subdivision.subdVertices.empty());
  EXPECT_EQ(bake.m_display.previewBatchCount, 0);
  EXPECT_NE(log.find("Cleanup subdiv video data...\ndone\n"), std::string::npos);
  sets.clear();
  for (const std::string& call : host.calls)
    if (call.rfind("SetCheckState", 0) == 0) sets.push_back(call);
  EXPECT_EQ(sets, (std::vector<std::string>{"SetCheckState view_net 1", "SetCheckState view_mesh 1",
                                            "SetCheckState view_ref 0"}));
  // Off again, with nothing shown, it gives nothing back.
  host.calls.clear();
  // The saved states are used up by the first switch-off, so a repeated one must not overwrite
  // what the user has set since.
  EXPECT_TRUE(bake.OnCommand("subdpreview"));
  for (const std::string& call : host.calls) EXPECT_NE(call.rfind("SetCheckState", 0), 0u);
}

TEST_F(SubdivisionTest, ANewLevelCountComputesAShownPreviewAgain) {
  LoadReference();
  BuildCube();
  host.checks = {
      {"subdpreview", 1}, {"subdwire", 0}, {"view_net", 1}, {"view_mesh", 1}, {"view_ref", 1}};
  Set("subd_levels", 1);
  ASSERT_TRUE(bake.OnCommand("subdpreview"));
  const BakeSubdivisionState& s = bake.m_subdivision;
  ASSERT_EQ(s.subdFaces.size(), 24u);
  // Each change of the bar while the preview is shown: the faces of its
  // level, the view's own drawing still off. The same level again, as the
  // bar's own event after a set brings it, computes nothing.
  struct Step {
    int levels;
    size_t faces;
    bool computed;
  } const steps[] = {{2, 96u, true}, {2, 96u, false}, {1, 24u, true}};
  for (const Step& step : steps) {
    Set("subd_levels", step.levels);
    scene.NewLogText();
    // Set has changed the value silently; this raises the control's event, which is what makes a
    // shown preview compute again.
    params->UserChanged("subd_levels");
    const std::string log = scene.NewLogText();
    EXPECT_EQ(s.subdFaces.size(), step.faces) << step.levels;
    EXPECT_EQ(log.find("Creating subdiv data...\n") != std::string::npos, step.computed)
        << step.levels << "\n"
        << log;
    EXPECT_EQ(bake.m_display.previewBatchCount, 1) << step.levels;
  }
  // Off, the view's drawing comes back as it was before the first preview;
  // then a new level count computes nothing.
  host.checks["subdpreview"] = 0;
  ASSERT_TRUE(bake.OnCommand("subdpreview"));
  EXPECT_EQ(host.checks["view_net"], 1);
  EXPECT_EQ(host.checks["view_ref"], 1);
  // Three levels of the cube would give 6 * 64 = 384 faces, so the list staying empty shows that
  // no computation took place.
  Set("subd_levels", 3);
  params->UserChanged("subd_levels");
  EXPECT_TRUE(s.subdFaces.empty());
  EXPECT_EQ(bake.m_display.previewBatchCount, 0);
}

// A shown preview follows the scene after each command that changed it, as
// it follows a change of levels: computed again from the scene as it is, and
// switched off (the view's own drawing given back) once the scene has no
// faces. A command that changed nothing computes nothing.
TEST_F(SubdivisionTest, AShownPreviewFollowsTheSceneAfterEachCommand) {
  LoadReference();
  BuildCube();
  host.checks = {
      {"subdpreview", 1}, {"subdwire", 0}, {"view_net", 1}, {"view_mesh", 1}, {"view_ref", 1}};
  ASSERT_TRUE(bake.OnCommand("subdpreview"));
  const BakeSubdivisionState& s = bake.m_subdivision;
  ASSERT_EQ(s.subdFaces.size(), 96u);
  // Tells whether one OnUpdate computed the preview. The log is emptied after any notification and
  // before the update, so a true result means the work was done in OnUpdate itself and not while
  // the notification was handled.
  auto computed = [&] {
    scene.NewLogText();
    bake.OnUpdate();
    return scene.NewLogText().find("Creating subdiv data...\n") != std::string::npos;
  };
  EXPECT_FALSE(computed()) << "nothing changed";
  bake.OnNotify(NOTIFY_SCENE_SAVED);
  EXPECT_FALSE(computed()) << "a save leaves the scene as it is";

  // Faces added (a scene opened, an edit): the new faces are smoothed too.
  BuildCube(3.0f, 0.0f, 0.0f);
  bake.OnNotify(NOTIFY_SCENE_OPENED);
  EXPECT_TRUE(computed());
  // Two cubes have 12 faces, and two levels make 16 of each: 12 * 16 = 192.
  EXPECT_EQ(s.subdFaces.size(), 192u);
  EXPECT_EQ(bake.m_display.previewBatchCount, 1);
  EXPECT_FALSE(computed()) << "computed once";

  // An edit that tells nobody still moves the geometry revision.
  float highest = -1e9f;
  // Raises the first cube alone, whose vertices are 0 to 7. Before this, both cubes stay within z
  // = 0.5, so a point above 2 can come only from the moved one.
  for (int i = 0; i < 8; ++i) scene.m_vertices[static_cast<size_t>(i)].z += 2.0f;
  scene.TouchGeometry();
  EXPECT_TRUE(computed());
  for (const QvSubdivVertex& v : s.subdVertices) highest = std::max(highest, v.z);
  EXPECT_GT(highest, 2.0f);
  EXPECT_EQ(host.checks["view_mesh"], 0) << "the view's drawing stays off while shown";

  // Cleared: no faces, so the preview goes and the view's drawing comes back.
  scene.m_faces.clear();
  scene.m_numFaces = 0;
  bake.OnNotify(NOTIFY_SCENE_CLEARED);
  host.calls.clear();
  bake.OnUpdate();
  // The check box itself goes back to 0, so the user interface agrees with the preview that was
  // dropped.
  EXPECT_EQ(host.checks["subdpreview"], 0);
  EXPECT_EQ(s.previewShown, 0);
  EXPECT_TRUE(s.subdFaces.empty());
  EXPECT_TRUE(s.subdVertices.empty());
  EXPECT_EQ(bake.m_display.previewBatchCount, 0);
  for (const char* view : {"view_net", "view_mesh", "view_ref"})
    EXPECT_EQ(host.checks[view], 1) << view;

  // Switched off, the preview follows nothing.
  BuildCube();
  bake.OnNotify(NOTIFY_SCENE_OPENED);
  EXPECT_FALSE(computed());
  EXPECT_TRUE(s.subdFaces.empty());
}

TEST_F(SubdivisionTest, GenerateMapsSwitchesAShownPreviewOffAndIsLeftToTheBake) {
  host.checks = {{"subdpreview", 1}};
  host.calls.clear();
  // The handler is called directly because its return value matters: false leaves the command to
  // the rest of the bake. The preview is judged by the host's check box, since previewShown was
  // not set here.
  bake.OnSubdivisionCommand("genmaps");
  EXPECT_EQ(host.Last(), "SetCheckState subdpreview 0");
  host.calls.clear();
  // The first call has set the check box to 0, so the second finds nothing to switch off and
  // writes nothing.
  EXPECT_FALSE(bake.OnSubdivisionCommand("genmaps"));
  for (const std::string& call : host.calls) EXPECT_NE(call.rfind("SetCheckState", 0), 0u);
  EXPECT_FALSE(bake.OnSubdivisionCommand("showvt"));
}

TEST_F(SubdivisionTest, WireParametersAndTheWindowsButtons) {
  host.checks = {{"subdwire", 0}};
  EXPECT_TRUE(bake.OnCommand("subdwire"));
  EXPECT_EQ(bake.m_subdivision.previewWire, 0);
  host.checks["subdwire"] = 1;
  EXPECT_TRUE(bake.OnCommand("subdwire"));
  EXPECT_EQ(bake.m_subdivision.previewWire, 1);

  params->ShowWindow(false);
  EXPECT_TRUE(bake.OnCommand("subdparams"));
  EXPECT_TRUE(params->IsWindowShown());
  params->UserChanged("donesubdparams");
  EXPECT_FALSE(params->IsWindowShown());

  // Each control checked below is first moved away from its default, so that the button's effect
  // can be seen.
  for (const char* c : {"subd_smoothuvs", "subd_keepuvborder", "subd_multithreading",
                        "subd_conform", "subd_enhancedconform", "subd_smoothshade"})
    Set(c, 0);
  Set("subd_keepmeshborder", 1);
  Set("subd_levels", 5);
  // Set raises no event and so does not reach this field; it is put at 0 by hand to let the reset
  // show.
  bake.m_subdivision.subdSmoothShade = 0;
  params->UserChanged("defaultsubdparams");
  EXPECT_EQ(params->GetInt("subd_levels"), 3);
  for (const char* c : {"subd_smoothuvs", "subd_keepuvborder", "subd_multithreading",
                        "subd_conform", "subd_enhancedconform", "subd_smoothshade"})
    EXPECT_TRUE(params->GetBool(c)) << c;
  EXPECT_FALSE(params->GetBool("subd_keepmeshborder"));
  EXPECT_EQ(bake.m_subdivision.subdSmoothShade, 1);  // through the control's echo

  Set("subd_smoothshade", 0);
  params->UserChanged("subd_smoothshade");
  EXPECT_EQ(bake.m_subdivision.subdSmoothShade, 0);
  // The control has no action of its own, hence false; its value is read when a subdivision is
  // computed.
  EXPECT_FALSE(bake.OnSubdivisionControl("subd_conform"));
}

// ---- the export ------------------------------------------------------------------------------

class SubdivisionExportTest : public SubdivisionTest {
 protected:
  // dir is a member of this class and is ready before the constructor body runs, so the answer can
  // point into it.
  SubdivisionExportTest() {
    Set("subd_levels", 1);
    chooser.answer = dir.Path("out.obj");
  }
  // Runs one export and returns the text now in the chosen file. If the export stops before
  // writing, that is whatever was there before, which the test with a kept file relies on.
  std::string Save() {
    scene.NewLogText();
    bake.SaveSubdivision();
    return ReadFileText(chooser.answer);
  }
  QvTempDir dir;
};

TEST_F(SubdivisionExportTest, OneQuadInBothOrdersWithoutUvs) {
  LoadReference();
  BuildQuad();
  struct Case {
    // Both orders go round the first small quad as corner, edge point, face point, edge point, but
    // number the points differently. With compat 0 the face point is 5 and the edge points are 6
    // to 9, giving 1 6 5 9. With compat 1 the edge points are 5 to 8 and the face point is 9,
    // giving 1 5 9 8. The double blanks and the trailing one are part of the expected text.
    int compat;
    const char* firstFace;
    const char* logLine;
  } const cases[] = {{0, "f  1  6  5  9 ", "MUD compatibility.\n"},
                     {1, "f  1  5  9  8 ", "ZTL compatibility.\n"}};
  for (const Case& c : cases) {
    params->SetSelection("subd_compat", c.compat);
    const std::string text = Save();
    const std::string log = scene.LogText();
    EXPECT_EQ(text.rfind("g subd\n", 0), 0u) << c.compat;
    EXPECT_EQ(LinesStarting(text, "v ").size(), 9u) << c.compat;
    EXPECT_TRUE(LinesStarting(text, "vt").empty()) << c.compat;
    const std::vector<std::string> faces = LinesStarting(text, "f ");
    ASSERT_EQ(faces.size(), 4u) << c.compat;
    EXPECT_EQ(faces[0], c.firstFace) << c.compat;
    EXPECT_NE(log.find(c.logLine), std::string::npos) << c.compat;
    EXPECT_NE(log.find("Not saving UVS.\n"), std::string::npos);
    const std::string tail = "Writing " + chooser.answer + "\ndone\n";
    // Comparing the end of the log shows that nothing is reported between naming the file and
    // "done", or after it.
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << log;
    // The preview is not shown: nothing is kept.
    EXPECT_TRUE(bake.m_subdivision.subdVertices.empty());
  }
  EXPECT_EQ(chooser.asked.back(),
            "Save subdivision as||subdivision.obj|Alias OBJ files (*.obj)|*.obj");
}

TEST_F(SubdivisionExportTest, UvsAreWrittenInTheOrderOfFirstUse) {
  LoadReference();
  BuildQuad();
  const int u0 = AddUv(0, 0), u1 = AddUv(1, 0), u2 = AddUv(1, 1), u3 = AddUv(0, 1);
  scene.m_faces[0].uv[0] = u0;
  scene.m_faces[0].uv[1] = u1;
  scene.m_faces[0].uv[2] = u2;
  scene.m_faces[0].uv[3] = u3;
  Set("subd_saveuvs", 1);
  const std::string text = Save();
  EXPECT_NE(scene.LogText().find("Saving UVS.\n"), std::string::npos);
  EXPECT_EQ(LinesStarting(text, "vt ").size(), 9u);
  // Holds the lowest uv number not yet seen. A corner may repeat an earlier number or bring in
  // exactly this one; a larger number would mean that a uv was written before its first use.
  // Ending at 10 shows that 1 to 9 were each introduced in turn.
  int next = 1;
  for (const std::string& line : LinesStarting(text, "f ")) {
    int v, t;
    // Skips the leading 'f', after which each corner reads as vertex, slash, uv.
    std::istringstream corners(line.substr(1));
    for (int k = 0; k < 4; ++k) {
      char slash;
      ASSERT_TRUE(corners >> v >> slash >> t) << line;
      ASSERT_EQ(slash, '/');
      EXPECT_LE(t, next) << line;
      if (t == next) ++next;
    }
  }
  EXPECT_EQ(next, 10);
  EXPECT_EQ(LinesStarting(text, "f ")[0].back(), ' ');
}

TEST_F(SubdivisionExportTest, AMissingUvOnAShownFaceDropsTheUvs) {
  LoadReference();
  BuildQuad();
  // The scene does own a uv, so it is the corners' -1 that makes the export give the uvs up.
  AddUv(0, 0);
  Set("subd_saveuvs", 1);  // the face's corners have no uv
  const std::string text = Save();
  EXPECT_NE(scene.LogText().find("Error: UV coordinates are invalid. Not saving UVS.\n"),
            std::string::npos);
  EXPECT_TRUE(LinesStarting(text, "vt").empty());
  EXPECT_EQ(LinesStarting(text, "f ")[0], "f  1  6  5  9 ");
}

TEST_F(SubdivisionExportTest, VerticesGoBackToTheReferencesSizeAndPlaceWhateverTheLocale) {
  LoadReference();
  BuildQuad();
  scene.m_unitScale = 0.5;
  scene.m_referenceCentre = QvVertex(1.0f, 2.0f, 3.0f);
  // The export formats its numbers while this locale is active, where a decimal comma could slip
  // in. It is restored before the results are examined.
  QvCommaLocale comma;
  const std::string text = Save();
  comma.Restore();
  const std::vector<std::string> v = LinesStarting(text, "v ");
  ASSERT_EQ(v.size(), 9u);
  // The face point at the view's origin lies at the centre.
  EXPECT_EQ(v[4], "v 1.000000 2.000000 3.000000");
  EXPECT_EQ(text.find(','), std::string::npos);
}

// The preview and the export write no map: a custom reference they cannot
// use gives way to the view's reference, which the subdivision is conformed
// to, and one box names the file and why.
TEST_F(SubdivisionExportTest, ACustomReferenceThatCannotBeUsedGivesWayToTheViewsReference) {
  QvModelDesc desc;
  desc.vertices = {{-0.9f, -0.9f, 0}, {0.9f, -0.9f, 0}, {0.9f, 0.9f, 0}, {-0.9f, 0.9f, 0}};
  desc.triangles = {{{0, 1, 2}, {-1, -1, -1}, ""}, {{0, 2, 3}, {-1, -1, -1}, ""}};
  scene.m_reference = QvMakeModel(desc);
  scene.m_referenceLoaded = 1;
  // A quad under the reference, facing it.
  BuildQuad();
  // Shrinks the quad to a half size of 0.5 and puts it 0.25 below the reference, inside its 0.9
  // outline. Rays along +z then meet the plane z = 0, while an unconformed result would stay at
  // -0.25.
  for (QvVertex& v : scene.m_vertices) v = QvVertex(v.x * 0.5f, v.y * 0.5f, -0.25f);
  Set("subd_conform", 1);
  QvExtWindow& maps = *bake.m_windows.generateMaps;
  for (const bool preview : {true, false}) {
    for (const BakeUnusableReference& c : kBakeUnusableReferences) {
      SCOPED_TRACE(std::string(c.name) + (preview ? " preview" : " export"));
      const std::string path = WriteUnusableReference(dir, c);
      // Set again in each pass, because the run itself switches the box off when it gives the file
      // up.
      maps.SetBool("usecustomref", true);
      maps.SetString("reffile", path);
      // Dropped so that an octree left by the previous case cannot serve this one.
      bake.m_reference.referenceOctree.reset();
      scene.messages.clear();
      std::vector<float> heights;
      if (preview) {
        host.checks = {{"subdpreview", 1}, {"subdwire", 0}};
        ASSERT_TRUE(bake.OnCommand("subdpreview"));
        // The heights are collected while the preview is on, since switching it off empties the
        // lists.
        for (const QvSubdivVertex& v : bake.m_subdivision.subdVertices) heights.push_back(v.z);
        host.checks["subdpreview"] = 0;
        bake.OnCommand("subdpreview");
      } else {
        for (const std::string& line : LinesStarting(Save(), "v ")) {
          float x, y, z;
          ASSERT_EQ(std::sscanf(line.c_str(), "v %f %f %f", &x, &y, &z), 3) << line;
          heights.push_back(z);
        }
      }
      ASSERT_EQ(heights.size(), 9u);
      for (float z : heights) EXPECT_NEAR(z, 0.0f, 1e-5f);
      EXPECT_FALSE(maps.GetBool("usecustomref"));
      EXPECT_EQ(bake.m_reference.referenceModel, scene.m_reference);
      const std::string message = UnusableReferenceMessage(path, c, false);
      EXPECT_EQ(scene.messages, std::vector<std::string>({"Error|" + message}));
      EXPECT_NE(scene.LogText().find(message + "\n"), std::string::npos);
    }
  }
}

TEST_F(SubdivisionExportTest, AZUpReferenceIsWrittenOnItsOwnFile) {
  // A square at height 5 in its file, read with Z up.
  const std::string ref = dir.Path("zup.obj");
  WriteFileText(ref, "v -2 -2 5\nv 2 -2 5\nv 2 2 5\nv -2 2 5\nf 1 2 3\nf 1 3 4\n");
  // Must be set before loading, as the axis choice applies when the file is read.
  scene.m_yUp = 0;
  ASSERT_NE(scene.LoadReferenceMesh(ref.c_str(), 0), 0);
  ASSERT_TRUE(scene.m_reference);
  // In the view the square is the plane y = 0.
  AddVertex(-0.3f, 0.0f, -0.3f);
  AddVertex(0.3f, 0.0f, -0.3f);
  AddVertex(0.3f, 0.0f, 0.3f);
  AddVertex(-0.3f, 0.0f, 0.3f);
  AddFace({0, 1, 2, 3});
  const std::string text = Save();
  const std::vector<std::string> v = LinesStarting(text, "v ");
  ASSERT_EQ(v.size(), 9u);
  for (const std::string& line : v) {
    float x, y, z;
    ASSERT_EQ(std::sscanf(line.c_str(), "v %f %f %f", &x, &y, &z), 3) << line;
    // Height 0 in the view has to come back as z = 5 in the file, so the export must undo both the
    // turned axes and the shift to the centre. The other two coordinates stay within the square's
    // -2 to 2.
    EXPECT_NEAR(z, 5.0f, 1e-4f) << line;
    EXPECT_LE(std::fabs(x), 2.0f) << line;
    EXPECT_LE(std::fabs(y), 2.0f) << line;
  }
}

TEST_F(SubdivisionExportTest, WithoutAReferenceNothingIsWrittenAndTheUserIsTold) {
  BuildQuad();
  Save();
  // The temporary folder starts without this file, so its absence shows that the export stopped
  // before opening it.
  EXPECT_FALSE(std::ifstream(chooser.answer).good());
  EXPECT_NE(scene.LogText().find("No reference mesh loaded.\n"), std::string::npos);
  EXPECT_EQ(scene.messages, (std::vector<std::string>{"Error|No reference mesh loaded."}));
}

TEST_F(SubdivisionExportTest, NothingToSubdivideLeavesTheChosenFileAndTellsTheUser) {
  // An earlier export that must survive unchanged. Opening the file for writing would already
  // empty it, so the check for faces has to come first.
  const std::string kept = "g kept\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  const std::string message =
      "Error|The scene has no faces to subdivide (faces on hidden reference groups are left "
      "out); nothing was saved.";
  // Vertices and uvs without a face; a face only on a hidden group, with
  // its uvs saved.
  struct Case {
    bool hiddenFace;
  } const cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    scene.m_vertices.clear();
    scene.m_faces.clear();
    scene.m_uvs.clear();
    scene.m_numVertices = scene.m_numFaces = scene.m_numUVs = 0;
    scene.messages.clear();
    LoadReference({"hidden"});
    QvGroupNamed(scene.m_reference, "hidden")->visible = 0;
    for (int i = 0; i < 4; ++i) {
      // Places the corners row by row, (0, 0), (1, 0), (0, 1), (1, 1), which is why the face below
      // lists them as 0, 1, 3, 2 to go round the square.
      AddVertex(static_cast<float>(i & 1), static_cast<float>(i / 2), 0.0f);
      AddUv(static_cast<float>(i & 1), static_cast<float>(i / 2));
    }
    if (c.hiddenFace) AddFace({0, 1, 3, 2}, GroupNumber("hidden"), {0, 1, 3, 2});
    Set("subd_saveuvs", 1);
    WriteFileText(chooser.answer, kept);
    EXPECT_EQ(Save(), kept) << c.hiddenFace;
    EXPECT_EQ(scene.messages, (std::vector<std::string>{message})) << c.hiddenFace;
    EXPECT_EQ(scene.LogText().find("Writing "), std::string::npos) << c.hiddenFace;
  }
}

TEST_F(SubdivisionExportTest, AFileThatCannotBeMadeIsNamedAndShown) {
  LoadReference();
  BuildQuad();
  // The parent folders do not exist, so the file cannot be created.
  chooser.answer = dir.Path("no/such/folder/out.obj");
  Save();
  const std::string log = scene.LogText();
  const size_t at = log.find("Error writing file " + chooser.answer);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.back(), '\n');
  // Searched from the error onwards: "done" must not follow a failed write.
  EXPECT_EQ(log.find("done\n", at), std::string::npos) << log;
  ASSERT_EQ(scene.messages.size(), 1u);
  EXPECT_EQ(scene.messages[0], "Error|Error writing file " + chooser.answer);
}

TEST_F(SubdivisionExportTest, CancellingWritesNothingAndShownPreviewKeepsTheSaved) {
  LoadReference();
  BuildQuad();
  chooser.answer.clear();
  // Stale entries again: with the preview off, even a cancelled save has to leave the lists empty.
  bake.m_subdivision.subdVertices.resize(3);
  host.checks = {{"subdpreview", 0}};
  EXPECT_TRUE(bake.OnCommand("subdsave"));
  EXPECT_TRUE(bake.m_subdivision.subdVertices.empty());
  EXPECT_EQ(scene.LogText().find("Save subdivision as"), std::string::npos);

  chooser.answer = dir.Path("kept.obj");
  bake.m_subdivision.previewShown = 1;
  EXPECT_TRUE(bake.OnCommand("subdsave"));
  EXPECT_EQ(bake.m_subdivision.subdVertices.size(), 9u);
  // The quad's four edges are each halved once, which makes 8 wire edges. With the preview shown,
  // these lists stay behind after the save for drawing.
  EXPECT_EQ(bake.m_subdivision.subdWireEdges.size(), 8u);
  EXPECT_EQ(bake.m_subdivision.subdVertexNormals.size(), 9u);
  EXPECT_TRUE(bake.m_subdivision.subdUvs.empty());
}

}  // namespace
