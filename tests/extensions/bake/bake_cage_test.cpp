// The bake's cage: the scene's faces cut into triangles with smooth normals,
// uvs and tangent frames; the cage subdivision; the custom cage file and its
// fall-back to the scene. Small scenes are written straight into the view's
// records over a flat reference, with a uv per corner.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvRecordingApiHost.h"
#include "fixtures/QvSceneFileFixtures.h"
#include "geometry/QvProgressSink.h"
#include "scene/QvNotifyCodes.h"

namespace {

using P3 = std::array<float, 3>;

// Constructor defaults let a bare brace list stand for a face, so {{1, 4, 2}} is a triangle with
// planar uvs in group 0. SetMesh copies the corners into the fixed arrays of QvFace, so a face
// here has three or four corners, and a non-empty `t` needs an entry for each corner.
struct FaceDesc {
  FaceDesc(std::vector<int> corners, std::vector<int> uvs = {}, int faceGroup = 0)
      : v(std::move(corners)), t(std::move(uvs)), group(faceGroup) {}
  std::vector<int> v;
  std::vector<int> t;  // empty: the uv of each corner is its vertex's number
  int group = 0;
};

// The scene's records: vertices, uvs and faces, nothing derived.
void SetMesh(QvView& s, const std::vector<P3>& vertices,
             const std::vector<std::array<float, 2>>& uvs, const std::vector<FaceDesc>& faces) {
  // The old records are dropped first, so a test can call this again to swap the scene between
  // cases.
  s.m_vertices.clear();
  for (const P3& p : vertices) s.m_vertices.emplace_back(p[0], p[1], p[2]);
  // The view keeps its counts beside the vectors, so each count is set from its vector once that
  // vector is filled.
  s.m_numVertices = static_cast<int>(s.m_vertices.size());
  s.m_uvs.clear();
  for (const auto& t : uvs) {
    QvUV uv;
    uv.u = t[0];
    uv.v = t[1];
    s.m_uvs.push_back(uv);
  }
  s.m_numUVs = static_cast<int>(s.m_uvs.size());
  s.m_faces.clear();
  for (const FaceDesc& d : faces) {
    QvFace f;
    f.numVerts = static_cast<int>(d.v.size());
    for (int k = 0; k < f.numVerts; ++k) {
      f.v[k] = d.v[k];
      // A given uv list is used as it stands, -1 included; that is how tests make a corner without
      // a uv.
      f.uv[k] = d.t.empty() ? d.v[k] : d.t[k];
    }
    // A triangle repeats its third corner in the fourth slot: {1, 4, 2} is stored as 1, 4, 2, 2.
    if (f.numVerts == 3) f.v[3] = f.v[2];
    f.group = d.group;
    s.m_faces.push_back(f);
  }
  s.m_numFaces = static_cast<int>(s.m_faces.size());
}

// A uv per vertex: its x and y.
std::vector<std::array<float, 2>> PlanarUvs(const std::vector<P3>& vertices) {
  // Dropping z gives vertices that lie above each other equal uvs under different numbers. On the
  // cube, vertices 0 and 4 both get (0, 0), so the four upright sides have no area in uv space
  // while the bottom and top do.
  std::vector<std::array<float, 2>> uvs;
  for (const P3& p : vertices) uvs.push_back({p[0], p[1]});
  return uvs;
}

// Vertices 0 to 3 go round the square at z = 0, and vertex i + 4 lies directly above vertex i.
const std::vector<P3> kCube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// The order is bottom, top, y = 0, x = 1, y = 1, x = 0, each wound so that its normal points
// outwards. For {0, 3, 2, 1} the sides (0, 1, 0) and (1, 1, 0) cross to (0, 0, -1). CubeObj writes
// its sides in the same order and winding, counted from 1.
const std::vector<FaceDesc> kCubeFaces = {{{0, 3, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}},
                                          {{1, 2, 6, 5}}, {{2, 3, 7, 6}}, {{3, 0, 4, 7}}};

// Keeps the progress calls in order, with a null caption stored as an empty string, so the closing
// call can be compared with the pair (100, "").
class RecordingProgress : public QvProgressSink {
 public:
  void SetProgress(int percent, const char* text) override {
    calls.emplace_back(percent, text ? text : "");
  }
  std::vector<std::pair<int, std::string>> calls;
};

// A Bake wired to a file-capable test scene, but without Bake::Init: the tests call the gathering
// steps directly with `options`, and those that need a Generate Maps window or the bake's own view
// pointer set them up themselves. GatherCage(options) works from the struct, while GatherCage()
// takes its choices from the bake's window and state.
class BakeCageTest : public ::testing::Test {
 protected:
  // The facade gets its host and the scene its facade before the bake is handed the facade.
  // Gathering refuses to run without a loaded reference, so a small grid stands in for one.
  BakeCageTest() : host(&scene) {
    facade.SetHost(&host);
    scene.m_api = &facade;
    // The scene lets go of the reference it holds before the grid takes its place.
    scene.ReleaseReference();
    scene.m_reference = QvMakeGridModel(2, 2);
    scene.m_referenceLoaded = 1;
    scene.m_progress = &progress;
    bake.SetAPIAndName(&facade, "Bake");
    // NewLogText gives the text logged since its last call; calling it here keeps set-up lines out
    // of what a test reads first.
    scene.NewLogText();
  }
  // `progress` is declared after `scene` and so is destroyed before it. Clearing the pointer in
  // the destructor body, which runs before any member goes, keeps the bake and the scene from
  // being torn down with a dangling sink.
  ~BakeCageTest() override { scene.m_progress = nullptr; }

  // The Generate Maps window with the custom cage's box.
  QvTableExtWindow& MapsWindow() {
    // The panel has to be registered before the frame is created, because the host fills the new
    // window from this table under the file's name.
    host.windows.panels["mainframe.xrc"] = [](QvTableExtWindow& w) {
      w.Add("usecustomcage", QvTableExtWindow::kCheck);
    };
    bake.m_windows.generateMaps = facade.CreateScrolledExtFrame(
        kBakeGenerateMapsFrame, &bake, "mainframe.xrc", "panel", "Generate Maps", 0);
    // The cast holds because the recording host makes its windows as tables.
    return *static_cast<QvTableExtWindow*>(bake.m_windows.generateMaps);
  }

  // The working faces a cage triangle came from, as the face's corners.
  std::vector<int> CornersOf(const BakeTriangle& t) const {
    // A vector rather than the raw array, so that gtest compares the three numbers by value and
    // prints them on failure.
    return {t.vertexIndex[0], t.vertexIndex[1], t.vertexIndex[2]};
  }

  // Writing a name a second time is meant to replace the file's contents; the test of the
  // unchanged cage file depends on that.
  std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = dir.Path(name);
    WriteFileText(path, text);
    return path;
  }

  // The order of these members matters: they are destroyed from the bottom up, so the bake goes
  // while the facade, host and scene it was wired to still exist.
  QvTempDir dir;
  QvFileTestScene scene;
  QvRecordingApiHost host;
  QvAPI facade;
  RecordingProgress progress;
  Bake bake;
  BakeCageOptions options;
};

// Compares bytes, not values: the floats must match bit for bit, so 0.0 and -0.0 differ, and any
// padding counts as well. That suits checking that the same input gives the same cage; for
// computed values use ExpectNear. The empty case returns early because data() may then be null,
// which memcmp must not be given.
bool SameTriangles(const std::vector<BakeTriangle>& a, const std::vector<BakeTriangle>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(BakeTriangle)) == 0);
}

// The tolerance is absolute and applies to each component by itself. A failure is reported at the
// lines below, not at the caller's, so `what` has to identify the case.
void ExpectNear(const BakeVec3& v, float x, float y, float z, const std::string& what,
                float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance) << what;
  EXPECT_NEAR(v.y, y, tolerance) << what;
  EXPECT_NEAR(v.z, z, tolerance) << what;
}

