#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "BakeRecordingReport.h"
#include "extensions/bake/BakeTangentSpace.h"

namespace {

// A cage in the plane z = 0 (normals +z) given as positions, texture
// coordinates and triangles naming both by index; cageUvPositions holds
// each texture coordinate's vertex position.
struct CageDesc {
  std::vector<BakeVec3> positions;
  std::vector<BakeUv> uvs;
  std::vector<int> uvVertex;  // the vertex of each texture coordinate
  struct Tri {
    std::array<int, 3> v, t;
  };
  std::vector<Tri> triangles;
};

struct Cage {
  std::vector<BakeTriangle> triangles;
  std::vector<BakeVec3> uvPositions;
};

Cage MakeCage(const CageDesc& desc) {
  Cage cage;
  for (const CageDesc::Tri& tri : desc.triangles) {
    BakeTriangle t;
    for (int k = 0; k < 3; ++k) {
      t.position[k] = desc.positions[tri.v[k]];
      t.normal[k] = BakeVec3{0, 0, 1};
      t.vertexIndex[k] = tri.v[k];
      t.uvIndex[k] = tri.t[k];
      if (tri.t[k] >= 0) t.uv[k] = desc.uvs[tri.t[k]];
    }
    cage.triangles.push_back(t);
  }
  for (int v : desc.uvVertex) cage.uvPositions.push_back(desc.positions[v]);
  return cage;
}

// A w x h grid of unit quads, split (0, 1, 2) + (2, 3, 0) with corners
// counter-clockwise seen from +z, one texture coordinate per vertex, u
// running along +x (or -x when mirrored) and v along +y.
CageDesc Grid(int w, int h, bool mirrored = false) {
  CageDesc desc;
  for (int j = 0; j <= h; ++j) {
    for (int i = 0; i <= w; ++i) {
      desc.positions.push_back(BakeVec3{float(i), float(j), 0});
      const float u = float(i) / w;
      desc.uvs.push_back(BakeUv{mirrored ? 1 - u : u, float(j) / h});
      desc.uvVertex.push_back(j * (w + 1) + i);
    }
  }
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const int a = j * (w + 1) + i, b = a + 1, c = b + w + 1, d = a + w + 1;
      desc.triangles.push_back({{a, b, c}, {a, b, c}});
      desc.triangles.push_back({{c, d, a}, {c, d, a}});
    }
  }
  return desc;
}

void ExpectVec(const BakeVec3& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-6f) << what;
  EXPECT_NEAR(v.y, y, 1e-6f) << what;
  EXPECT_NEAR(v.z, z, 1e-6f) << what;
}

// Every corner's frame, for each case of the table.
struct FrameCase {
  const char* name;
  bool mirrored;
  BakeTangentSettings settings;
  float tangent[3], bitangent[3], normal[3], handedness;
};

