// OBJ export and import: golden files, a check with a plain independent
// reader that other programs would see the same mesh, the sample files, and
// refusal of faces that cannot be scene faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "fixtures/QvSceneFileFixtures.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvObjReader.h"
#include "scene/QvSceneFileDialogs.h"

namespace {

// What any OBJ reader sees: vertex and face counts, the faces of each group
// and whether every index is in range.
struct PlainObj {
  // Counts grow as lines are read, so during parsing they say how many elements the file has
  // defined so far. ReadPlainObj relies on that for its range check.
  int vertices = 0, texCoords = 0, faces = 0;
  // One entry per "g" line in file order, repeats included. The map below sorts its keys by name,
  // so it cannot tell in which order the sections were written.
  std::vector<std::string> groupOrder;
  std::map<std::string, int> facesInGroup;
  // Starts true and stays false after the first bad index, so one check at the end covers every
  // corner in the file.
  bool indicesValid = true;
  // Vertex indices per face, turned from the 1-based numbers of the file to 0-based ones so that
  // they compare directly with scene indices.
  std::vector<std::vector<int>> faceVertices;
};

// Reads the text in one pass and shares no code with QvObjReader, so an error made alike in the
// exporter and the importer still shows here. Lines with other tags, blank ones and comments among
// them, match no branch and are skipped.
PlainObj ReadPlainObj(const std::string& text) {
  PlainObj obj;
  std::istringstream in(text);
  // Faces before the first "g" line are counted under "default", which appears in facesInGroup but
  // not in groupOrder.
  std::string line, group = "default";
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string tag;
    words >> tag;
    if (tag == "v") {
      ++obj.vertices;
    } else if (tag == "vt") {
      ++obj.texCoords;
    } else if (tag == "g") {
      // Takes the first word after the tag, so a name with spaces is cut: "g QV3D_a_f 1 2 3_"
      // becomes "QV3D_a_f".
      words >> group;
      obj.groupOrder.push_back(group);
      // Indexing the map creates a zero entry, so a group that is named but holds no faces can
      // still be looked up with at().
      obj.facesInGroup[group];
    } else if (tag == "f") {
      ++obj.faces;
      ++obj.facesInGroup[group];
      std::vector<int> corners;
      std::string corner;
      while (words >> corner) {
        // stoi stops at the first character that is not a digit, so "5/7/2" gives vertex 5 here
        // without being split first.
        const int v = std::stoi(corner);
        // Compares with the vertices seen so far. A face that refers to a vertex defined further
        // down, or uses a relative index such as -1, therefore counts as invalid.
        obj.indicesValid = obj.indicesValid && v >= 1 && v <= obj.vertices;
        const size_t slash = corner.find('/');
        if (slash != std::string::npos) {
          // For "5/7/2" the substring is "7/2", which reads as 7. A number has to follow the
          // slash: for "5//2" stoi would throw.
          const int t = std::stoi(corner.substr(slash + 1));
          obj.indicesValid = obj.indicesValid && t >= 1 && t <= obj.texCoords;
        }
        corners.push_back(v - 1);
      }
      obj.faceVertices.push_back(corners);
    }
  }
  return obj;
}

class ObjFiles : public ::testing::Test {
 protected:
  // The reference file has to exist first because BuildSmallScene is given its path, and the
  // scene's two file paths are set before that call so that they already point into the temporary
  // directory when it runs.
  void SetUp() override {
    reference = WriteBoxReference(dir.Path("ref.obj"));
    scene.m_historyPath = dir.Path("qv_history.cfg");
    scene.m_countersPath = dir.Path("qv_dynamic.cfg");
    BuildSmallScene(scene, reference);
  }
  // Gives a second scene the fixture's reference mesh and its own history and counter paths, so
  // that it shares no files with the fixture's scene. A failing ASSERT here leaves this helper
  // only; the calling test carries on.
  void Prepare(QvFileTestScene& other) {
    other.m_historyPath = dir.Path("h2.cfg");
    other.m_countersPath = dir.Path("d2.cfg");
    other.AddDefaultSymPlanes();
    ASSERT_EQ(other.LoadReferenceMesh(reference.c_str(), 1), 1);
  }
  // Declared before the scene because members are destroyed in reverse order: the scene goes
  // first, while its directory still exists.
  QvTempDir dir;
  std::string reference;
  QvFileTestScene scene;
};

}  // namespace