// The vector must not be zero: its length would be 0 and the components would come out as NaN,
// which no EXPECT_NEAR accepts.
BakeVec3 Normalised(float x, float y, float z) {
  const float l = std::sqrt(x * x + y * y + z * z);
  return BakeVec3{x / l, y / l, z / l};
}

// ---- quads into triangles ------------------------------------------------------------------

TEST_F(BakeCageTest, CubeQuadsSplitAlongTheModesDiagonal) {
  // Covers the two fixed modes: 1 cuts each quad along corners 0-2 and 2 along corners 1-3,
  // whatever the quad's shape.
  SetMesh(scene, kCube, PlanarUvs(kCube), kCubeFaces);
  struct Case {
    int mode;
    std::array<int, 3> first, second;  // face corners of the two triangles
  };
  // The second triangle starts at the far end of the diagonal and goes on round the quad, so both
  // halves keep its winding. For the bottom face {0, 3, 2, 1}, mode 2 gives vertices {3, 2, 1} and
  // {1, 0, 3}.
  const Case cases[] = {{1, {0, 1, 2}, {2, 3, 0}}, {2, {1, 2, 3}, {3, 0, 1}}};
  for (const Case& c : cases) {
    options.triangleMode = c.mode;
    EXPECT_EQ(bake.GatherCage(options), 1) << c.mode;
    const std::vector<BakeTriangle>& cage = bake.m_cage.cageTriangles;
    ASSERT_EQ(cage.size(), 12u) << c.mode;
    // Triangles come out in face order, two per quad, so face f owns entries 2f and 2f + 1 and six
    // faces make twelve.
    for (size_t f = 0; f < kCubeFaces.size(); ++f) {
      const std::vector<int>& v = kCubeFaces[f].v;
      for (int half = 0; half < 2; ++half) {
        const BakeTriangle& t = cage[2 * f + static_cast<size_t>(half)];
        const std::array<int, 3>& corners = half == 0 ? c.first : c.second;
        EXPECT_EQ(CornersOf(t), (std::vector<int>{v[corners[0]], v[corners[1]], v[corners[2]]}))
            << "mode " << c.mode << " face " << f;
        EXPECT_EQ(t.faceIndex, static_cast<int>(f));
        for (int k = 0; k < 3; ++k) {
          // These faces name no uvs, so a corner's uv number equals its vertex number, and the
          // planar u equals the vertex's x. Exact comparison works because the values are only
          // copied.
          EXPECT_EQ(t.uvIndex[k], v[corners[k]]);
          EXPECT_EQ(t.position[k].x, kCube[v[corners[k]]][0]);
          EXPECT_EQ(t.uv[k].u, kCube[v[corners[k]]][0]);
        }
      }
    }
  }
}

TEST_F(BakeCageTest, LongerAndShorterDiagonalsAndTheirTies) {
  // Quad 0: the 0-2 diagonal (length^2 5) is longer than 1-3 (2); quad 1 a
  // square, whose diagonals are equal.
  const std::vector<P3> vertices = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 1, 0},
                                    {3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 1, 0}};
  // The kite's corners are (0,0), (1,0), (1,2), (0,1): 0-2 measures 1 + 4 = 5 squared and 1-3
  // measures 1 + 1 = 2.
  const FaceDesc kite{{0, 1, 2, 3}}, square{{4, 5, 6, 7}};
  struct Case {
    const char* name;
    int mode;
    std::vector<FaceDesc> faces;
    std::vector<int> splits;  // per quad: 1 diagonal 0-2, 2 diagonal 1-3
  };
  // Mode 3 picks the longer diagonal and mode 4 the shorter. On a tie the quad follows the split
  // chosen before it, or 0-2 when there was none: in the last case the kite is cut along 1-3, so
  // the square is too. The third case expects 0-2 although the case before it ended on 1-3, so the
  // remembered choice must start afresh with each gathering.
  const Case cases[] = {
      {"longer", 3, {kite}, {1}},
      {"shorter", 4, {kite}, {2}},
      {"tie before any split, longer", 3, {square}, {1}},
      {"tie before any split, shorter", 4, {square}, {1}},
      {"tie after a split, longer", 3, {kite, square}, {1, 1}},
      {"tie after a split, shorter", 4, {kite, square}, {2, 2}},
  };
  for (const Case& c : cases) {
    SetMesh(scene, vertices, PlanarUvs(vertices), c.faces);
    options.triangleMode = c.mode;
    ASSERT_EQ(bake.GatherCage(options), 1) << c.name;
    const std::vector<BakeTriangle>& cage = bake.m_cage.cageTriangles;
    ASSERT_EQ(cage.size(), 2 * c.faces.size()) << c.name;
    for (size_t f = 0; f < c.faces.size(); ++f) {
      const std::vector<int>& v = c.faces[f].v;
      // The first triangle of each pair is enough to tell the diagonals apart: it starts at corner
      // 0 for a 0-2 cut and at corner 1 for a 1-3 cut.
      const std::vector<int> expected = c.splits[f] == 1 ? std::vector<int>{v[0], v[1], v[2]}
                                                         : std::vector<int>{v[1], v[2], v[3]};
      EXPECT_EQ(CornersOf(cage[2 * f]), expected) << c.name << " quad " << f;
    }
  }
}

TEST_F(BakeCageTest, OtherModesKeepOnlyTrianglesAndGatheringTwiceGivesTheSameCage) {
  const std::vector<P3> vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
  SetMesh(scene, vertices, PlanarUvs(vertices), {{{0, 1, 2, 3}}, {{1, 4, 2}}});
  // Modes outside 1 to 4 leave the quads out but still succeed. The triangle that stays keeps the
  // number of its own face, 1, rather than being renumbered to 0.
  for (const int mode : {0, 5}) {
    options.triangleMode = mode;
    EXPECT_EQ(bake.GatherCage(options), 1);
    ASSERT_EQ(bake.m_cage.cageTriangles.size(), 1u) << mode;
    EXPECT_EQ(CornersOf(bake.m_cage.cageTriangles[0]), (std::vector<int>{1, 4, 2}));
    EXPECT_EQ(bake.m_cage.cageTriangles[0].faceIndex, 1);
  }
  options.triangleMode = 3;
  ASSERT_EQ(bake.GatherCage(options), 1);
  // Copies, not references: the second gathering rewrites the bake's lists. They must be replaced
  // and not appended to, so the count stays at 3, two from the quad and one from the triangle.
  const std::vector<BakeTriangle> first = bake.m_cage.cageTriangles;
  const std::vector<BakeVec3> firstPositions = bake.m_cage.cageUvPositions;
  ASSERT_EQ(bake.GatherCage(options), 1);
  EXPECT_EQ(first.size(), 3u);
  EXPECT_TRUE(SameTriangles(first, bake.m_cage.cageTriangles));
  EXPECT_EQ(bake.m_cage.cageUvPositions.size(), firstPositions.size());
}

// ---- normals, frames and the log ----------------------------------------------------------------

