// Pins what a few Draw evaluations build, record by record: the vertices in
// order, the edges in order, the faces with their corners in order, the log
// lines, the notifications and the undo steps. Changes to how the evaluation
// reaches its result must leave all of it as it is.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/draw_fixture.h"

namespace {

using Corners = std::vector<std::array<float, 3>>;

// FNV-1a over integers.
struct Hash {
  // The start value and the multiplier below are part of every expected hash, so changing either
  // invalidates all the stored results.
  uint64_t h = 1469598103934665603ull;
  void Add(int64_t value) {
    // Takes all eight bytes, lowest first, by shifting, so the hash does not depend on the
    // machine's byte order, and an int and an int64_t of equal value hash alike.
    for (int k = 0; k < 8; ++k) {
      h ^= static_cast<uint64_t>(value >> (8 * k)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
  void Add(const std::string& text) {
    // Going through unsigned char keeps characters above 127 from turning negative. No length is
    // added, so consecutive texts count as one run of characters.
    for (unsigned char c : text) Add(c);
  }
};

// The records as numbers: exact for everything discrete; positions and
// normals as two sums (one weighted by the vertex number, so that the order
// counts), compared within a tolerance, as builds may round the last bit
// differently.
struct Result {
  int vertices, edges, faces;
  // The log hash covers the log lines and the undo steps together, so a mismatch there can come
  // from either.
  uint64_t topology, log, notifications;
  double positions, orderedPositions;
};

Result Capture(DrawFixture& f) {
  const QvTestScene& s = f.fx.scene;
  Result r{s.m_numVertices, s.m_numEdges, s.m_numFaces, 0, 0, 0, 0.0, 0.0};
  Hash topology;
  for (int i = 0; i < s.m_numVertices; ++i) {
    const QvVertex& q = s.m_vertices[i];
    topology.Add(q.group);
    topology.Add(q.visible);
    topology.Add(q.selected);
    // Unequal weights make a swap of two components show. In the loft case, four rows of five
    // vertices at y = -0.5, -0.1, 0.3 and 0.6 with normals (0, 0, 1) give 20 * 11 + 5 * 2 * 0.3 =
    // 223; their x values cancel out.
    const double sum = q.x + 2.0 * q.y + 3.0 * q.z + 5.0 * q.nx + 7.0 * q.ny + 11.0 * q.nz;
    r.positions += sum;
    // The weights run from 1 to 97 and start again. Sums of 10 and 11 in vertices 0 and 1 give 32,
    // and swapped 31.
    r.orderedPositions += sum * static_cast<double>(i % 97 + 1);
  }
  for (int e = 0; e < s.m_numEdges; ++e) {
    topology.Add(s.m_edges[e].v1);
    topology.Add(s.m_edges[e].v2);
    topology.Add(s.m_edges[e].group);
    topology.Add(s.m_edges[e].visible);
  }
  for (int g = 0; g < s.m_numFaces; ++g) {
    const QvFace& face = s.m_faces[g];
    // The corner count goes in first, so the same indices split into different faces hash
    // differently.
    topology.Add(face.numVerts);
    for (int k = 0; k < face.numVerts; ++k) {
      topology.Add(face.v[k]);
      topology.Add(face.e[k]);
    }
    topology.Add(face.visible);
  }
  r.topology = topology.h;
  Hash log;
  // The scene's log as the tool's facade writes into it; the reference's
  // octree build, which the tool starts, logs how long it took.
  std::string text;
  for (const std::string& line : f.fx.log)
    if (line.find(" seconds") == std::string::npos) text += line;
  log.Add(text);
  for (const std::string& step : s.recorder.steps) log.Add(step);
  r.log = log.h;
  Hash codes;
  for (int code : s.recorder.codes) codes.Add(code);
  r.notifications = codes.h;
  return r;
}

Corners Horizontal(float y) { return {{-0.75f, y, 0.0f}, {0.75f, y, 0.0f}}; }
Corners Vertical(float x, float y0 = -0.75f, float y1 = 0.75f) {
  return {{x, y0, 0.0f}, {x, y1, 0.0f}};
}

void Symmetric(QvTestScene& s) {
  s.AddDefaultSymPlanes();
  s.ActivateSymPlane(s.FindSymPlane("YZ"));
  s.m_symmetryOn = 1;
}

// An open tube of radius 0.3 about the x axis as the reference.
void Tube(DrawFixture& f) {
  QvTestScene& s = f.fx.scene;
  // The old reference is released before its pointer is overwritten, and the half width is set
  // before the octree is asked for.
  s.ReleaseReference();
  s.m_reference = MakeCylinder(0.3f, 1.0f, 64, 20);
  s.m_referenceLoaded = 1;
  s.m_octreeHalfWidth = 2.0f;
  s.EnsureReferenceOctree();
  f.SetInt("numpoints", 4);
  f.SetInt("sweepsteps", 8);
  f.SetInt("treshold", 500);
}

struct Case {
  const char* name;
  std::function<void(DrawFixture&)> strokes;
  Result expected;
};

TEST(DrawResultTest, EvaluationsBuildTheSameRecords) {
  const std::vector<Case> cases = {
      {"loft",
       [](DrawFixture& f) {
         // Each of the four lines yields five vertices: 20 vertices, 4 * 4 + 3 * 5 = 31 edges and
         // 3 * 4 = 12 faces.
         for (float y : {-0.5f, -0.1f, 0.3f, 0.6f}) f.AddStroke(Draw::kLine, Horizontal(y), 15);
         f.AddStroke(Draw::kLoft, Vertical(0.0f), 15);
       },
       {20, 31, 12, 0x7a845d4b48cce945ull, 0x922c3a90d1752a70ull, 0x15802bbb0abe5471ull, 223.000000,
        2449.000006}},
      {"crossing",
       [](DrawFixture& f) {
         // Vertices arise only at the 3 * 3 crossings; the free ends of the strokes add none.
         for (float y : {-0.4f, 0.0f, 0.4f}) f.AddStroke(Draw::kLine, Horizontal(y), 15);
         for (float x : {-0.3f, 0.1f, 0.5f}) f.AddStroke(Draw::kLine, Vertical(x), 15);
       },
       {9, 12, 4, 0x6fbd4dcbd3e6b50full, 0xd1b2982cdc82bbffull, 0x7366ab12d7bd103full, 99.900000,
        516.300000}},
      {"direct lines",
       [](DrawFixture& f) {
         // Nothing crosses here, so each line becomes 7 vertices and 6 edges, without faces.
         f.SetInt("numpoints", 7);
         f.AddStroke(Draw::kLine, Horizontal(-0.5f), 15);
         f.AddStroke(Draw::kLine, {{-0.6f, 0.2f, 0.0f}, {0.1f, 0.6f, 0.0f}, {0.6f, 0.1f, 0.0f}},
                     10);
       },
       {14, 12, 0, 0x71c17f6310dfe80full, 0xe1c7e3966ecf1bd1ull, 0xd49bd8b0ea886ddaull, 151.950631,
        1193.293272}},
      {"all stages",
       [](DrawFixture& f) {
         // The first three lines and the loft give 15 vertices, 22 edges and 8 faces. The vertical
         // stroke at x = 0.2 crosses the last two lines and adds 2 vertices and 1 edge.
         for (float y : {-0.6f, -0.3f, 0.0f}) f.AddStroke(Draw::kLine, Horizontal(y), 15);
         f.AddStroke(Draw::kLoft, Vertical(-0.5f, -0.7f, 0.05f), 15);
         f.AddStroke(Draw::kLine, Horizontal(0.4f), 15);
         f.AddStroke(Draw::kLine, Vertical(0.2f, 0.2f, 0.7f), 15);
         f.AddStroke(Draw::kLine, Horizontal(0.65f), 15);
       },
       {17, 23, 8, 0xa7d0f758b55a36c7ull, 0xc824a2c558bf2530ull, 0x003876d3b8689d35ull, 180.500000,
        1693.749998}},
      {"loft and lines with symmetry",
       [](DrawFixture& f) {
         Symmetric(f.fx.scene);
         f.SetInt("numpoints", 4);
         for (float y : {-0.5f, 0.0f, 0.5f})
           f.AddStroke(Draw::kLine, {{0.1f, y, 0.0f}, {0.7f, y, 0.0f}}, 15);
         f.AddStroke(Draw::kLoft, Vertical(0.4f), 15);
         // The loft at x = 0.4 reaches up to y = 0.75 and so takes in this line as a fourth row:
         // 16 vertices, 24 edges and 9 faces, doubled by symmetry.
         f.AddStroke(Draw::kLine, {{0.2f, 0.65f, 0.0f}, {0.6f, 0.7f, 0.0f}}, 10);
       },
       {32, 48, 18, 0xe34a91d55c7fb3c3ull, 0x591f4dbb99139dcfull, 0x2c4cd82a4ddcce1aull, 362.800000,
        6012.933329}},
      {"sweep",
       [](DrawFixture& f) {
         Tube(f);
         // Four rings of eight vertices: 32 vertices, 4 * 8 + 3 * 8 = 56 edges and 3 * 8 = 24
         // faces.
         f.AddStroke(Draw::kSweep, {{0.2f, 0.0f, 0.3f}, {0.8f, 0.0f, 0.3f}}, 12);
       },
       {32, 56, 24, 0xc4b6d166655d1fc3ull, 0xd09f1931ac479059ull, 0x6e4d7e4d7e78a29aull, 10.271743,
        315.632829}},
      {"sweeps with symmetry",
       [](DrawFixture& f) {
         Tube(f);
         Symmetric(f.fx.scene);
         f.AddStroke(Draw::kSweep, {{0.2f, 0.0f, 0.3f}, {0.8f, 0.0f, 0.3f}}, 12);
         // This sweep runs on the opposite side of the tube. Two sweeps, each mirrored, give four
         // times the counts of the single sweep above.
         f.AddStroke(Draw::kSweep, {{0.3f, 0.0f, -0.3f}, {0.7f, 0.0f, -0.3f}}, 12);
       },
       {128, 224, 96, 0xbf3dac56b6f041c3ull, 0x8ca1ed4105fb71e7ull, 0x1bcc7fdbcc735bdaull,
        170.307098, 10395.424781}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawFixture f;
    c.strokes(f);
    f.tool->OnOptionChanged("evaluate");
    const Result r = Capture(f);
    char actual[200];
    // Written in the form of an expected entry, so a failure shows values that can be compared or
    // copied directly.
    std::snprintf(
        actual, sizeof actual, "{%d, %d, %d, 0x%016llxull, 0x%016llxull, 0x%016llxull, %.6f, %.6f}",
        r.vertices, r.edges, r.faces, static_cast<unsigned long long>(r.topology),
        static_cast<unsigned long long>(r.log), static_cast<unsigned long long>(r.notifications),
        r.positions, r.orderedPositions);
    SCOPED_TRACE(actual);
    const Result& e = c.expected;
    EXPECT_EQ(r.vertices, e.vertices);
    EXPECT_EQ(r.edges, e.edges);
    EXPECT_EQ(r.faces, e.faces);
    EXPECT_EQ(r.topology, e.topology);
    EXPECT_EQ(r.log, e.log);
    EXPECT_EQ(r.notifications, e.notifications);
    EXPECT_NEAR(r.positions, e.positions, 1e-3);
    // Weights of up to 97 enlarge the rounding differences, hence a wider tolerance than for the
    // plain sum.
    EXPECT_NEAR(r.orderedPositions, e.orderedPositions, 1e-2);
  }
}

}  // namespace