// Both exports come from the same unchanged scene, so the two golden files differ only by what
// m_exportGroups adds.
TEST_F(ObjFiles, WholeAndGroupedExportsMatchGolden) {
  const std::string whole = dir.Path("whole.obj");
  ASSERT_EQ(scene.ExportOBJ(whole.c_str()), 1);
  ExpectMatchesGolden(ReadFileText(whole), "scene_small.obj");
  scene.m_exportGroups = 1;
  const std::string grouped = dir.Path("grouped.obj");
  ASSERT_EQ(scene.ExportOBJ(grouped.c_str()), 1);
  ExpectMatchesGolden(ReadFileText(grouped), "scene_small_groups.obj");
}

TEST_F(ObjFiles, OtherProgramsSeeTheSameMeshAndGroups) {
  scene.m_exportGroups = 1;
  const std::string path = dir.Path("g.obj");
  ASSERT_EQ(scene.ExportOBJ(path.c_str()), 1);
  const PlainObj obj = ReadPlainObj(ReadFileText(path));
  EXPECT_TRUE(obj.indicesValid);
  // All vertices and texture coordinates are written, not just those that faces use, so the counts
  // match the scene's arrays.
  EXPECT_EQ(obj.vertices, scene.m_numVertices);
  EXPECT_EQ(obj.texCoords, scene.m_numUVs);
  EXPECT_EQ(obj.faces, scene.m_numFaces);
  const std::vector<std::string> groups = {"QV3D_world", "QV3D_top", "QV3D_rest"};
  EXPECT_EQ(obj.groupOrder, groups);
  EXPECT_EQ(obj.facesInGroup.at("QV3D_world"), 1);  // the triangle, group 0
  EXPECT_EQ(obj.facesInGroup.at("QV3D_top"), 1);    // face 0, group 1
  EXPECT_EQ(obj.facesInGroup.at("QV3D_rest"), 1);   // face 1, group 2
}

TEST_F(ObjFiles, GroupNamesAreWrittenAsOneLineOfUtf8) {
  // As a scene file can name groups: a line break that would start a face
  // statement, and a name of one-byte letters.
  std::vector<QvObjGroup*> groups = scene.GroupsWithTriangles();
  // Both the line feed and the carriage return have to become underscores. Left alone, the line
  // feed would put "f 1 2 3" on a line of its own and add a face that the scene does not have.
  groups[0]->name = "a\nf 1 2 3\r";
  // The lone byte E9 is not valid UTF-8. It is taken as a Latin-1 letter and comes out as the two
  // bytes C3 A9.
  groups[1]->name = "caf\xE9";
  scene.m_exportGroups = 1;
  const std::string path = dir.Path("g.obj");
  ASSERT_EQ(scene.ExportOBJ(path.c_str()), 1);
  const std::string text = ReadFileText(path);
  EXPECT_NE(text.find("\ng QV3D_a_f 1 2 3_\n"), std::string::npos);
  EXPECT_NE(text.find("\ng QV3D_caf\xC3\xA9\n"), std::string::npos);
  const PlainObj obj = ReadPlainObj(text);
  EXPECT_EQ(obj.faces, scene.m_numFaces);
  // The key stops at the first space because ReadPlainObj keeps one word of the name; the full
  // line was checked above.
  EXPECT_EQ(obj.facesInGroup.at("QV3D_a_f"), 1);
}