TEST_F(BakeCageTest, VertexNormalsSumTheFacetNormalsAroundThem) {
  // A flat quad (normal +z) split along 0-2, and a triangle leaning over
  // corner 1 and 2 of it: vertex 2 lies on the diagonal, so both halves of
  // the quad count there; vertex 1 touches one half only.
  const std::vector<P3> vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0.5f, 1}};
  SetMesh(scene, vertices, PlanarUvs(vertices), {{{0, 1, 2, 3}}, {{1, 4, 2}}});
  // Mode 1 fixes which corner is which below: cage[0] is vertices {0, 1, 2}, cage[1] is {2, 3, 0}
  // and cage[2] is {1, 4, 2}.
  options.triangleMode = 1;
  ASSERT_EQ(bake.GatherCage(options), 1);
  const std::vector<BakeTriangle>& cage = bake.m_cage.cageTriangles;
  ASSERT_EQ(cage.size(), 3u);
  // (1,0,0) -> (2,0.5,1) -> (1,1,0): the cross of its sides, normalised.
  const BakeVec3 lean = Normalised(-1, 0, 1);
  ExpectNear(cage[2].faceNormal, lean.x, lean.y, lean.z, "facet normal");
  ExpectNear(cage[0].faceNormal, 0, 0, 1, "quad facet normal");
  // Facet normals are added at unit length, not weighted by area. The lean normal is about
  // (-0.707, 0, 0.707); with one half of the quad added, vertex 1 gets (-0.707, 0, 1.707), or
  // about (-0.383, 0, 0.924) at unit length. Weighting by area would give about (-0.447, 0,
  // 0.894).
  const BakeVec3 at1 = Normalised(lean.x, lean.y, lean.z + 1);
  // With both halves counted, the sum at vertex 2 is (-0.707, 0, 2.707), or about (-0.253, 0,
  // 0.968) at unit length. The shared normal must be the same in each of the three triangles that
  // use the vertex.
  const BakeVec3 at2 = Normalised(lean.x, lean.y, lean.z + 2);
  ExpectNear(cage[0].normal[1], at1.x, at1.y, at1.z, "vertex 1 in the quad");
  ExpectNear(cage[2].normal[0], at1.x, at1.y, at1.z, "vertex 1 in the triangle");
  ExpectNear(cage[0].normal[2], at2.x, at2.y, at2.z, "vertex 2, first half");
  ExpectNear(cage[1].normal[0], at2.x, at2.y, at2.z, "vertex 2, second half");
  ExpectNear(cage[2].normal[2], at2.x, at2.y, at2.z, "vertex 2 in the triangle");
  // The leaning triangle does not touch vertex 3, so its normal stays that of the quad.
  ExpectNear(cage[1].normal[1], 0, 0, 1, "vertex 3");
}

