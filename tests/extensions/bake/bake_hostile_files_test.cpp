// Malformed files the bake reads as a user may hand them over: custom cages,
// custom references and occlusion dummies that are empty, cut short, full of
// junk, carry NaN, infinite or enormous numbers or indices past their lists.
// Each is loaded as the windows load it and, when the load takes it, baked
// into every map the headless bake writes: the bake refuses the file or
// writes maps of the asked size, and never reads outside its lists (the
// sanitizer build runs these too).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BakeReferenceFixture.h"
#include "extensions/bake/BakeOctree.h"

namespace {

// A closed octahedron of radius 1 as the view's reference.
std::string OctahedronObj() {
  // Points 0 to 5 are +x, -x, +y, -y, +z and -z, and the triples count them from zero. Two faces
  // share each edge and run along it in opposite directions, which closes the surface.
  return ObjText({1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1},
                 {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5});
}

// A cube of side 2 around the origin with uvs and normals on every corner,
// the positions, uvs and normals lines given, then its faces.
std::string CubeCage(const std::string& positions, const std::string& uvs,
                     const std::string& normals, const std::string& extraFaces = "") {
  // The extra faces come after the complete lists, so a relative index in them counts back from
  // the end of all eight positions: -8 is the first position and -9 lies before it.
  std::string text = positions + uvs + normals;
  // One-based corners of each side. The order of the sides must match kCubeNormals, because side s
  // takes normal s + 1: the first row is the side at z = -1 and the first normal is 0 0 -1.
  const int sides[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                           {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
  for (int s = 0; s < 6; ++s) {
    text += "f";
    // Corner k of each side takes uv k + 1, so all six sides lie on the same uv square. The first
    // line comes out as "f 1/1/1 4/2/1 3/3/1 2/4/1".
    for (int k = 0; k < 4; ++k)
      text += " " + std::to_string(sides[s][k]) + "/" + std::to_string(k + 1) + "/" +
              std::to_string(s + 1);
    text += "\n";
  }
  return text + extraFaces;
}

// Positions 1 to 4 go around the side at z = -1 and 5 to 8 around z = 1 in the same order, so
// position n + 4 stands over position n.
const char kCubePositions[] =
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n";
const char kCubeUvs[] = "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
const char kCubeNormals[] = "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 1 0 0\nvn 0 1 0\nvn -1 0 0\n";

// The seed is fixed, so each run gets the same bytes and a failure can be repeated. The bytes may
// include NUL and line ends, which std::string holds like others.
std::string Junk(size_t bytes) {
  std::string text;
  unsigned state = 12345;
  for (size_t i = 0; i < bytes; ++i) {
    // Unsigned arithmetic wraps by definition. The byte is taken from bits 16 to 23 because the
    // low bits of such a generator repeat after a short period.
    state = state * 1103515245u + 12345u;
    text += static_cast<char>(state >> 16);
  }
  return text;
}

// Opening at the end makes the read position the size. A file that cannot be opened counts as 0
// bytes, so the size checks fail for a map that was not written.
size_t FileSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return in ? static_cast<size_t>(in.tellg()) : 0;
}

class BakeHostileFilesTest : public BakeReferenceTest {
 protected:
  // EXPECT and not ASSERT: a fatal assertion returns from its function, which gtest does not allow
  // in a constructor.
  BakeHostileFilesTest() {
    EXPECT_EQ(scene.LoadReferenceMesh(Write("reference.obj", OctahedronObj()).c_str(), 1), 1);
    BakeMapOptions& o = bake.m_maps.options;
    // An odd, oblong size: rows and columns of their own.
    o.width = 13;
    o.height = 7;
    o.searchDistance = 0.5f;
    o.multithreading = 0;
    o.tangentSpace = 1;
    o.edgeExtent = 2;
    o.softOcclusionSamples = 4;
    o.softOcclusionSpread = 180;
    o.softOcclusionDistance = 2.0f;
    const int maps[] = {kBakeNormalMap, kBakeDisplacementMap, kBakeSoftOcclusionMap,
                        kBakeCavityMap};
    for (int m : maps) {
      o.generate[m] = 1;
      o.outputPath[m] = dir.Path("map" + std::to_string(m) + ".tga");
    }
    // Has to follow the loop, which gave this map a .tga name like the others. It is the one map
    // here written as floats.
    o.softOcclusionType = kBakeOutputTiff;
    o.outputPath[kBakeSoftOcclusionMap] = dir.Path("sao.tif");
    bake.m_cage.cageDistance = 0.05f;
    bake.m_settings.intersectRule = RULE_BOTH_SIDES;
  }

  // Bakes what the bake holds: it runs and writes every map, the 8-bit ones
  // as 13 x 7 24-bit TGA files, the ray-cast occlusion as a float TIFF.
  void BakeAndCheck() {
    // Drops the text logged by loading and by earlier cases, so the line looked for below must
    // come from this bake.
    scene.NewLogText();
    bake.GenerateMaps();
    EXPECT_NE(scene.NewLogText().find("Rays fired: "), std::string::npos);
    const int tgaMaps[] = {kBakeNormalMap, kBakeDisplacementMap, kBakeCavityMap};
    for (int m : tgaMaps) {
      const std::string& path = bake.m_maps.options.outputPath[m];
      // An 18-byte header and 13 * 7 * 3 = 273 bytes of pixels make 291, with no padding of the
      // odd rows and nothing after the pixels.
      EXPECT_EQ(FileSize(path), 18u + 13u * 7u * 3u) << path;
      // Removed so that the next case cannot pass on a map left by this one.
      std::remove(path.c_str());
    }
    // Three 4-byte floats per texel give 1092 bytes. The TIFF header and tags come on top, hence
    // greater and not equal.
    EXPECT_GT(FileSize(dir.Path("sao.tif")), 13u * 7u * 12u);
    std::remove(dir.Path("sao.tif").c_str());
  }

  // A file the bake refused: the user was told in a message box.
  void ExpectToldOfRefusal() {
    // Clearing the messages makes the next refused case raise one of its own.
    EXPECT_FALSE(scene.messages.empty());
    scene.messages.clear();
  }

  BakeCageOptions cageOptions;
};

// Without wellFormed either outcome passes, a refusal with a message or a complete bake. With it a
// refusal is a failure.
struct HostileCase {
  const char* name;
  std::string text;
  bool wellFormed = false;  // a legal file, however odd: it must be baked
};

// One bake object goes through the whole table, so each case also meets whatever state the case
// before it left behind.
TEST_F(BakeHostileFilesTest, MalformedCustomCagesAreRefusedOrBaked) {
  const std::string p = kCubePositions, t = kCubeUvs, n = kCubeNormals;
  // 3e38 still fits a float, but the distance between two such corners does not, while 1e39 is
  // itself past the float range. The NUL text is given a length because a plain C string would end
  // at the NUL. Cutting seven bytes takes " 8/4/6" and the line end, which leaves three corners on
  // the last face. The cube has 8 positions, 4 uvs and 6 normals, so 9, 5 and 7 are each one past
  // the end, and -9, -5 and -7 one before the start.
  const HostileCase cases[] = {
      {"empty", ""},
      {"binary junk", Junk(4096)},
      {"a NUL in a line", std::string("v 0 0 0\0 1\nvt 0 0\nvn 0 0 1\nf 1/1/1 1/1/1 1/1/1\n", 44)},
      {"cut short in a face", CubeCage(p, t, n).substr(0, CubeCage(p, t, n).size() - 7)},
      {"NaN positions", CubeCage("v nan 0 0\nv 1 nan 0\nv 1 1 nan\nv -1 1 -1\nv -1 -1 1\n"
                                 "v 1 -1 1\nv 1 1 1\nv -1 1 1\n",
                                 t, n)},
      {"infinite positions", CubeCage("v inf -inf 0\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                                      "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv 1e39 1 1\n",
                                      t, n)},
      {"enormous positions", CubeCage("v -3e38 -3e38 -3e38\nv 3e38 -3e38 -3e38\nv 3e38 3e38 -3e38\n"
                                      "v -3e38 3e38 -3e38\nv -3e38 -3e38 3e38\nv 3e38 -3e38 3e38\n"
                                      "v 3e38 3e38 3e38\nv -3e38 3e38 3e38\n",
                                      t, n)},
      {"NaN uvs", CubeCage(p, "vt nan 0\nvt 1 nan\nvt nan nan\nvt 0 1\n", n)},
      {"infinite uvs", CubeCage(p, "vt inf 0\nvt -inf 0\nvt 1 inf\nvt 0 -inf\n", n)},
      {"enormous uvs",
       CubeCage(p, "vt -1e30 -1e30\nvt 1e30 -1e30\nvt 1e30 1e30\nvt -1e30 1e30\n", n), true},
      {"uvs far apart", CubeCage(p, "vt -20000 -30000\nvt 40000 0\nvt 1 30000\nvt 0 1\n", n), true},
      {"NaN and zero normals", CubeCage(p, t,
                                        "vn nan 0 0\nvn 0 0 0\nvn inf 0 0\nvn 0 -inf 0\n"
                                        "vn 0 0 0\nvn nan nan nan\n")},
      {"one-number uvs and two-number normals", CubeCage(p, "vt 0\nvt 1\nvt 1\nvt 0\n",
                                                         "vn 0 0\nvn 0 0\nvn 0 0\nvn 1 0\nvn 0 1\n"
                                                         "vn -1 0\n")},
      {"every corner one point",
       CubeCage("v 0 0 0\nv 0 0 0\nv 0 0 0\nv 0 0 0\nv 0 0 0\n"
                "v 0 0 0\nv 0 0 0\nv 0 0 0\n",
                t, n),
       true},
      {"all uvs one point", CubeCage(p, "vt 0.5 0.5\nvt 0.5 0.5\nvt 0.5 0.5\nvt 0.5 0.5\n", n),
       true},
      {"indices past the lists", CubeCage(p, t, n,
                                          "f 9/1/1 1/5/1 1/1/7\nf 2147483647/1/1 1/1/1 2/2/2\n"
                                          "f -2147483648/1/1 1/1/1 2/2/2\n")},
      {"relative indices past the start", CubeCage(p, t, n, "f -9/-1/-1 -1/-5/-1 -1/-1/-7\n")},
      {"indices too long to read", CubeCage(p, t, n, "f 99999999999999999999/1/1 1/1/1 2/2/2\n")},
      {"a face of forty corners", CubeCage(p, t, n,
                                           [] {
                                             std::string f = "f";
                                             // The corners run 1 to 8 five times over, so the face
                                             // visits each position repeatedly.
                                             for (int k = 0; k < 40; ++k)
                                               f += " " + std::to_string(k % 8 + 1) + "/1/1";
                                             return f + "\n";
                                           }())},
      {"faces of one and two corners", CubeCage(p, t, n, "f 1/1/1\nf 1/1/1 2/2/2\nf\n")},
      {"huge counts of nothing", "v\nvt\nvn\nf\n" + std::string(2000, '\n') + "f / / /\n"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    cageOptions.customCagePath = Write("cage.obj", c.text);
    // A refusal ends the case here, after checking that the file was not a legal one and that the
    // user was told.
    if (bake.LoadCustomCage(cageOptions) != 1) {
      EXPECT_FALSE(c.wellFormed);
      ExpectToldOfRefusal();
      continue;
    }
    ASSERT_FALSE(bake.m_cage.cageTriangles.empty());
    ASSERT_TRUE(bake.PrepareReference());
    bake.m_cage.cageValid = 1;
    BakeAndCheck();
    for (const BakeTriangle& tri : bake.m_cage.cageTriangles)
      for (int k = 0; k < 3; ++k) {
        // The sign is checked before the cast, since a negative index would turn into a huge
        // size_t.
        ASSERT_GE(tri.vertexIndex[k], 0);
        ASSERT_LT(static_cast<size_t>(tri.vertexIndex[k]), bake.m_subdivision.subdVertices.size());
      }
  }
}

// The cage is loaded once and stays while the reference changes from case to case.
TEST_F(BakeHostileFilesTest, MalformedCustomReferencesAreRefusedOrBaked) {
  // A good cage around the reference.
  cageOptions.customCagePath = Write("cube.obj", CubeCage(kCubePositions, kCubeUvs, kCubeNormals));
  ASSERT_EQ(bake.LoadCustomCage(cageOptions), 1);
  bake.m_cage.cageValid = 1;
  // The same junk goes in under both extensions. The header with huge counts promises 4000000000
  // vertices, more than a signed 32-bit number holds, and only 64 bytes follow it. The last PLY
  // file has three vertices and points past both ends of them, with 7 and with -1.
  const HostileCase cases[] = {
      {"empty.obj", ""},
      {"junk.obj", Junk(4096)},
      {"junk.ply", Junk(4096)},
      {"nan.obj", "v nan 0 0\nv 1 nan 0\nv 0 1 nan\nv 0 0 0\nf 1 2 3\nf 2 3 4\nf 1 3 4\n"},
      {"inf.obj", "v inf 0 0\nv 1 -inf 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 2 3 4\nf 1 3 4\n"},
      {"enormous.obj", "v -3e38 0 0\nv 3e38 0 0\nv 0 3e38 0\nv 0 0 1\nf 1 2 3\nf 2 3 4\n"},
      {"one point.obj", "v 0 0 0\nv 0 0 0\nv 0 0 0\nf 1 2 3\nf 1 2 3\n", true},
      {"nan normals.obj",
       "v 1 0 0\nv 0 1 0\nv 0 0 1\nvn nan 0 0\nvn 0 0 0\nvn inf 0 0\n"
       "f 1//1 2//2 3//3\n"},
      {"indices past the lists.obj",
       "v 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 9\nf 1 2 3/7/9\n"
       "f 2147483647 1 2\nf -5 1 2\n"},
      {"cut short.obj", "v 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2"},
      {"nan.ply",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
       "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
       "end_header\nnan 0 0\n0 inf 0\n0 0 1\n3 0 1 2\n"},
      {"huge counts.ply",
       "ply\nformat binary_little_endian 1.0\nelement vertex 4000000000\n"
       "property float x\nproperty float y\nproperty float z\n"
       "element face 4000000000\nproperty list uchar int vertex_indices\n"
       "end_header\n" +
           Junk(64)},
      {"past the vertices.ply",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
       "property float y\nproperty float z\nelement face 2\n"
       "property list uchar int vertex_indices\nend_header\n"
       "1 0 0\n0 1 0\n0 0 1\n3 0 1 7\n3 -1 1 2\n"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseCustomReference(Write(c.name, c.text));
    if (!bake.PrepareReference()) {
      EXPECT_FALSE(c.wellFormed);
      // The octree of an earlier case must not outlive a refusal, or a bake would go on with the
      // wrong reference.
      EXPECT_FALSE(bake.m_reference.referenceOctree);
      ExpectToldOfRefusal();
      continue;
    }
    ASSERT_TRUE(bake.m_reference.referenceOctree);
    BakeAndCheck();
  }
}

// Cage and reference are good and prepared once. There is no refusal branch: whatever the dummy
// holds, the bake has to finish and write its maps.
TEST_F(BakeHostileFilesTest, MalformedOcclusionDummiesAreLeftOutOrShadow) {
  cageOptions.customCagePath = Write("cube.obj", CubeCage(kCubePositions, kCubeUvs, kCubeNormals));
  ASSERT_EQ(bake.LoadCustomCage(cageOptions), 1);
  bake.m_cage.cageValid = 1;
  ASSERT_TRUE(bake.PrepareReference());
  const HostileCase cases[] = {
      {"empty.obj", ""},
      {"junk.obj", Junk(4096)},
      {"nan.obj", "v nan 0 0\nv 1 nan 0\nv 0 1 nan\nf 1 2 3\n"},
      {"enormous.obj", "v -3e38 0 0\nv 3e38 0 0\nv 0 3e38 0\nf 1 2 3\n"},
      {"indices past the lists.obj", "v 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 9\nf -7 1 2\n"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied first, so that the bake sees this case's dummy alone and not those of earlier cases.
    Maps().ClearItems("dummylist");
    Maps().AppendItem("dummylist", Write(c.name, c.text));
    bake.LoadOcclusionDummies();
    // A dummy that cannot be read is left out: the bake runs without it.
    BakeAndCheck();
  }
}

}  // namespace