// A group name that ends in a backslash ends its "g" line with one: read
// back, the line is the group's name and the face after it stays a face.
TEST_F(ObjFiles, AGroupNameEndingInABackslashKeepsTheGroupsFaces) {
  scene.m_exportGroups = 1;
  std::vector<QvObjGroup*> groups = scene.GroupsWithTriangles();
  ASSERT_FALSE(groups.empty());
  // Exports the scene with its first group renamed, reads the file back with QvObjReader and
  // returns the triangles per group, with the total under "(all)". It uses EXPECT because ASSERT
  // needs a function that returns nothing.
  auto groupTriangles = [this, &groups](const std::string& name, const std::string& file) {
    groups[0]->name = name;
    const std::string path = dir.Path(file);
    EXPECT_EQ(scene.ExportOBJ(path.c_str()), 1);
    std::string error;
    std::unique_ptr<QvObjModel> model(QvObjReader::ReadObj(path, nullptr, &error));
    EXPECT_NE(model, nullptr) << error;
    std::map<std::string, uint32_t> counts;
    // An empty map makes the ASSERTs on count() below stop the test before at() could throw on a
    // missing key.
    if (!model) return counts;
    for (const QvObjGroup* g = model->groups; g; g = g->next) counts[g->name] = g->triangleCount;
    counts["(all)"] = model->triangleCount;
    return counts;
  };
  const std::map<std::string, uint32_t> plain = groupTriangles("back", "plain.obj");
  const std::map<std::string, uint32_t> slashed = groupTriangles("back\\", "slashed.obj");
  // Makes sure that the backslash really ends the line in the file. If the exporter dropped or
  // replaced it, the comparison below would prove nothing about reading it back.
  EXPECT_NE(ReadFileText(dir.Path("slashed.obj")).find("\ng QV3D_back\\\n"), std::string::npos);
  ASSERT_EQ(plain.count("QV3D_back"), 1u);
  ASSERT_EQ(slashed.count("QV3D_back\\"), 1u);
  EXPECT_GT(plain.at("QV3D_back"), 0u);
  // Were the backslash taken as a line continuation, the first face after the "g" line would
  // become part of the name and this count would fall short of the plain export's.
  EXPECT_EQ(slashed.at("QV3D_back\\"), plain.at("QV3D_back"));
  EXPECT_EQ(slashed.at("(all)"), plain.at("(all)"));
}

TEST_F(ObjFiles, FacesOfUnknownGroupsAreStillExported) {
  scene.m_faces[1].group = 3;  // "world", which has no triangles: no section
  scene.m_faces[2].group = 17;
  scene.m_exportGroups = 1;
  const std::string path = dir.Path("g.obj");
  ASSERT_EQ(scene.ExportOBJ(path.c_str()), 1);
  const PlainObj obj = ReadPlainObj(ReadFileText(path));
  EXPECT_EQ(obj.faces, scene.m_numFaces);
  // Faces 1 and 2 both land in the first section, the one with group 3 and the one with group 17.
  // Face 0 keeps its own group, so none of the three is lost.
  EXPECT_EQ(obj.facesInGroup.at("QV3D_world"), 2);
}

// Checks that order survives as well as content: vertices and corners are compared index by index,
// so an import that renumbered or rotated them would fail even with the same shape.
TEST_F(ObjFiles, ExportThenImportGivesTheSameMesh) {
  const std::string path = dir.Path("round.obj");
  ASSERT_EQ(scene.ExportOBJ(path.c_str()), 1);
  QvFileTestScene imported;
  Prepare(imported);
  ASSERT_EQ(imported.LoadOBJAsScene(path.c_str()), 1);
  ASSERT_EQ(imported.m_numVertices, scene.m_numVertices);
  ASSERT_EQ(imported.m_numFaces, scene.m_numFaces);
  EXPECT_EQ(imported.m_numEdges, scene.m_numEdges);
  EXPECT_EQ(imported.m_numUVs, scene.m_numUVs);
  for (int i = 0; i < scene.m_numVertices; ++i) {
    EXPECT_NEAR(imported.m_vertices[i].x, scene.m_vertices[i].x, 1e-5f);
    EXPECT_NEAR(imported.m_vertices[i].y, scene.m_vertices[i].y, 1e-5f);
    EXPECT_NEAR(imported.m_vertices[i].z, scene.m_vertices[i].z, 1e-5f);
    EXPECT_EQ(imported.m_vertices[i].selected, 0);
  }
  for (int i = 0; i < scene.m_numFaces; ++i) {
    for (int k = 0; k < scene.m_faces[i].numVerts; ++k) {
      EXPECT_EQ(imported.m_faces[i].v[k], scene.m_faces[i].v[k]);
    }
  }
  // The quad had all four uvs; the triangle only two, so it was written
  // without any and comes back without any.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(imported.m_faces[0].uv[k], k);
  // -1 marks a corner without a texture coordinate.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(imported.m_faces[2].uv[k], -1);
  EXPECT_TRUE(imported.TopologyCachesConsistent());
}