TEST_F(BakeCageTest, GridFramesFollowTheLayoutAndTheSettings) {
  // A 2 x 1 grid, u along +x, v along +y.
  const std::vector<P3> vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0},
                                    {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
  SetMesh(scene, vertices, PlanarUvs(vertices), {{{0, 1, 4, 3}}, {{1, 2, 5, 4}}});
  struct Case {
    const char* name;
    BakeTangentSettings tangent;
    P3 t, b, n;
    float handedness;
  };
  // In the second case the tangent (1, 0, 0) is first turned to (-1, 0, 0) and then changes places
  // with the bitangent, giving (0, 1, 0) and (-1, 0, 0). In the third the normal turns over while
  // tangent, bitangent and handedness stay as they were, so a flipped normal does not change the
  // sign of the handedness.
  const Case cases[] = {
      {"plain", {}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1},
      {"flip tangent and swap", {1, 1, 0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, 1},
      {"flip normal", {1, 0, 0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1},
  };
  for (const Case& c : cases) {
    options.tangent = c.tangent;
    ASSERT_EQ(bake.GatherCage(options), 1) << c.name;
    // Four triangles from two quads: the triangle mode is left at its default here, which has to
    // be one that cuts quads.
    ASSERT_EQ(bake.m_cage.cageTriangles.size(), 4u);
    for (const BakeTriangle& t : bake.m_cage.cageTriangles) {
      for (int k = 0; k < 3; ++k) {
        ExpectNear(t.tangent[k], c.t[0], c.t[1], c.t[2], c.name);
        ExpectNear(t.bitangent[k], c.b[0], c.b[1], c.b[2], c.name);
        ExpectNear(t.normal[k], c.n[0], c.n[1], c.n[2], c.name);
        EXPECT_EQ(t.handedness[k], c.handedness) << c.name;
      }
    }
  }
}

TEST_F(BakeCageTest, GatheringLogsItsStepsAndReportsProgressInSteps) {
  // A 30 x 1 strip with one triangle whose three uvs are equal.
  std::vector<P3> vertices;
  // The bottom row is vertices 0 to 30 and the top row 31 to 61, so the vertex above i is i + 31.
  for (int i = 0; i <= 30; ++i) vertices.push_back({float(i), 0, 0});
  for (int i = 0; i <= 30; ++i) vertices.push_back({float(i), 1, 0});
  std::vector<FaceDesc> faces;
  for (int i = 0; i < 30; ++i) faces.push_back({{i, i + 1, i + 32, i + 31}});
  // The uvs are made before the extra vertex is added, so uv 62 is the (0.5, 0.5) pushed next and
  // does not belong to vertex 62. With both added there are 63 vertices and 63 uvs.
  std::vector<std::array<float, 2>> uvs = PlanarUvs(vertices);
  uvs.push_back({0.5f, 0.5f});
  const int same = static_cast<int>(uvs.size()) - 1;
  vertices.push_back({0, 0, 1});
  // Three equal uvs leave no direction for a tangent, which brings out the "invalid value" lines.
  // The strip's 30 quads make 60 triangles and this one makes the 61st.
  faces.push_back({{0, 62, 1}, {same, same, same}});
  SetMesh(scene, vertices, uvs, faces);
  // The details of a degenerate triangle are logged at level 2; the end of the test repeats the
  // gathering at level 1 and expects them to be gone.
  scene.m_logLevel = 2;
  ASSERT_EQ(bake.GatherCage(options), 1);
  const std::string log = scene.NewLogText();
  const char* const lines[] = {"Gathering scene data...\n",
                               "Not subdividing\n",
                               "Final vertex count:63\n",
                               "Final uv count:63\n",
                               "Final face count:31\n",
                               "Cache UV data...\n",
                               "Gathering positions...\n",
                               "Gathering normals...\n",
                               "Flatten normals\n",
                               "Smooth normals\n",
                               "Generated 63 normals\n",
                               "Assigning normals...\n",
                               "Assigning uvs...\n",
                               "Stored 61 triangles\n",
                               "Generating tangent space data...\n",
                               "Found invalid value\n",
                               "Zero value\n",
                               "Resulted from equal values substraction\n",
                               "Resulted from 0.0 values substraction\n",
                               "0.000000 0.000000 0.000000 0.000000\n"};
  // Each search starts where the last line was found, so the lines must appear in this order,
  // though others may stand between them. A missing line leaves `at` where it was, so the lines
  // after it are still checked.
  size_t at = 0;
  for (const char* line : lines) {
    const size_t found = log.find(line, at);
    EXPECT_NE(found, std::string::npos) << "in order: " << line;
    if (found != std::string::npos) at = found;
  }
  // Each loop starts again from 0 and sends a new percentage only once it
  // has grown by more than 5.
  int last = -1;
  std::string text;
  int perLoop = 0;
  for (const auto& [percent, caption] : progress.calls) {
    // A changed caption or a percentage that did not grow marks the start of a new loop. The first
    // call of a loop is not counted in perLoop; steps of at least 5 up to 100 leave room for 20
    // more.
    if (caption != text || percent <= last) {
      text = caption;
      last = percent;
      perLoop = 0;
      continue;
    }
    EXPECT_GE(percent - last, 5) << caption;
    last = percent;
    EXPECT_LE(++perLoop, 20) << caption;
  }
  // The last call has to be 100 with an empty caption, which is how the gathering closes its
  // progress display.
  EXPECT_EQ(progress.calls.back(), std::make_pair(100, std::string()));

  scene.m_logLevel = 1;
  ASSERT_EQ(bake.GatherCage(options), 1);
  EXPECT_EQ(scene.NewLogText().find("Found invalid value"), std::string::npos);
}

// ---- uvs
// ---------------------------------------------------------------------------------------------

TEST_F(BakeCageTest, ACornerWithoutUvIsLoggedWithItsTriangleAndFace) {
  // Working lists filled by hand: four quads; the fourth's corner 3 has no
  // uv, which is corner 1 of its second triangle, triangle 7.
  BakeSubdivisionState& sub = bake.m_subdivision;
  // Two rows of five points, with x from i % 5 and y from the integer division i / 5. Quad i takes
  // i and i + 1 from the lower row and i + 6 and i + 5 from the upper one.
  for (int i = 0; i < 10; ++i)
    sub.subdVertices.push_back(QvSubdivVertex{float(i % 5), float(i / 5), 0, 0, 0});
  for (int i = 0; i < 10; ++i) sub.subdUvs.push_back(QvSubdivUv{float(i % 5), float(i / 5)});
  for (int i = 0; i < 4; ++i) {
    QvSubdivFace f;
    f.count = 4;
    const int v[4] = {i, i + 1, i + 6, i + 5};
    for (int k = 0; k < 4; ++k) f.vertices[k] = f.uvs[k] = v[k];
    sub.subdFaces.push_back(f);
  }
  // Quad 3 has corners 3, 4, 9, 8. Mode 1 cuts its second triangle from corners 2, 3, 0, so the
  // missing uv lands at corner 1 of triangle 2 * 3 + 1 = 7.
  sub.subdFaces[3].uvs[3] = -1;
  // When a uv is missing, the caller's own value comes back as the result; trying 0 and 1 shows
  // that it is passed through.
  for (const int invalidResult : {0, 1}) {
    bake.m_cage.cageTriangles.clear();
    bake.CutCageTriangles(1, false);
    ASSERT_EQ(bake.m_cage.cageTriangles.size(), 8u);
    scene.NewLogText();
    EXPECT_EQ(bake.AssignCageUvs(invalidResult), invalidResult);
    EXPECT_EQ(scene.NewLogText(), "Assigning uvs...\nInvalid uv: 1, in triangle 7 from face 3\n");
    EXPECT_EQ(bake.m_cage.cageTriangles[7].uvIndex[1], -1);
    // The missing corner does not stop the others: corner 0 of the same triangle still gets its
    // uv.
    EXPECT_EQ(bake.m_cage.cageTriangles[7].uv[0].u, 4.0f);  // uv 9
  }
}

TEST_F(BakeCageTest, FacesWithoutUvsAreSkippedAndHiddenGroupsAreNotTested) {
  QvSplitIntoGroups(scene.m_reference, 2);  // groups g1 (1), g0 (2), world (3)
  const std::vector<P3> vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0},
                                    {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
  // The second face lacks uvs at two corners but must be counted as one face. The groups are given
  // by number, so this face belongs to g0 and the sound one to g1.
  const std::vector<FaceDesc> faces = {{{0, 1, 2, 3}, {0, 1, 2, 3}, 1},
                                       {{1, 4, 5, 2}, {1, -1, 5, -1}, 2}};
  SetMesh(scene, vertices, PlanarUvs(vertices), faces);
  ASSERT_EQ(bake.GatherCage(options), 1);
  EXPECT_NE(scene.NewLogText().find("Error: UV coordinates are invalid.\n"
                                    "Skipping 1 face with corners that have no uv "
                                    "(the first is face 1).\n"),
            std::string::npos);
  // After a gathering the face that was taken carries mark 1 and the skipped one carries 0.
  EXPECT_EQ(scene.m_faces[0].deleteMark, 1);
  EXPECT_EQ(scene.m_faces[1].deleteMark, 0);
  EXPECT_EQ(bake.m_subdivision.subdFaces.size(), 1u);
  EXPECT_EQ(bake.m_cage.cageTriangles.size(), 2u);

  // The faulty face's group hidden: it is neither tested nor taken.
  QvGroupNamed(scene.m_reference, "g0")->visible = 0;
  ASSERT_EQ(bake.GatherCage(options), 1);
  const std::string log = scene.NewLogText();
  // Hiding g0 takes the faulty face out of the uv test as well as out of the cage, so neither the
  // error nor the skip count is logged.
  EXPECT_EQ(log.find("Error: UV coordinates"), std::string::npos);
  EXPECT_EQ(log.find("Skipping"), std::string::npos);
  EXPECT_EQ(bake.m_subdivision.subdFaces.size(), 1u);

  // Every face hidden: the test passes, nothing is taken.
  QvGroupNamed(scene.m_reference, "g1")->visible = 0;
  // Having every face hidden is a success with an empty cage, unlike having no usable face, which
  // is refused with a box further down.
  EXPECT_EQ(bake.GatherCage(options), 1);
  EXPECT_TRUE(bake.m_subdivision.subdFaces.empty());
  EXPECT_TRUE(bake.m_cage.cageTriangles.empty());
  QvGroupNamed(scene.m_reference, "g1")->visible = 1;

  // No usable face at all.
  QvGroupNamed(scene.m_reference, "g0")->visible = 1;
  // The faulty face is alone in the scene and its group is visible again; with g0 still hidden the
  // gathering would pass as it did above.
  SetMesh(scene, vertices, PlanarUvs(vertices), {faces[1]});
  EXPECT_EQ(bake.GatherCage(options), 0);
  ASSERT_EQ(scene.messages.size(), 1u);
  // rfind with start 0 can match only at the beginning, so this checks the first line of the
  // message and leaves the advice after it open.
  EXPECT_EQ(scene.messages[0].rfind("Error: Invalid Geometry.\n", 0), 0u) << scene.messages[0];
  EXPECT_EQ(scene.captions, (std::vector<std::string>{"Error"}));
  // The progress window is not left at "Gathering scene data...".
  ASSERT_FALSE(progress.calls.empty());
  EXPECT_EQ(progress.calls.back(), std::make_pair(100, std::string()));
}

TEST_F(BakeCageTest, FacesWithoutUvsAreCountedInOneLine) {
  // A scene that was never unwrapped: the log says so once, not per corner.
  std::vector<FaceDesc> faces = kCubeFaces;
  // A uv number of -1 marks a corner without a uv. Faces 2 to 5 lose theirs, so four are skipped
  // and the bottom and top remain.
  for (size_t f = 2; f < faces.size(); ++f) faces[f].t = {-1, -1, -1, -1};
  SetMesh(scene, kCube, PlanarUvs(kCube), faces);
  scene.NewLogText();
  ASSERT_EQ(bake.GatherCage(options), 1);
  const std::string log = scene.NewLogText();
  const std::string lines =
      "Error: UV coordinates are invalid.\n"
      "Skipping 4 faces with corners that have no uv (the first is face 2).\n";
  EXPECT_NE(log.find(lines), std::string::npos) << log;
  // The first and the last occurrence are the same, so the error stands in the log exactly once.
  EXPECT_EQ(log.find("Error: UV"), log.rfind("Error: UV")) << log;
  EXPECT_EQ(bake.m_subdivision.subdFaces.size(), 2u);
}

// A mesh built in the program has no uvs. Opening Generate Maps and pressing
// Generate each raise one box, its first line the usual one, then what is
// missing (how many faces lack uvs, or that there are no faces) and what to do.
TEST_F(BakeCageTest, AMeshWithoutUvsIsRefusedInOneBoxSayingWhatIsMissingAndWhatToDo) {
  const std::string layOut =
      "Save the scene as an OBJ file (File > Save Scene As...), lay out its uvs in a uv editor "
      "and open that file again (File > Open Scene...), or open a mesh that has uvs.";
  const std::string allSix =
      "All 6 faces of the scene have corners without uv coordinates, and the cage is made of "
      "faces that have them.\n" +
      layOut;
  const std::string theOne =
      "The scene's face has corners without uv coordinates, and the cage is made of faces that "
      "have them.\n" +
      layOut;
  const std::string none =
      "The scene has no faces. The cage is made of the scene's faces that have uv coordinates: "
      "build faces over the reference and give them uvs, or open a mesh that has uvs "
      "(File > Open Scene...).";
  QvTableExtWindow& window = MapsWindow();
  window.Add("generate", QvTableExtWindow::kButton);
  window.ShowWindow(true);
  // Init is not run in this fixture, so the bake's own view pointer has to be set before the
  // window's event and GatherCage() are used.
  bake.m_view = &scene;
  std::vector<FaceDesc> noUvs = kCubeFaces;
  for (FaceDesc& f : noUvs) f.t = {-1, -1, -1, -1};
  struct Case {
    std::vector<FaceDesc> faces;
    bool generate;  // else the gathering as the window's opening runs it
    // The first line of the box depends on the way in: "Error: Invalid Geometry." from gathering
    // directly, "Mesh is NOT valid." from the Generate button. The rest depends on the scene:
    // several faces without uvs, a single one, or no faces.
    std::string message;
  } const cases[] = {
      {noUvs, false, "Error: Invalid Geometry.\n" + allSix},
      {noUvs, true, "Mesh is NOT valid.\n" + allSix},
      {{noUvs[0]}, true, "Mesh is NOT valid.\n" + theOne},
      {{}, true, "Mesh is NOT valid.\n" + none},
  };
  for (const Case& c : cases) {
    // The uv list is emptied too, so the scene has neither uvs nor faces that refer to any.
    SetMesh(scene, kCube, {}, c.faces);
    scene.messages.clear();
    if (c.generate)
      window.UserChanged("generate");
    else
      bake.GatherCage();
    EXPECT_EQ(bake.m_cage.cageValid, 0);
    EXPECT_EQ(scene.messages, (std::vector<std::string>{c.message})) << c.faces.size();
  }
  // The box's advice must also reach the log. LogText is the whole log, so this still finds the
  // text of the earlier cases.
  EXPECT_NE(scene.LogText().find(allSix + "\n"), std::string::npos);
}

// A change of the scene leaves the cage undrawn until it is gathered again,
// which the next command does while the bake window is open; changes that
// leave the scene as it is change nothing.
TEST_F(BakeCageTest, AChangedSceneHidesTheCageUntilTheNextCommandGathersItAgain) {
  SetMesh(scene, kCube, PlanarUvs(kCube), kCubeFaces);
  bake.m_view = &scene;
  ASSERT_EQ(bake.GatherCage(options), 1);
  bake.m_display.bakeWindowOpen = 1;
  // These codes tell of no change to the scene's mesh, so the gathered cage must stay drawable
  // after each of them.
  for (int code : {NOTIFY_FRAME_BEGIN, NOTIFY_VIEW_RESET, NOTIFY_SCENE_SAVED, NOTIFY_TIMER}) {
    bake.OnNotify(code);
    EXPECT_TRUE(bake.CageDrawable()) << code;
  }
  struct Case {
    int code;
    std::vector<FaceDesc> faces;  // the scene afterwards
    int valid;
  } const cases[] = {
      {NOTIFY_SCENE_CLEARED, {}, 0},
      {NOTIFY_SCENE_OPENED, {kCubeFaces[0]}, 1},
      {NOTIFY_REFERENCE_LOADED, kCubeFaces, 1},
      {NOTIFY_GEOMETRY_UPDATED, {kCubeFaces[1], kCubeFaces[2]}, 1},
  };
  for (const Case& c : cases) {
    SetMesh(scene, kCube, PlanarUvs(kCube), c.faces);
    bake.OnNotify(c.code);
    EXPECT_FALSE(bake.CageDrawable()) << c.code;
    bake.OnUpdate();
    EXPECT_EQ(bake.CageDrawable(), c.valid == 1) << c.code;
    if (c.valid) {
      EXPECT_EQ(bake.m_cage.cageTriangles.size(), 2 * c.faces.size()) << c.code;
    }
  }
  // An edit that tells nobody still moves the geometry revision.
  scene.m_vertices[0].x += 0.5f;
  // No notification is sent here, so the stale cage is recognised by the geometry revision alone.
  scene.TouchGeometry();
  EXPECT_FALSE(bake.CageDrawable());
  bake.OnUpdate();
  EXPECT_TRUE(bake.CageDrawable());
  // The last row left cube faces 1 and 2 in the scene, which make four triangles. Triangle 2 is
  // the first half of cube face 2, whose corner 0 is the moved vertex.
  ASSERT_EQ(bake.m_cage.cageTriangles.size(), 4u);
  EXPECT_FLOAT_EQ(bake.m_cage.cageTriangles[2].position[0].x, 0.5f);  // vertex 0, face 2
  // With the window closed, the next opening gathers it.
  bake.m_display.bakeWindowOpen = 0;
  bake.OnNotify(NOTIFY_SCENE_CLEARED);
  // While the bake window is closed the update does not gather, and sceneChanged stays set to say
  // that it is still due.
  bake.OnUpdate();
  EXPECT_FALSE(bake.CageDrawable());
  EXPECT_EQ(bake.m_cage.sceneChanged, 1);
  EXPECT_TRUE(scene.messages.empty());
}

TEST_F(BakeCageTest, NothingIsGatheredWithoutAReferenceOrFaces) {
  SetMesh(scene, kCube, PlanarUvs(kCube), {});
  // Set to 1 beforehand so that the 0 below can come only from the failed gathering.
  bake.m_cage.cageValid = 1;
  EXPECT_EQ(bake.GatherCage(options), 0);
  EXPECT_EQ(bake.m_cage.cageValid, 0) << "the result is kept";
  SetMesh(scene, kCube, PlanarUvs(kCube), kCubeFaces);
  // Now the faces are there but the reference is not. Both refusals are silent, with no log line
  // and no box, unlike a mesh whose faces lack uvs.
  scene.m_referenceLoaded = 0;
  EXPECT_EQ(bake.GatherCage(options), 0);
  EXPECT_EQ(scene.NewLogText(), "");
  EXPECT_TRUE(scene.messages.empty());
}

// ---- cage subdivision
// ----------------------------------------------------------------------------

TEST_F(BakeCageTest, CageSubdivisionCopiesOrSubdividesWithUvs) {
  const std::vector<P3> vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  SetMesh(scene, vertices, PlanarUvs(vertices), {{{0, 1, 2, 3}}});
  struct Case {
    int subdivide, levels;
    const char* line;
    size_t faces, uvs, triangles;
  };
  // Each level splits every quad in four: L levels give 4^L faces, (2^L + 1)^2 uvs and twice as
  // many triangles as faces. Level 2 makes 16 faces, 5 * 5 = 25 uvs and 32 triangles. The first
  // row asks for 2 levels with subdivision off and must still get the single quad.
  const Case cases[] = {{0, 2, "Not subdividing\n", 1, 4, 2},
                        {1, 0, "Subdivision levels: 0\n", 1, 4, 2},
                        {1, 1, "Subdivision levels: 1\n", 4, 9, 8},
                        {1, 2, "Subdivision levels: 2\n", 16, 25, 32}};
  for (const Case& c : cases) {
    options.subdivide = c.subdivide;
    options.subdivLevels = c.levels;
    ASSERT_EQ(bake.GatherCage(options), 1) << c.line;
    const std::string log = scene.NewLogText();
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    if (c.subdivide) {
      EXPECT_EQ(log.find("Not subdividing"), std::string::npos);
    }
    EXPECT_EQ(bake.m_subdivision.subdFaces.size(), c.faces) << c.line;
    EXPECT_EQ(bake.m_subdivision.subdUvs.size(), c.uvs) << c.line;
    // The cage keeps one vertex number and one position per uv, so both lists must follow the
    // subdivided uv count, not the vertex count.
    EXPECT_EQ(bake.m_cage.uvVertexIndex.size(), bake.m_subdivision.subdUvs.size()) << c.line;
    EXPECT_EQ(bake.m_cage.cageUvPositions.size(), bake.m_subdivision.subdUvs.size()) << c.line;
    EXPECT_EQ(bake.m_cage.cageTriangles.size(), c.triangles) << c.line;
  }
  // Each uv's position is its vertex's.
  for (size_t i = 0; i < bake.m_cage.uvVertexIndex.size(); ++i) {
    // These are the lists of the last case, so 25 uvs are checked after two levels of subdivision.
    const QvSubdivVertex& v = bake.m_subdivision.subdVertices[bake.m_cage.uvVertexIndex[i]];
    EXPECT_EQ(bake.m_cage.cageUvPositions[i].x, v.x);
    EXPECT_EQ(bake.m_cage.cageUvPositions[i].y, v.y);
  }
}

// ---- custom cage
// ----------------------------------------------------------------------------------

// An OBJ cube from (0, 0, 0) to (1, 1, 1) with a normal per side and a uv
// per corner of a side: `faces` is "full" (v/vt/vn), "relative" (the same
// with negative indices) or "vertices" (v only).
std::string CubeObj(const std::string& faces, bool normals = true, bool uvs = true) {
  // The vertices are kCube's, in the same order. The four uvs are shared by the sides, each of
  // which uses 1 to 4 in turn, so a cage made from this file has 4 uvs. Leaving out the normals or
  // uvs drops their lines but not the references of "full" or "relative" faces.
  std::string text = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n";
  if (uvs) text += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
  if (normals) text += "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 1 0 0\nvn 0 1 0\nvn -1 0 0\n";
  const int sides[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                           {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
  for (int s = 0; s < 6; ++s) {
    text += "f";
    for (int k = 0; k < 4; ++k) {
      const int v = sides[s][k], t = k + 1, n = s + 1;
      if (faces == "vertices")
        text += " " + std::to_string(v);
      else if (faces == "relative")
        text +=
            " " + std::to_string(v - 9) + "/" + std::to_string(t - 5) + "/" + std::to_string(n - 7);
      else
        text += " " + std::to_string(v) + "/" + std::to_string(t) + "/" + std::to_string(n);
    }
    text += "\n";
  }
  return text;
}

TEST_F(BakeCageTest, CustomCubeKeepsTheFilesNormals) {
  options.customCagePath = WriteFile("cube.obj", CubeObj("full"));
  ASSERT_EQ(bake.LoadCustomCage(options), 1);
  // A reference to the bake's own list, so it shows the result of each later load. The comparisons
  // further down therefore need `absolute`, which is a copy.
  const std::vector<BakeTriangle>& cage = bake.m_cage.cageTriangles;
  ASSERT_EQ(cage.size(), 12u);
  EXPECT_EQ(bake.m_subdivision.subdFaces.size(), 6u);
  // In the order of the file's sides; two triangles per side make j / 2 the side's number.
  // Smoothing would have pulled these normals towards the cube's corners.
  const P3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  for (size_t j = 0; j < cage.size(); ++j)
    for (int k = 0; k < 3; ++k)
      ExpectNear(cage[j].normal[k], normals[j / 2][0], normals[j / 2][1], normals[j / 2][2],
                 "triangle " + std::to_string(j));
  EXPECT_EQ(CornersOf(cage[1]), (std::vector<int>{2, 1, 0}));  // (2, 3, 0) of 1 4 3 2, 0-based
  // One entry per uv in the file, and the six sides share four.
  EXPECT_EQ(bake.m_cage.uvVertexIndex.size(), 4u);
  EXPECT_NE(
      scene.NewLogText().find("Loading cage...\nLoaded 8 verts, 6 normals, 4 uvs and 6 faces\n"
                              "done\n"),
      std::string::npos);

  // Relative indices give the same cage as their absolute twin, and a
  // second load the same again.
  const std::vector<BakeTriangle> absolute = cage;
  ASSERT_EQ(bake.LoadCustomCage(options), 1);
  EXPECT_TRUE(SameTriangles(absolute, cage));
  options.customCagePath = WriteFile("relative.obj", CubeObj("relative"));
  ASSERT_EQ(bake.LoadCustomCage(options), 1);
  EXPECT_TRUE(SameTriangles(absolute, cage));
}

TEST_F(BakeCageTest, CustomPolygonsOfMoreThanFourCornersMakeNothing) {
  // A pentagon on uvs 1 to 5 and a triangle on uv 6 alone.
  options.customCagePath =
      WriteFile("pentagon.obj",
                "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0.5 2 0\nv 0 1 0\nv 2 2 0\n"
                "vt 0 0\nvt 1 0\nvt 1 1\nvt 0.5 1\nvt 0 1\nvt 0.5 0.5\nvn 0 0 1\n"
                "f 1/1/1 2/2/1 3/3/1 4/4/1 5/5/1\nf 3/6/1 6/6/1 4/6/1\n");
  // A face that is too wide does not fail the load: it is left out and the rest of the file still
  // makes a cage.
  ASSERT_EQ(bake.LoadCustomCage(options), 1);
  EXPECT_EQ(bake.m_subdivision.subdFaces.size(), 1u);
  ASSERT_EQ(bake.m_cage.cageTriangles.size(), 1u);
  // The face number counts the faces that were kept, so the file's second face becomes 0, while
  // the log line names the skipped one by its place in the file.
  EXPECT_EQ(bake.m_cage.cageTriangles[0].faceIndex, 0);
  // The pentagon's uvs keep the starting value 0 because no kept face uses them. The triangle puts
  // its three corners, vertices 2, 5 and 3, on uv 5 (0-based), and the last one written stays: 3.
  EXPECT_EQ(bake.m_cage.uvVertexIndex, (std::vector<int>{0, 0, 0, 0, 0, 3}));
  const std::string log = scene.NewLogText();
  EXPECT_NE(log.find("Skip face 0, it has 5 vertices.\n"
                     "Warning: Some faces have more than 4 vertices.\n"),
            std::string::npos)
      << log;
}

TEST_F(BakeCageTest, CustomCageLeavesOutWideFacesAndLinesAndSaysSo) {
  // The cube with a face of n corners round its top and loose edges.
  for (const int n : {5, 30, 31, 32, 100}) {
    SCOPED_TRACE(n);
    std::string text = CubeObj("full");
    std::string wide = "f";
    for (int i = 0; i < n; ++i) {
      // The points form a ring of radius 0.4 at y = 1.5. The cube has 8 vertices, so ring point i
      // is vertex 9 + i in the file, and each corner uses uv 1 and normal 5.
      const double a = 6.283185307179586 * i / n;
      text += "v " + std::to_string(0.5 + 0.4 * std::cos(a)) + " 1.5 " +
              std::to_string(0.5 + 0.4 * std::sin(a)) + "\n";
      wide += " " + std::to_string(9 + i) + "/1/5";
    }
    // The first line joins three points by two edges and the second joins two by one: 2 lines and
    // 3 edges, as the log must say. Six cube sides come before the wide face, so it is number 6.
    text += wide + "\nl 1 9 10\nl -1 -2\n";
    options.customCagePath = WriteFile("wide.obj", text);
    ASSERT_EQ(bake.LoadCustomCage(options), 1);
    EXPECT_EQ(bake.m_subdivision.subdFaces.size(), 6u);
    EXPECT_EQ(bake.m_cage.cageTriangles.size(), 12u);
    const std::string log = scene.NewLogText();
    EXPECT_NE(log.find("Skip face 6, it has " + std::to_string(n) +
                       " vertices.\nWarning: Some faces have more than 4 vertices.\n"
                       "Left out 2 l lines (3 edges without a face) of the custom cage: only its "
                       "faces are read.\n"),
              std::string::npos)
        << log;
    // Leaving parts of the file out is told in the log alone; no box interrupts the bake.
    EXPECT_TRUE(scene.messages.empty());
  }
}

TEST_F(BakeCageTest, CustomCageRefusalsShowTheirMessage) {
  struct Case {
    const char* name;
    std::string text;
    std::string message, line;
  };
  // Missing normals are reported before missing uvs, as the second row lacks both. The first row
  // has every list, but its corners name no normals or uvs, so each side is skipped up to face 5
  // and the wording becomes "no valid faces"; the last row has no face lines at all.
  const Case cases[] = {
      {"only vertex indices", CubeObj("vertices"), "The custom cage has no valid faces.",
       "Skip face 5, due to invalid vertex, normal or uv index.\n"
       "Error: The custom cage has no faces.\n"},
      {"no normals, no uvs", CubeObj("vertices", false, false), "The custom cage has no normals",
       "Error: the custom cage has no normals.\n"},
      {"no uvs", CubeObj("vertices", true, false), "The custom cage has no UV's",
       "Error: the custom cage has no UV's.\n"},
      {"no faces", "v 0 0 0\nvt 0 0\nvn 0 0 1\n", "The custom cage has no faces",
       "Error: the custom cage has no faces.\n"},
  };
  for (const Case& c : cases) {
    scene.messages.clear();
    // One blank triangle stands for an earlier cage, to show that a refused file leaves the cage
    // as it was.
    bake.m_cage.cageTriangles.assign(1, BakeTriangle());
    options.customCagePath = WriteFile("refused.obj", c.text);
    EXPECT_EQ(bake.LoadCustomCage(options), 0) << c.name;
    EXPECT_EQ(scene.messages, std::vector<std::string>{c.message}) << c.name;
    const std::string log = scene.NewLogText();
    // Compares the end of the log with the expected lines. The min keeps the start position from
    // wrapping round when the log is shorter than they are.
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), c.line.size())), c.line) << c.name;
    EXPECT_EQ(bake.m_cage.cageTriangles.size(), 1u) << "the cage is kept: " << c.name;
  }
  // A missing file is silent here.
  scene.messages.clear();
  options.customCagePath = dir.Path("missing.obj");
  // The loader returns 0 for a missing file without a box, which leaves it to the caller to say
  // something.
  EXPECT_EQ(bake.LoadCustomCage(options), 0);
  EXPECT_TRUE(scene.messages.empty());
}