TEST(BakeTangentSpace, GridFramesFollowTheLayoutAndTheSettings) {
  const FrameCase cases[] = {
      {"u along +x", false, {}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1},
      {"mirrored, axis 1", true, {}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, -1},
      // Axis 2 stores the opposite sign and negates the tangent of the
      // unmirrored layout in the last pass.
      {"axis 2", false, {2, 0, 0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, -1},
      {"mirrored, axis 2", true, {2, 0, 0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1},
      {"axis 7 counts as 1", true, {7, 0, 0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, -1},
      {"flip tangent", false, {1, 1, 0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1},
      {"flip bitangent", false, {1, 0, 1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, 1},
      {"flip normal", false, {1, 0, 0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1},
      {"swap", false, {1, 0, 0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 1},
      // Flipped first, swapped afterwards: the bitangent slot ends negated.
      {"flip tangent and swap", false, {1, 1, 0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, 1},
  };
  for (const FrameCase& c : cases) {
    Cage cage = MakeCage(Grid(3, 2, c.mirrored));
    ComputeCageTangentSpace(cage.triangles, cage.uvPositions, c.settings, nullptr);
    for (const BakeTriangle& t : cage.triangles) {
      for (int k = 0; k < 3; ++k) {
        ExpectVec(t.tangent[k], c.tangent[0], c.tangent[1], c.tangent[2], c.name);
        ExpectVec(t.bitangent[k], c.bitangent[0], c.bitangent[1], c.bitangent[2], c.name);
        ExpectVec(t.normal[k], c.normal[0], c.normal[1], c.normal[2], c.name);
        EXPECT_EQ(t.handedness[k], c.handedness) << c.name;
      }
    }
  }
}

TEST(BakeTangentSpace, SeamGivesEachSideItsOwnFrame) {
  // Two quads side by side share the edge x = 1 in space but not in uv: the
  // left island runs u along +x and v along +y, the right one u along +y
  // and v along -x.
  CageDesc desc;
  desc.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
  desc.uvs = {{0, 0},    {0.5f, 0},    {0.5f, 0.5f}, {0, 0.5f},  // vertices 0, 1, 2, 3
              {0.5f, 1}, {0.5f, 0.5f}, {1, 0.5f},    {1, 1}};    // vertices 1, 4, 5, 2
  desc.uvVertex = {0, 1, 2, 3, 1, 4, 5, 2};
  desc.triangles = {{{0, 1, 2}, {0, 1, 2}},
                    {{2, 3, 0}, {2, 3, 0}},
                    {{1, 4, 5}, {4, 5, 6}},
                    {{5, 2, 1}, {6, 7, 4}}};
  Cage cage = MakeCage(desc);
  ComputeCageTangentSpace(cage.triangles, cage.uvPositions, BakeTangentSettings(), nullptr);
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 3; ++k) ExpectVec(cage.triangles[t].tangent[k], 1, 0, 0, "left");
  for (int t = 2; t < 4; ++t)
    for (int k = 0; k < 3; ++k) ExpectVec(cage.triangles[t].tangent[k], 0, 1, 0, "right");
  // Corner 1 of the first triangle and corner 2 of the last are the same
  // vertex on either side of the seam.
  EXPECT_EQ(cage.triangles[0].vertexIndex[1], cage.triangles[3].vertexIndex[2]);
  ExpectVec(cage.triangles[3].bitangent[2], -1, 0, 0, "right bitangent");
  ExpectVec(cage.triangles[0].bitangent[1], 0, 1, 0, "left bitangent");
}

TEST(BakeTangentSpace, EqualUvsAreReportedAndAddNothing) {
  CageDesc desc = Grid(1, 1);
  Cage plain = MakeCage(desc);
  // A third triangle on the same uv vertices with three equal coordinates.
  Cage withDegenerate = MakeCage(desc);
  BakeTriangle degenerate = withDegenerate.triangles[0];
  for (int k = 0; k < 3; ++k) degenerate.uv[k] = BakeUv{0.25f, 0.25f};
  withDegenerate.triangles.push_back(degenerate);

  BakeRecordingReport quiet(1), verbose(2);
  ComputeCageTangentSpace(plain.triangles, plain.uvPositions, BakeTangentSettings(), &quiet);
  ComputeCageTangentSpace(withDegenerate.triangles, withDegenerate.uvPositions,
                          BakeTangentSettings(), &quiet);
  EXPECT_EQ(quiet.log, "");
  for (size_t t = 0; t < plain.triangles.size(); ++t) {
    for (int k = 0; k < 3; ++k) {
      const BakeVec3& a = plain.triangles[t].tangent[k];
      const BakeVec3& b = withDegenerate.triangles[t].tangent[k];
      EXPECT_EQ(a.x, b.x);
      EXPECT_EQ(a.y, b.y);
      EXPECT_EQ(a.z, b.z);
    }
  }
  ComputeCageTangentSpace(withDegenerate.triangles, withDegenerate.uvPositions,
                          BakeTangentSettings(), &verbose);
  EXPECT_EQ(verbose.log,
            "Found invalid value\n"
            "Zero value\n"
            "Resulted from equal values substraction\n"
            "Resulted from 0.0 values substraction\n"
            "0.000000 0.000000 0.000000 0.000000\n");
}

TEST(BakeTangentSpace, NearlyDegenerateUvsReportTheirEdges) {
  // s1 t2 = 2e-8 and s2 t1 = 0: below 1e-7 but not zero; the products differ.
  CageDesc desc = Grid(1, 1);
  Cage cage = MakeCage(desc);
  cage.triangles.resize(1);
  cage.triangles[0].uv[0] = BakeUv{0, 0};
  cage.triangles[0].uv[1] = BakeUv{0.0002f, 0};
  cage.triangles[0].uv[2] = BakeUv{0, 0.0001f};
  BakeRecordingReport report(2);
  ComputeCageTangentSpace(cage.triangles, cage.uvPositions, BakeTangentSettings(), &report);
  EXPECT_EQ(report.log, "Found invalid value\n0.000200 0.000100 0.000000 0.000000\n");
  ExpectVec(cage.triangles[0].tangent[0], 1, 0, 0, "still counted");
}

TEST(BakeTangentSpace, CornerWithoutUvLeavesItsTriangleOut) {
  Cage cage = MakeCage(Grid(1, 1));
  cage.triangles[1].uvIndex[2] = -1;
  const BakeTriangle before = cage.triangles[1];
  ComputeCageTangentSpace(cage.triangles, cage.uvPositions, BakeTangentSettings(), nullptr);
  for (int k = 0; k < 3; ++k) {
    ExpectVec(cage.triangles[0].tangent[k], 1, 0, 0, "kept triangle");
    ExpectVec(cage.triangles[1].tangent[k], before.tangent[k].x, before.tangent[k].y,
              before.tangent[k].z, "left out");
  }
}

}  // namespace