// On a reference read Z-up the mesh is written in the reference file's own
// axes: a vertex on a corner of the reference is written as that corner's
// "v" line, whatever the view's up-axis setting. Importing the file brings
// it back to the same place in the view, with its normals turned too.
TEST_F(ObjFiles, AZUpReferencesMeshIsWrittenInTheFilesAxes) {
  const std::string wide = dir.Path("wide.obj");
  WriteFileText(wide,
                "v 0 0 0\nv 8 0 0\nv 8 4 0\nv 0 4 0\nv 0 0 4\nv 8 0 4\nv 8 4 4\nv 0 4 4\n"
                "f 1 4 3 2\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\nf 5 6 7 8\n");
  QvFileTestScene zUp;
  zUp.m_historyPath = dir.Path("h3.cfg");
  zUp.m_countersPath = dir.Path("d3.cfg");
  zUp.AddDefaultSymPlanes();
  ASSERT_EQ(zUp.m_yUp, 1);  // the setting stays; the reference is read Z-up
  ASSERT_EQ(zUp.LoadReferenceMesh(wide.c_str(), 0), 1);
  // Corners 7 (8, 4, 4) and 2 (8, 0, 0) of the file, where the view has them.
  for (int corner : {7, 2}) {
    // The reference keeps its vertices as flat x, y, z triples counted from 1, like the file, so
    // corner 7 begins at float 21 and is the file's seventh "v" line.
    const float* p = &zUp.m_reference->vertices[3 * static_cast<size_t>(corner)];
    zUp.AddVertexAt(p[0], p[1], p[2]);
  }
  zUp.AddEdge(0, 1, 1);
  const std::string path = dir.Path("zup.obj");
  ASSERT_EQ(zUp.ExportOBJ(path.c_str()), 1);
  std::istringstream in(ReadFileText(path));
  std::vector<std::vector<float>> written;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string tag;
    float x, y, z;
    // The tag has to be exactly "v", which leaves out "vt" and "vn" lines.
    if (words >> tag && tag == "v" && words >> x >> y >> z) written.push_back({x, y, z});
  }
  ASSERT_EQ(written.size(), 2u);
  const std::vector<float> corners[2] = {{8, 4, 4}, {8, 0, 0}};
  for (size_t i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(written[i][k], corners[i][k], 1e-5f) << i << " " << k;

  ASSERT_EQ(zUp.LoadOBJAsScene(path.c_str()), 1);
  // Two, not four: loading replaces the scene's vertices, whereas MergeOBJ would add to them.
  ASSERT_EQ(zUp.m_numVertices, 2);
  for (int i = 0; i < 2; ++i) {
    const float* p = &zUp.m_reference->vertices[3 * static_cast<size_t>(i == 0 ? 7 : 2)];
    EXPECT_NEAR(zUp.m_vertices[i].x, p[0], 1e-5f);
    EXPECT_NEAR(zUp.m_vertices[i].y, p[1], 1e-5f);
    EXPECT_NEAR(zUp.m_vertices[i].z, p[2], 1e-5f);
  }
}

TEST_F(ObjFiles, MergeShiftsVerticesAndUVs) {
  const std::string path = dir.Path("round.obj");
  ASSERT_EQ(scene.ExportOBJ(path.c_str()), 1);
  const int n = scene.m_numVertices, m = scene.m_numUVs, f = scene.m_numFaces;
  // A copy is taken because the merge adds faces to the scene, and the point is that the existing
  // face's indices stay as they were.
  const std::vector<int> oldUVs(scene.m_faces[0].uv, scene.m_faces[0].uv + 4);
  ASSERT_EQ(scene.MergeOBJ(path.c_str()), 1);
  EXPECT_EQ(scene.m_numVertices, 2 * n);
  EXPECT_EQ(scene.m_numUVs, 2 * m);
  ASSERT_EQ(scene.m_numFaces, 2 * f);
  EXPECT_EQ(std::vector<int>(scene.m_faces[0].uv, scene.m_faces[0].uv + 4), oldUVs);
  for (int k = 0; k < 4; ++k) {
    // Merged elements follow the existing ones, so face f is the second copy of face 0, with its
    // corners moved up by the old vertex count n and its texture coordinates by the old count m.
    EXPECT_EQ(scene.m_faces[f].v[k], scene.m_faces[0].v[k] + n);
    EXPECT_EQ(scene.m_faces[f].uv[k], k + m);
  }
  for (const QvVertex& v : scene.m_vertices) EXPECT_EQ(v.selected, 0);
}