TEST_F(BakeCageTest, CustomCageTakesTheReferencesCentreAndScale) {
  scene.m_unitScale = 2.0;
  // A position in the file becomes (p - centre) * scale: (2, 2, 3) less (1, 2, 3) is (1, 0, 0),
  // doubled to (2, 0, 0). Normals are neither moved, scaled nor brought to unit length.
  scene.m_referenceCentre = QvVertex(1, 2, 3);
  options.customCagePath = WriteFile(
      "moved.obj",
      "v 2 2 3\nv 1 3 3\nv 1 2 4\nvt 0 0\nvt 1 0\nvt 0 1\nvn 1 1 1\nf 1/1/1 2/2/1 3/3/1\n");
  ASSERT_EQ(bake.LoadCustomCage(options), 1);
  const BakeTriangle& t = bake.m_cage.cageTriangles.at(0);
  ExpectNear(t.position[0], 2, 0, 0, "c + (1, 0, 0)");
  ExpectNear(t.position[1], 0, 2, 0, "c + (0, 1, 0)");
  ExpectNear(t.position[2], 0, 0, 2, "c + (0, 0, 1)");
  ExpectNear(t.normal[0], 1, 1, 1, "normals are kept as the file gives them");
}

TEST_F(BakeCageTest, AnUnreadableCustomCageFallsBackToTheScene) {
  SetMesh(scene, kCube, PlanarUvs(kCube), kCubeFaces);
  ASSERT_EQ(bake.GatherCage(options), 1);
  const std::vector<BakeTriangle> sceneCage = bake.m_cage.cageTriangles;

  QvTableExtWindow& window = MapsWindow();
  window.SetBool("usecustomcage", true);
  // The extra face names vertex 9 in a file that has 8, which makes the whole file unreadable.
  // GatherCage() takes the path from the cage state, so it is set there and not in `options`.
  bake.m_cage.customCagePath = WriteFile("past.obj", CubeObj("full") + "f 1/1/1 2/2/2 9/3/3\n");
  scene.NewLogText();
  scene.messages.clear();
  EXPECT_EQ(bake.GatherCage(), 1);
  EXPECT_EQ(bake.m_cage.cageValid, 1);
  // Two boxes, in order: the loader's refusal and then the gathering's word that the scene is used
  // instead.
  EXPECT_EQ(scene.messages, (std::vector<std::string>{
                                "Couldn't load the cage file",
                                "Couldn't load the custom cage file, using the scene as cage."}));
  const std::string log = scene.NewLogText();
  const std::string start = "Loading cage...\nCouldn't load the cage file\n";
  ASSERT_EQ(log.substr(0, start.size()), start);
  // The reason is the single line after the start. It must name the file; the rest of its wording
  // is left open.
  const size_t reasonEnd = log.find('\n', start.size());
  const std::string reason = log.substr(start.size(), reasonEnd - start.size());
  EXPECT_NE(reason.find("past.obj:"), std::string::npos) << reason;
  // rfind begins at the given position and searches backwards, so it returns that position only
  // when the text starts exactly there: nothing may stand between the reason and the fall-back.
  EXPECT_EQ(log.rfind("Couldn't load the custom cage file, using the scene as cage.\n"
                      "Gathering scene data...\n",
                      reasonEnd + 1),
            reasonEnd + 1);
  // Both the box and the stored flag are switched off, so the next gathering does not try the
  // broken file again.
  EXPECT_FALSE(window.GetBool("usecustomcage"));
  EXPECT_EQ(bake.m_cage.useCustomCage, 0);
  EXPECT_TRUE(SameTriangles(sceneCage, bake.m_cage.cageTriangles));

  // Without scene faces to fall back to, the progress window is not left
  // at "Loading cage...".
  SetMesh(scene, kCube, PlanarUvs(kCube), {});
  // The fall-back cleared the box, so it has to be ticked again to reach the loader; the path
  // still names the broken file.
  window.SetBool("usecustomcage", true);
  progress.calls.clear();
  EXPECT_EQ(bake.GatherCage(), 0);
  ASSERT_FALSE(progress.calls.empty());
  EXPECT_EQ(progress.calls.front(), std::make_pair(0, std::string("Loading cage...")));
  EXPECT_EQ(progress.calls.back(), std::make_pair(100, std::string()));
}