TEST_F(ObjFiles, SampleMeshesImport) {
  for (const char* name : {"bunny.obj", "head_collar_box.obj"}) {
    const std::string path = std::string(QV_SAMPLES_DIR) + "/" + name;
    // The expected counts come from the sample file itself through the plain reader, so no numbers
    // need changing here when a sample does. Equal face counts also require that the samples hold
    // no face with more than four corners.
    const PlainObj expected = ReadPlainObj(ReadFileText(path));
    QvFileTestScene imported;
    Prepare(imported);
    ASSERT_EQ(imported.LoadOBJAsScene(path.c_str()), 1) << name;
    EXPECT_EQ(imported.m_numVertices, expected.vertices) << name;
    EXPECT_EQ(imported.m_numFaces, expected.faces) << name;
    EXPECT_EQ(imported.m_numUVs, expected.texCoords) << name;
    EXPECT_GT(imported.m_numEdges, 0) << name;
    EXPECT_TRUE(imported.TopologyCachesConsistent()) << name;
    // Normals come from the file's faces: unit length where a face uses the vertex.
    const QvVertex& v = imported.m_vertices[imported.m_faces[0].v[0]];
    // Compares the squared length, which is 1 for a unit vector and needs no square root.
    EXPECT_NEAR(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 1.0f, 1e-3f) << name;
  }
}

TEST_F(ObjFiles, FacesThatCannotBeSceneFacesAreRefused) {
  const std::string path = dir.Path("odd.obj");
  WriteFileText(path,
                "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 1.5 0\nv 2 0 0\n"
                "f 1 2 3 4\n"      // quad
                "f 3 4 5\n"        // triangle
                "f 1 2 6 3 5\n");  // pentagon: edges but no face
  QvFileTestScene imported;
  Prepare(imported);
  ASSERT_EQ(imported.LoadOBJAsScene(path.c_str()), 1);
  // The pentagon's sides close two more loops of three edges, 2-3-6 with the quad's side 2-3, and
  // 1-4-5 with sides of the quad and the triangle. Import makes faces from the file's "f" lines,
  // so these loops must not turn into faces.
  EXPECT_EQ(imported.m_numFaces, 2);
  EXPECT_EQ(imported.messages,
            std::vector<std::string>{"Warning: Some faces have more than 4 vertices."});
  const std::string log = imported.LogText();
  // The log counts faces from 0 in file order, so the third face is number 2.
  EXPECT_NE(log.find("Warning: Face 2 has 5 verts."), std::string::npos);
  EXPECT_NE(imported.FindEdge(1, 5), -1);  // the pentagon's side 2-6
  EXPECT_GE(imported.FaceWithCorners({0, 1, 2, 3}, true), 0);
  EXPECT_TRUE(imported.TopologyCachesConsistent());
}

namespace {

// How many edges join a and b (either way round).
int EdgesBetween(const QvScene& scene, int a, int b) {
  // Returns a count instead of a yes or no, so an edge stored twice, even once in each direction,
  // shows up as 2.
  return static_cast<int>(std::count_if(scene.m_edges.begin(), scene.m_edges.end(), [&](auto& e) {
    return (e.v1 == a && e.v2 == b) || (e.v1 == b && e.v2 == a);
  }));
}

}  // namespace

TEST_F(ObjFiles, FacesOfMoreThanFourCornersGiveTheirRimAndAWarning) {
  // Runs from the smallest face that is refused to one with thousands of corners, so a limit on
  // the corner count anywhere in the import would show up.
  for (const int n : {5, 30, 31, 32, 100, 5000}) {
    SCOPED_TRACE(n);
    // A ring of n vertices (0 .. n - 1), four more (n .. n + 3), a quad on
    // those four (face 0) and one face round the ring (face 1).
    std::string text, ring = "f";
    for (int i = 0; i < n; ++i) {
      const double a = 6.283185307179586 * i / n;
      // to_string writes six decimals. Even with 5000 corners, neighbours lie about 0.00126 apart,
      // so no two points of the ring are written alike.
      text += "v " + std::to_string(std::cos(a)) + " " + std::to_string(std::sin(a)) + " 0\n";
      ring += " " + std::to_string(i + 1);
    }
    // The text ends in a bare "f" that the next loop completes: for n = 5 the line becomes "f 6 7
    // 8 9".
    text += "v 0 0 3\nv 1 0 3\nv 1 1 3\nv 0 1 3\nf";
    for (int k = 1; k <= 4; ++k) text += " " + std::to_string(n + k);
    const std::string path = dir.Path("ring.obj");
    WriteFileText(path, text + "\n" + ring + "\n");
    QvFileTestScene imported;
    Prepare(imported);
    ASSERT_EQ(imported.LoadOBJAsScene(path.c_str()), 1);
    EXPECT_EQ(imported.m_numVertices, n + 4);
    EXPECT_EQ(imported.m_numFaces, 1);
    EXPECT_GE(imported.FaceWithCorners({n, n + 1, n + 2, n + 3}), 0);
    // The ring gives n edges although it makes no face, and the quad gives four: 9 in all for n =
    // 5.
    EXPECT_EQ(imported.m_numEdges, n + 4);
    // The remainder closes the ring, so the last step checks the edge from n - 1 back to 0.
    for (int k = 0; k < n; ++k) ASSERT_EQ(EdgesBetween(imported, k, (k + 1) % n), 1) << k;
    EXPECT_EQ(imported.messages,
              std::vector<std::string>{"Warning: Some faces have more than 4 vertices."});
    EXPECT_NE(imported.LogText().find("Warning: Face 1 has " + std::to_string(n) + " verts.\n"),
              std::string::npos);
    EXPECT_TRUE(imported.TopologyCachesConsistent());
  }
}

TEST_F(ObjFiles, ACylinderWithCapsOf32CornersImports) {
  const std::string path = dir.Path("cylinder.obj");
  WriteFileText(path, CappedCylinderObj(32));
  QvFileTestScene imported;
  Prepare(imported);
  ASSERT_EQ(imported.LoadOBJAsScene(path.c_str()), 1);
  EXPECT_EQ(imported.m_numVertices, 64);
  EXPECT_EQ(imported.m_numFaces, 32);  // the sides; the caps are left out
  // Each of the three sets has 32 edges. The caps' rims are already sides of the quads, so the
  // caps must add none of their own.
  EXPECT_EQ(imported.m_numEdges, 96);  // round the bottom, round the top and up the sides
  const std::string log = imported.LogText();
  // The 32 side faces come first in the file as numbers 0 to 31, which makes the caps 32 and 33.
  EXPECT_NE(log.find("Warning: Face 32 has 32 verts.\nWarning: Face 33 has 32 verts.\n"),
            std::string::npos);
  // Two faces are refused, each with its own log line, but the user gets a single box.
  EXPECT_EQ(imported.messages.size(), 1u);
  EXPECT_TRUE(imported.TopologyCachesConsistent());
}