// The custom cage's box ticked with no file named says so (not that a file
// could not be loaded) and bakes through the scene.
TEST_F(BakeCageTest, ACustomCageWithNoFileNamedSaysSoAndTheSceneIsTheCage) {
  SetMesh(scene, kCube, PlanarUvs(kCube), kCubeFaces);
  ASSERT_EQ(bake.GatherCage(options), 1);
  const std::vector<BakeTriangle> sceneCage = bake.m_cage.cageTriangles;
  QvTableExtWindow& window = MapsWindow();
  // A path of nothing but spaces counts as no path.
  for (const char* path : {"", "  "}) {
    SCOPED_TRACE("\"" + std::string(path) + "\"");
    // Ticked anew in each pass, because the pass before it ends with the box switched off.
    window.SetBool("usecustomcage", true);
    bake.m_cage.customCagePath = path;
    scene.NewLogText();
    scene.messages.clear();
    EXPECT_EQ(bake.GatherCage(), 1);
    const std::string text =
        "No custom cage file is named: type its path into the field under \"Use a custom "
        "cage\" or choose it with \"...\". The scene is the cage.";
    EXPECT_EQ(scene.messages, std::vector<std::string>{text});
    const std::string log = scene.NewLogText();
    // The notice must be the first thing in the log: the loader is not tried, so there is no
    // "Loading cage..." line before it.
    EXPECT_EQ(log.rfind(text + "\nGathering scene data...\n", 0), 0u) << log;
    EXPECT_FALSE(window.GetBool("usecustomcage"));
    EXPECT_TRUE(SameTriangles(sceneCage, bake.m_cage.cageTriangles));
  }
}