TEST_F(ObjFiles, LinesAreImportedAsEdgesWithoutFaces) {
  // A quad on vertices 1 to 4 and two loose vertices, 5 and 6.
  const std::string quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\nf 1 2 3 4\n";
  struct Case {
    const char* name;
    std::string lines;
    std::vector<std::pair<int, int>> added;  // 0-based edges besides the quad's four
  };
  // Relative indices count back from the last vertex read: with six vertices, -1 is the sixth and
  // -2 the fifth, so "l -2 -1" gives the 0-based edge 4-5. A point joined to itself gives no edge,
  // and one that exists already, in either direction, is not added again.
  const Case cases[] = {
      {"two points", "l 5 6\n", {{4, 5}}},
      {"polyline", "l 2 5 6 3\n", {{1, 4}, {4, 5}, {5, 2}}},
      {"relative indices", "l -2 -1\n", {{4, 5}}},
      {"points with texture coordinates", "vt 0 0\nvt 1 1\nl 5/1 6/2\n", {{4, 5}}},
      {"an edge of the quad again", "l 1 2\n", {}},
      {"round the quad and back", "l 1 2 3 4 1\n", {}},
      {"one edge twice", "l 5 6\nl 6 5\n", {{4, 5}}},
      {"a point to itself", "l 5 5\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path("lines.obj");
    WriteFileText(path, quad + c.lines);
    QvFileTestScene imported;
    Prepare(imported);
    ASSERT_EQ(imported.LoadOBJAsScene(path.c_str()), 1);
    // The polyline case closes a square, 2-5-6-3, with the quad's side 2-3. It must stay a loop of
    // edges without a face.
    EXPECT_EQ(imported.m_numFaces, 1);
    EXPECT_EQ(imported.m_numEdges, 4 + static_cast<int>(c.added.size()));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(EdgesBetween(imported, k, (k + 1) % 4), 1) << k;
    for (const auto& [a, b] : c.added) EXPECT_EQ(EdgesBetween(imported, a, b), 1) << a << "-" << b;
    EXPECT_TRUE(imported.messages.empty());
    // The log reports only edges that are new, so repeating the quad's sides reads "Added 0 edges
    // of ".
    EXPECT_NE(imported.LogText().find("Added " + std::to_string(c.added.size()) + " edges of "),
              std::string::npos);
    EXPECT_TRUE(imported.TopologyCachesConsistent());
    // Merged, the lines' edges join the merged vertices.
    ASSERT_EQ(imported.MergeOBJ(path.c_str()), 1);
    EXPECT_EQ(imported.m_numEdges, 2 * (4 + static_cast<int>(c.added.size())));
    // The file holds six vertices, so the merged copy of edge 4-5 is 10-11.
    for (const auto& [a, b] : c.added) EXPECT_EQ(EdgesBetween(imported, a + 6, b + 6), 1);
  }
}

TEST_F(ObjFiles, ABrokenLineRefusesTheFileNamingItsLine) {
  const int vertices = scene.m_numVertices, edges = scene.m_numEdges;
  const std::string base = "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n";
  const std::pair<std::string, std::string> cases[] = {
      {"l 1 9\n", "line 5: vertex index 9 in a line is out of range"},
      {"l 2 -7\n", "line 5: vertex index -7 in a line is out of range"},
      {"l 3\n", "line 5: line with 1 points"},
  };
  for (const auto& [line, message] : cases) {
    SCOPED_TRACE(line);
    const std::string path = dir.Path("broken_line.obj");
    WriteFileText(path, base + line);
    // The same scene serves all cases, so the messages of the previous one have to go before they
    // are counted.
    scene.messages.clear();
    EXPECT_EQ(scene.LoadOBJAsScene(path.c_str()), 0);
    // The good lines before the broken one must not reach the scene either: a refused file changes
    // nothing.
    EXPECT_EQ(scene.m_numVertices, vertices);
    EXPECT_EQ(scene.m_numEdges, edges);
    ASSERT_EQ(scene.messages.size(), 1u);
    EXPECT_NE(scene.messages[0].find(message), std::string::npos) << scene.messages[0];
  }
}

TEST_F(ObjFiles, AnUnreadableFileLeavesTheSceneAlone) {
  const int vertices = scene.m_numVertices;
  // The second path runs through /dev/null, which is not a directory, so opening it fails for
  // another reason than a missing file.
  for (const std::string& path : {dir.Path("missing.obj"), std::string("/dev/null/x.obj")}) {
    scene.messages.clear();
    EXPECT_EQ(scene.LoadOBJAsScene(path.c_str()), 0);
    EXPECT_EQ(scene.m_numVertices, vertices);
    // The failing path has to switch rendering back on as well, or the view would stay frozen
    // after the error.
    EXPECT_EQ(scene.m_renderSuspended, 0);
    EXPECT_EQ(scene.messages.size(), 1u);
  }
  const std::string bad = dir.Path("bad.obj");
  WriteFileText(bad, "v 0 0 0\nv 1 0 0\nf 1 2 9\n");
  // The box names the file once, gives the line, and has the title of the
  // dialog the file came from.
  for (const bool merge : {false, true}) {
    scene.messages.clear();
    scene.captions.clear();
    EXPECT_EQ(merge ? scene.MergeOBJ(bad.c_str()) : scene.LoadOBJAsScene(bad.c_str()), 0);
    EXPECT_EQ(scene.m_numVertices, vertices);
    ASSERT_EQ(scene.messages.size(), 1u);
    const std::string& text = scene.messages[0];
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("Error importing OBJ\n\n" + bad + "\nline 3: ", 0), 0u) << text;
    // The first and the last occurrence coincide, so the path appears exactly once.
    EXPECT_EQ(text.find(bad), text.rfind(bad)) << text;
    EXPECT_EQ(scene.captions[0], merge ? "Merge Scene" : "Load Scene");
  }
}