// A custom cage file whose path, size and modification time are as they
// were when it was read is not read again: a bake gathers from what was
// read. Another time or size reads it again.
TEST_F(BakeCageTest, AnUnchangedCustomCageFileIsNotReadAgain) {
  namespace fs = std::filesystem;
  SetMesh(scene, kCube, PlanarUvs(kCube), kCubeFaces);
  options.useCustomCage = 1;
  const std::string text = CubeObj("full");
  options.customCagePath = WriteFile("cage.obj", text);
  ASSERT_EQ(bake.GatherCage(options), 1);
  ASSERT_EQ(bake.m_cage.cageTriangles.size(), 12u);
  const std::vector<BakeTriangle> first = bake.m_cage.cageTriangles;
  EXPECT_FLOAT_EQ(first[0].normal[0].z, -1.0f);
  // Kept so that the file can be rewritten and then given back the time it had when it was read.
  const fs::file_time_type readAt = fs::last_write_time(options.customCagePath);

  // The first side's normal turned, in a file of the same size and time.
  std::string turned = text;
  const size_t at = turned.find("vn 0 0 -1\n");
  ASSERT_NE(at, std::string::npos);
  // Both strings are 10 characters long: a space takes the place of the minus sign, so the normal
  // turns over without a change in the file's size.
  turned.replace(at, 10, "vn 0 0  1\n");
  ASSERT_EQ(turned.size(), text.size());
  WriteFile("cage.obj", turned);
  // Writing gives the file a new time, which is put back here. Path, size and time now match while
  // the content differs, so a cage equal to the first shows that the file was not read.
  fs::last_write_time(options.customCagePath, readAt);
  scene.NewLogText();
  ASSERT_EQ(bake.GatherCage(options), 1);
  EXPECT_TRUE(SameTriangles(first, bake.m_cage.cageTriangles));
  EXPECT_NE(
      scene.NewLogText().find("Loading cage...\nThe cage file is unchanged since it was read: " +
                              options.customCagePath + "\nLoaded 8 verts, 6 normals, "),
      std::string::npos);

  // A newer time: read again.
  fs::last_write_time(options.customCagePath, readAt + std::chrono::seconds(1));
  ASSERT_EQ(bake.GatherCage(options), 1);
  // The turned normal appears at last, which also shows that the rewritten file was there to be
  // read.
  EXPECT_FLOAT_EQ(bake.m_cage.cageTriangles[0].normal[0].z, 1.0f);
  EXPECT_EQ(scene.NewLogText().find("unchanged"), std::string::npos);
  // Another size at the same time: read again.
  WriteFile("cage.obj", text + "\n");
  // The time equals that of the last read, so the one extra byte is the only difference that can
  // trigger reading. The text is the original again, and the normal returns to -1.
  fs::last_write_time(options.customCagePath, readAt + std::chrono::seconds(1));
  ASSERT_EQ(bake.GatherCage(options), 1);
  EXPECT_FLOAT_EQ(bake.m_cage.cageTriangles[0].normal[0].z, -1.0f);
}