TEST_F(ObjFiles, ImportWithoutAReferenceAsksForOneFirst) {
  const std::string path = dir.Path("round.obj");
  ASSERT_EQ(scene.ExportOBJ(path.c_str()), 1);
  // Stands in for the user: it answers each question with the same path and records the dialog
  // titles, so the test can check what was asked and how often.
  class Answer : public QvFileChooser {
   public:
    explicit Answer(std::string p) : m_path(std::move(p)) {}
    bool ChooseFile(Mode, const std::string& title, const std::string&, const std::string&,
                    const std::string&, std::string& path) override {
      titles.push_back(title);
      path = m_path;
      return true;
    }
    std::vector<std::string> titles;

   private:
    std::string m_path;
  } answer(reference);
  QvFileTestScene fresh;
  fresh.m_historyPath = dir.Path("h3.cfg");
  fresh.m_countersPath = dir.Path("d3.cfg");
  fresh.AddDefaultSymPlanes();
  // The scene holds a plain pointer. The chooser is declared before the scene and so outlives it.
  fresh.m_fileChooser = &answer;
  ASSERT_EQ(fresh.LoadOBJAsScene(path.c_str()), 1);
  EXPECT_EQ(answer.titles, std::vector<std::string>{"Load Highres Reference Mesh"});
  EXPECT_EQ(fresh.m_referencePath, reference);
  EXPECT_EQ(fresh.m_numFaces, scene.m_numFaces);
  // Without a reference and without anyone to ask, nothing is imported.
  QvFileTestScene alone;
  alone.m_historyPath = dir.Path("h4.cfg");
  alone.m_countersPath = dir.Path("d4.cfg");
  EXPECT_EQ(alone.LoadOBJAsScene(path.c_str()), 0);
  EXPECT_EQ(alone.m_numVertices, 0);
}

namespace {

// A scene that counts its status-bar updates.
class StatusScene : public QvFileTestScene {
 public:
  void OnStatusBar(const char*) override { ++statusUpdates; }
  int statusUpdates = 0;
};

}  // namespace

// With no reference loaded and none chosen, an import imports nothing but
// still ends as an import does, and so does an export, which writes nothing.
TEST_F(ObjFiles, WithoutAReferenceTheClosingStepsStillRun) {
  const std::string path = dir.Path("mesh.obj");
  ASSERT_EQ(scene.ExportOBJ(path.c_str()), 1);
  for (int merge = 0; merge < 2; ++merge) {
    SCOPED_TRACE(merge ? "merge" : "import");
    StatusScene alone;
    alone.m_historyPath = dir.Path("h5.cfg");
    alone.m_countersPath = dir.Path("d5.cfg");
    // The vertex, its selection and the suspended rendering are set up on purpose: the closing
    // steps must clear the last two, while the vertex must survive an import that brought nothing.
    const int v = alone.AddVertexAt(0.1f, 0.2f, 0.3f);
    alone.SetVertexSelected(v, 1);
    alone.m_renderSuspended = 1;
    EXPECT_EQ(merge ? alone.MergeOBJ(path.c_str()) : alone.LoadOBJAsScene(path.c_str()), 0);
    EXPECT_EQ(alone.m_numVertices, 1);
    EXPECT_EQ(alone.m_vertices[v].selected, 0);
    ASSERT_FALSE(alone.recorder.steps.empty());
    // The closing steps record their undo step last, and it leaves the scene marked as unmodified.
    EXPECT_EQ(alone.recorder.steps.back(), "load components");
    EXPECT_EQ(alone.recorder.modified.back(), 0);
    const std::vector<int>& codes = alone.recorder.codes;
    EXPECT_NE(std::find(codes.begin(), codes.end(), NOTIFY_SCENE_LOADED), codes.end());
    EXPECT_EQ(alone.m_renderSuspended, 0);
    EXPECT_GE(alone.statusUpdates, 1);
  }

  QvFileTestScene alone;
  alone.m_historyPath = dir.Path("h6.cfg");
  alone.m_countersPath = dir.Path("d6.cfg");
  alone.AddVertexAt(0.1f, 0.2f, 0.3f);
  // Adding the vertex may have sent notifications of its own. Clearing them lets the check below
  // demand exactly one code.
  alone.recorder.codes.clear();
  const std::string out = dir.Path("none.obj");
  EXPECT_EQ(alone.ExportOBJ(out.c_str()), 0);
  // The refusal has to come before the output file is opened, or an empty file would be left
  // behind.
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(alone.messages, std::vector<std::string>{"Error exporting OBJ"});
  EXPECT_EQ(alone.recorder.codes, std::vector<int>{NOTIFY_OBJ_EXPORTED});
}