TEST_F(BakeCageTest, AZUpCustomCageLinesUpWithTheSceneCage) {
  // A reference read Z-up from a box file; the scene's cube sits in the
  // view's space, and the cage file holds the scene's cage written back in
  // the reference file's axes.
  const std::string reference =
      WriteFile("box.obj",
                "v -1 -2 0\nv 3 -2 0\nv 3 2 0\nv -1 2 0\nv -1 -2 5\nv 3 -2 5\nv 3 2 5\n"
                "v -1 2 5\nf 1 2 3\nf 1 3 4\nf 5 6 7\nf 5 7 8\n");
  // Set before loading, so that the reference is turned from Z-up as it is read and its centre and
  // scale fit the turned mesh.
  scene.m_yUp = 0;
  ASSERT_EQ(scene.LoadReferenceMesh(reference.c_str(), 0), 1);
  std::vector<P3> cube;
  // The three sides get different lengths (0.3, 0.4 and 0.2) and the cube sits off the origin, so
  // a swapped axis or a lost offset cannot go unnoticed.
  for (const P3& p : kCube) cube.push_back({0.3f * p[0] - 0.1f, 0.4f * p[1], 0.2f * p[2] + 0.05f});
  SetMesh(scene, cube, PlanarUvs(cube), kCubeFaces);
  ASSERT_EQ(bake.GatherCage(options), 1);
  const std::vector<BakeTriangle> sceneCage = bake.m_cage.cageTriangles;

  const double s = scene.m_unitScale;
  // The centre is in the view's axes, which is why it is added below before the turn back and not
  // after it.
  const QvVertex c = scene.m_referenceCentre;
  std::string text;
  auto number = [](double x) { return QvFixedText(x); };
  for (const BakeTriangle& t : sceneCage) {
    for (int k = 0; k < 3; ++k) {
      // Back from the view: divide by the scale, add the centre, turn
      // (x, y, z) -> (x, -z, y).
      const double x = t.position[k].x / s + c.x, y = t.position[k].y / s + c.y,
                   z = t.position[k].z / s + c.z;
      text += "v " + number(x) + " " + number(-z) + " " + number(y) + "\n";
      // A normal takes the same turn as a position but neither the scale nor the centre.
      text += "vn " + number(t.normal[k].x) + " " + number(-t.normal[k].z) + " " +
              number(t.normal[k].y) + "\n";
      text += "vt " + number(t.uv[k].u) + " " + number(t.uv[k].v) + "\n";
    }
  }
  for (size_t j = 0; j < sceneCage.size(); ++j) {
    // Each corner wrote its own v, vn and vt line, so one number serves for all three: triangle j
    // uses 3j + 1 to 3j + 3, as OBJ counts from 1.
    const std::string a = std::to_string(3 * j + 1), b = std::to_string(3 * j + 2),
                      d = std::to_string(3 * j + 3);
    text += "f " + a + "/" + a + "/" + a + " " + b + "/" + b + "/" + b + " " + d + "/" + d + "/" +
            d + "\n";
  }
  options.useCustomCage = 1;
  options.customCagePath = WriteFile("cage.obj", text);
  ASSERT_EQ(bake.GatherCage(options), 1);
  const std::vector<BakeTriangle>& custom = bake.m_cage.cageTriangles;
  // The file's faces are already triangles, so they come back one for one and in the same order,
  // and can be compared by number.
  ASSERT_EQ(custom.size(), sceneCage.size());
  for (size_t j = 0; j < custom.size(); ++j) {
    for (int k = 0; k < 3; ++k) {
      const std::string what = "triangle " + std::to_string(j) + " corner " + std::to_string(k);
      const BakeVec3& p = sceneCage[j].position[k];
      const BakeVec3& n = sceneCage[j].normal[k];
      ExpectNear(custom[j].position[k], p.x, p.y, p.z, what);
      ExpectNear(custom[j].normal[k], n.x, n.y, n.z, what);
    }
  }
}

}  // namespace
