/*
 * Checks how OBJ text becomes a QvObjModel, both as a model of triangles and as one of whole
 * polygons, and how bad input is refused with a message. Most tests build the text in memory,
 * write it to a file in a temporary directory through the fixture, read it back and compare
 * counts, index arrays and the group list. The rest call the static helpers for colours, line
 * messages and number parsing directly, without a file. Group colours come from a sequence that
 * outlives a single model, so the test that expects exact colours restarts it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fixtures/QvFixtures.h"
#include "fixtures/QvNameBytes.h"
#include "geometry/QvNameText.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvObjReader.h"
#include "geometry/QvTextNumbers.h"
#include "scene/QvSceneServices.h"

namespace {

// Hands a model back through QvObjModel::Delete instead of a plain delete. unique_ptr calls its
// deleter only for a non-null pointer, so a refused read, which gives null, does not reach Delete.
struct ModelDeleter {
  void operator()(QvObjModel* model) const { QvObjModel::Delete(model); }
};
using ModelPtr = std::unique_ptr<QvObjModel, ModelDeleter>;

// googletest builds a new fixture for each TEST_F, so the directory and the counter are not shared
// between tests.
class ObjReaderTest : public ::testing::Test {
 protected:
  // Reads the text as a triangle model, without a progress sink. The result is null when the
  // reader refuses the file, so tests assert on the pointer before they use it; the caller owns
  // the model.
  ModelPtr Read(const std::string& text, std::string* error = nullptr) {
    const std::string path = dir.Path("mesh_" + std::to_string(counter++) + ".obj");
    WriteFileText(path, text);
    return ModelPtr(QvObjReader::ReadObj(path, nullptr, error));
  }
  // The same path for the polygon model. It draws from the same counter as Read, so a test can mix
  // both forms and each call still writes a file of its own.
  ModelPtr ReadPolygons(const std::string& text, std::string* error = nullptr) {
    const std::string path = dir.Path("poly_" + std::to_string(counter++) + ".obj");
    WriteFileText(path, text);
    return ModelPtr(QvObjReader::ReadObjPolygons(path, error));
  }
  QvTempDir dir;
  int counter = 0;
};

// Copies the corners into a std::array, so that one EXPECT_EQ compares the three together and
// prints them on failure. The indices stay 1-based, as in the file.
std::array<int, 3> Corners(const QvObjTriangle& t) {
  return {t.vertexIndices[0], t.vertexIndices[1], t.vertexIndices[2]};
}

// Follows the next links from the head of the list, so the names come out in list order, which is
// newest group first.
std::vector<std::string> GroupNames(const QvObjModel* model) {
  std::vector<std::string> names;
  for (const QvObjGroup* g = model->groups; g; g = g->next) names.push_back(g->name);
  return names;
}

const char* const kQuad =
    "v 0 0 0\n"
    "v 1 0 0\n"
    "v 1 1 0\n"
    "v 0 1 0\n";

// A face of n corners gives n - 2 triangles, triangle t taking corners 1, t + 2 and t + 3. For the
// quad, t = 0 gives 1 2 3 and t = 1 gives 1 3 4.
TEST_F(ObjReaderTest, FaceIsFannedFromItsFirstCornerIntoWorld) {
  ModelPtr model = Read(std::string(kQuad) + "f 1 2 3 4\n");
  ASSERT_TRUE(model);
  EXPECT_EQ(model->type, 1);
  EXPECT_EQ(model->vertexCount, 4u);
  EXPECT_EQ(model->polygonCount, 1u);
  ASSERT_EQ(model->triangleCount, 2u);
  EXPECT_EQ(Corners(model->triangles[0]), (std::array<int, 3>{1, 2, 3}));
  EXPECT_EQ(Corners(model->triangles[1]), (std::array<int, 3>{1, 3, 4}));
  // No "g" line was read, so the faces land in the group "world".
  EXPECT_EQ(GroupNames(model.get()), std::vector<std::string>{"world"});
  EXPECT_EQ(model->groups->triangleCount, 2u);
  EXPECT_EQ(model->groups->visible, 1);
  EXPECT_EQ(model->groups->active, 1);
  EXPECT_EQ(model->triangles[1].groupOrdinal, 0);
  EXPECT_EQ(model->triangles[1].colour[0], model->groups->colour[0]);
  // Slot 0 exists and stays empty; vertex k sits at 3k.
  ASSERT_EQ(model->vertices.size(), 15u);
  // Vertex 3 is (1, 1, 0) and starts at 3 * 3 = 9. The size of 15 above is 3 * (4 + 1), with the
  // unused slot counted in.
  EXPECT_EQ(model->vertices[9], 1.0f);
  EXPECT_EQ(model->vertices[10], 1.0f);
  EXPECT_TRUE(model->normals.empty());
  EXPECT_TRUE(model->colours.empty());
  EXPECT_EQ(model->hasColours, 0);
}

// Only the first word of "g head body" names the group. The second "g head" goes back to the
// existing group instead of adding one, so triangles 1 and 3 both belong to it and it keeps its
// place behind "tail".
TEST_F(ObjReaderTest, GroupsRunNewestFirstAndRepeatedNamesContinue) {
  ModelPtr model = Read(std::string(kQuad) +
                        "f 1 2 3\n"
                        "g head body\n"
                        "f 1 3 4\n"
                        "g tail\n"
                        "f 2 3 4\n"
                        "g head\n"
                        "f 1 2 4\n");
  ASSERT_TRUE(model);
  EXPECT_EQ(GroupNames(model.get()), (std::vector<std::string>{"tail", "head", "world"}));
  const QvObjGroup* head = QvObjModel::FindGroup(model.get(), "head");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->triangles, (std::vector<int>{1, 3}));
  EXPECT_EQ(QvObjModel::FindGroup(model.get(), "world")->triangles, std::vector<int>{0});
  // Names are compared with regard to case.
  EXPECT_EQ(QvObjModel::FindGroup(model.get(), "Head"), nullptr);
  // Ordinals count from the head of the list.
  EXPECT_EQ(model->triangles[2].groupOrdinal, 0);  // tail
  EXPECT_EQ(model->triangles[1].groupOrdinal, 1);  // head
  EXPECT_EQ(model->triangles[0].groupOrdinal, 2);  // world
}

// An ordinal is not a position in the list once a group is empty: "a" is the third group of the
// list but has ordinal 1, because "empty" before it is passed over.
TEST_F(ObjReaderTest, GroupWithoutTrianglesTakesNoOrdinal) {
  ModelPtr model = Read(std::string(kQuad) + "g a\nf 1 2 3\ng empty\ng b\nf 1 3 4\n");
  ASSERT_TRUE(model);
  EXPECT_EQ(GroupNames(model.get()), (std::vector<std::string>{"b", "empty", "a", "world"}));
  EXPECT_EQ(model->triangles[1].groupOrdinal, 0);  // b
  EXPECT_EQ(model->triangles[0].groupOrdinal, 1);  // a; "empty" and "world" take none
}

// The name of a bare "g" is the empty string. If the line end were taken into the name, the group
// would be called "\n" and would not match other unnamed ones.
TEST_F(ObjReaderTest, UnnamedGroupLineGivesAnEmptyNameWithoutLineBreak) {
  ModelPtr model = Read(std::string(kQuad) + "g\nf 1 2 3\n");
  ASSERT_TRUE(model);
  EXPECT_EQ(GroupNames(model.get()), (std::vector<std::string>{"", "world"}));
}

// The faces are triangles 0 to 3 in file order: 0 and 2 go to "head", 1 to "tail", and 3 to the
// unnamed group, since a name that starts with the comment sign leaves nothing.
TEST_F(ObjReaderTest, ACommentGluedToAGroupNameIsNoPartOfIt) {
  // "g head#lod0" continues the group "head", in both passes and both forms.
  const std::string text = std::string(kQuad) + "g head\nf 1 2 3\ng tail\nf 1 3 4\n" +
                           "g head#lod0\nf 2 3 4\ng #only a comment\nf 1 2 4\n";
  ModelPtr model = Read(text);
  ASSERT_TRUE(model);
  EXPECT_EQ(GroupNames(model.get()), (std::vector<std::string>{"", "tail", "head", "world"}));
  EXPECT_EQ(QvObjModel::FindGroup(model.get(), "head")->triangles, (std::vector<int>{0, 2}));
  ModelPtr polygons = ReadPolygons(text);
  ASSERT_TRUE(polygons);
  EXPECT_EQ(GroupNames(polygons.get()), (std::vector<std::string>{"", "tail", "head", "world"}));
}

// A byte that does not form valid UTF-8 with its neighbours is taken as one letter and widened to
// two bytes, as E9 becomes C3 A9. EA could open a three-byte sequence, but the "t" after it cannot
// continue one. Names already in UTF-8 stay as they are, so the first and last groups here meet
// and hold triangles 0 and 3.
TEST_F(ObjReaderTest, OneByteLettersOfOlderFilesGiveUtf8Names) {
  // é, ß and ê as the single bytes E9, DF and EA; "caf\xE9" and "café" in
  // UTF-8 are one group.
  ModelPtr model = Read(std::string(kQuad) +
                        "g caf\xE9\nf 1 2 3\n"
                        "g Fu\xDF\nf 1 3 4\n"
                        "g t\xEAte\nf 2 3 4\n"
                        "g caf\xC3\xA9\nf 1 2 4\n");
  ASSERT_TRUE(model);
  EXPECT_EQ(GroupNames(model.get()),
            (std::vector<std::string>{"t\xC3\xAAte", "Fu\xC3\x9F", "caf\xC3\xA9", "world"}));
  EXPECT_EQ(QvObjModel::FindGroup(model.get(), "caf\xC3\xA9")->triangles, (std::vector<int>{0, 3}));
  ModelPtr polygons = ReadPolygons(std::string(kQuad) + "g Fu\xDF\nf 1 2 3\n");
  ASSERT_TRUE(polygons);
  EXPECT_EQ(GroupNames(polygons.get()), (std::vector<std::string>{"Fu\xC3\x9F", "world"}));
}

// The fixed seed makes the 60 files the same on each run. The expected map is keyed by the held
// form of a word, not by its bytes, so two different words that are held alike share an entry,
// just as their faces share a group.
TEST_F(ObjReaderTest, GroupNamesOfRandomBytesAreHeldAsUtf8WithTheirFaces) {
  std::mt19937 rng(1110);
  for (int file = 0; file < 60; ++file) {
    // Words of random bytes, some repeated, each with faces of its own.
    std::vector<std::string> words;
    std::string text = kQuad;
    std::map<std::string, std::vector<int>> expected;  // held name: its triangles
    for (int k = 0; k < 6; ++k) {
      // The test for an empty list has to come first, as the choice of an old word takes a
      // remainder by words.size().
      const bool again = !words.empty() && rng() % 4 == 0;
      const std::string word =
          again ? words[rng() % words.size()] : QvRandomNameBytes(rng, QvNameBytesKind::kObjWord);
      words.push_back(word);
      text += "g " + word + "\nf 1 2 3\nf 1 3 4\n";
      // Word k is followed by two faces of three corners, so it owns triangles 2k and 2k + 1; for
      // k = 2 these are 4 and 5. A repeated word adds to its earlier entry in ascending order,
      // which is the order the group lists them in.
      expected[QvHeldName(word)].push_back(2 * k);
      expected[QvHeldName(word)].push_back(2 * k + 1);
    }
    // PrintToString escapes the random bytes, so a failing file can be read from the log and
    // rebuilt.
    SCOPED_TRACE(::testing::PrintToString(text));
    std::string error;
    ModelPtr model = Read(text, &error);
    ASSERT_TRUE(model) << error;
    for (const QvObjGroup* g = model->groups; g; g = g->next) {
      EXPECT_TRUE(QvIsHeldName(g->name)) << ::testing::PrintToString(g->name);
      // "world" is in the list even when each face follows a "g" line, and the map has no entry
      // made for it.
      if (g->name == "world") continue;
      // This has to stop the test before the next line, because operator[] on the map would add an
      // empty entry for an unknown name.
      ASSERT_TRUE(expected.count(g->name)) << ::testing::PrintToString(g->name);
      EXPECT_EQ(g->triangles, expected[g->name]);
    }
    for (const std::string& word : words) {
      // A word already UTF-8 names its group as it is.
      if (QvIsHeldName(word)) {
        EXPECT_TRUE(QvObjModel::FindGroup(model.get(), word));
      }
    }
  }
}

// Triangle 1 of the fan takes the first, third and fourth corners of the face, so its slot 2 is
// the fourth corner of the file. In the full form that is 4/4/2, which gives texture index 4 and
// normal index 2.
TEST_F(ObjReaderTest, CornerFormsGiveTheSameTrianglesWithTheirIndexKinds) {
  const std::string attributes = std::string(kQuad) +
                                 "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                 "vn 0 0 1\nvn 0 0 1\n";
  ModelPtr full = Read(attributes + "f 1/1/1 2/2/2 3/3/1 4/4/2\n");
  ModelPtr plain = Read(attributes + "f 1 2 3 4\n");
  ModelPtr normalOnly = Read(attributes + "f 1//2 2//2 3//1 4//1\n");
  ModelPtr texOnly = Read(attributes + "f 1/4 2/3 3/2 4/1\n");
  // The loop goes over pointers because an initializer list copies its elements and a unique_ptr
  // cannot be copied.
  for (const ModelPtr* m : {&full, &plain, &normalOnly, &texOnly}) {
    ASSERT_TRUE(*m);
    ASSERT_EQ((*m)->triangleCount, 2u);
    EXPECT_EQ(Corners((*m)->triangles[1]), (std::array<int, 3>{1, 3, 4}));
  }
  EXPECT_EQ(full->normalCount, 2u);
  EXPECT_EQ(full->texCoordCount, 4u);
  EXPECT_EQ(full->triangles[1].texCoordIndices[2], 4);
  EXPECT_EQ(full->triangles[1].normalIndices[2], 2);
  EXPECT_EQ(normalOnly->triangles[1].normalIndices[1], 1);
  // In the triangle model 0 stands for an index that was not given. The polygon model uses -1 for
  // this.
  EXPECT_EQ(normalOnly->triangles[1].texCoordIndices[1], 0);
  EXPECT_EQ(texOnly->triangles[1].texCoordIndices[2], 1);
  // Texture coordinates take two floats each and also leave slot 0 unused, so number 3, which is
  // (1, 1), starts at 2 * 3.
  EXPECT_EQ(texOnly->texCoords[2 * 3 + 0], 1.0f);
}

// A negative index r means count + 1 + r, with the count at the moment the face line is read. With
// three vertices -3 is 1; after the fourth has been read, -4 is 1 and -2 is 3. Texture coordinates
// are counted apart from vertices: with two of them, -2 is 1 and -1 is 2.
TEST_F(ObjReaderTest, RelativeIndicesCountBackFromTheLastVertexRead) {
  ModelPtr model = Read(
      "v 0 0 0\nv 1 0 0\nv 1 1 0\n"
      "f -3 -2 -1\n"
      "v 0 1 0\n"
      "f -4 -2 -1\n"
      "vt 0 0\nvt 1 1\n"
      "f 1/-2 2/-1 3/-1\n");
  ASSERT_TRUE(model);
  ASSERT_EQ(model->triangleCount, 3u);
  EXPECT_EQ(Corners(model->triangles[0]), (std::array<int, 3>{1, 2, 3}));
  EXPECT_EQ(Corners(model->triangles[1]), (std::array<int, 3>{1, 3, 4}));
  EXPECT_EQ(model->triangles[2].texCoordIndices[0], 1);
  EXPECT_EQ(model->triangles[2].texCoordIndices[1], 2);
}

// 40 corners give 38 triangles, and the last of them, number 37, takes corners 1, 39 and 40.
TEST_F(ObjReaderTest, LargeFacesFanInTheTriangleModel) {
  std::string text;
  std::string face = "f";
  for (int i = 0; i < 40; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 40.0f;
    text += "v " + std::to_string(std::cos(a)) + " " + std::to_string(std::sin(a)) + " 0\n";
    face += " " + std::to_string(i + 1);
  }
  ModelPtr model = Read(text + face + "\n");
  ASSERT_TRUE(model);
  EXPECT_EQ(model->triangleCount, 38u);
  EXPECT_EQ(Corners(model->triangles[37]), (std::array<int, 3>{1, 39, 40}));
}

// One refused input. The message is searched for within the error text, so it need not include the
// path, which differs from file to file.
struct BadObj {
  const char* name;
  std::string text;
  const char* message;  // a part of the error text
};

// A ring of n vertices as one face, and a triangle after it.
std::string RingObj(int n, int cornerForm = 0) {
  // The face is collected apart from the vertices, as its line must follow all of theirs in the
  // text.
  std::string text, face = "f";
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    text += "v " + std::to_string(std::cos(a)) + " " + std::to_string(std::sin(a)) + " 0\n";
    face += " " + std::to_string(i + 1);
    // Form 1 gives each corner the same texture coordinate, number 1, for which a single "vt" line
    // is added ahead of the face.
    if (cornerForm == 1) face += "/1";
  }
  if (cornerForm == 1) text += "vt 0.5 0.5\n";
  return text + face + "\nf 1 2 3\n";
}

// A polygon holds its first kQvObjMaxCorners corners in its own arrays, while PolygonVertices
// gives the full run for a face of any size. Code that needs each corner has to go through
// PolygonVertices and cornerCount.
TEST_F(ObjReaderTest, PolygonModelKeepsFacesOfAnyNumberOfCorners) {
  for (const int n : {5, 30, 31, 32, 100, 5000}) {
    SCOPED_TRACE(n);
    std::string error;
    ModelPtr model = ReadPolygons(RingObj(n, n == 32 ? 1 : 0), &error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->polygonCount, 2u);
    const QvObjPolygon& ring = model->polygons[0];
    EXPECT_EQ(ring.cornerCount, n);
    // The ring would fan into n - 2 triangles and the face after it is one more: n = 5 gives 4.
    EXPECT_EQ(model->triangleCount, static_cast<uint32_t>(n - 2 + 1));
    const int* v = QvObjModel::PolygonVertices(model.get(), ring);
    // An assertion rather than an expectation, so a wrong array of 5000 corners fails once and not
    // thousands of times.
    for (int k = 0; k < n; ++k) ASSERT_EQ(v[k], k + 1) << k;
    // The face's own arrays hold its first corners, as for every face.
    const int kept = std::min(n, kQvObjMaxCorners);
    for (int k = 0; k < kept; ++k) ASSERT_EQ(ring.vertexIndices[k], k + 1) << k;
    // Only the ring of 32 was written with texture indices; -1 marks a kind that the face did not
    // give.
    EXPECT_EQ(ring.texCoordIndices[kept - 1], n == 32 ? 1 : -1);
    // The face after it is read as before.
    const QvObjPolygon& triangle = model->polygons[1];
    EXPECT_EQ(triangle.cornerCount, 3);
    EXPECT_EQ(std::vector<int>(QvObjModel::PolygonVertices(model.get(), triangle),
                               QvObjModel::PolygonVertices(model.get(), triangle) + 3),
              (std::vector<int>{1, 2, 3}));
    if (n <= 100) {
      QvObjModel::FacetNormals(model.get());
      // Both faces lie in the plane z = 0 and run counterclockwise, so the normal read here points
      // along +z. The entry is the z component of the triple that starts at 3.
      EXPECT_NEAR(model->facetNormals[3 * 1 + 2], 1.0f, 1e-4f);
    }
  }
}

// A line of k points gives k - 1 edges, stored flat as index pairs in the order written: "l 1 2 3
// 4" becomes 1 2, 2 3, 3 4. Texture indices on the points are read but not kept, and an edge that
// a face already has is still listed.
TEST_F(ObjReaderTest, LinesGiveAnEdgePerPairOfConsecutivePoints) {
  struct Case {
    const char* name;
    std::string lines;
    std::vector<int> edges;  // two 1-based vertex indices each
  };
  const Case cases[] = {
      {"two points", "l 1 2\n", {1, 2}},
      {"polyline", "l 1 2 3 4\n", {1, 2, 2, 3, 3, 4}},
      {"relative indices", "l -1 -4\n", {4, 1}},
      {"points with texture coordinates", "vt 0 0\nvt 1 0\nl 1/1 2/2 4/1 # loose\n", {1, 2, 2, 4}},
      {"two lines", "l 1 2\nl 4 3\n", {1, 2, 4, 3}},
      {"an edge of the face again", "f 1 2 3\nl 1 2\n", {1, 2}},
      {"a level of detail is no line", "lod 1 2\nl 2 3\n", {2, 3}},
  };
  for (const Case& c : cases) {
    std::string error;
    ModelPtr model = ReadPolygons(std::string(kQuad) + c.lines, &error);
    ASSERT_TRUE(model) << c.name << ": " << error;
    EXPECT_EQ(model->lineEdges, c.edges) << c.name;
    // Each edge takes two entries of lineEdges, so the count is half the array's size.
    EXPECT_EQ(model->lineEdgeCount, c.edges.size() / 2) << c.name;
    // The triangle model counts them and keeps none.
    ModelPtr triangles = Read(std::string(kQuad) + "f 1 2 3\n" + c.lines, &error);
    ASSERT_TRUE(triangles) << c.name << ": " << error;
    EXPECT_EQ(triangles->lineCount, model->lineCount) << c.name;
    EXPECT_EQ(triangles->lineEdgeCount, model->lineEdgeCount) << c.name;
    EXPECT_TRUE(triangles->lineEdges.empty()) << c.name;
  }
}

TEST_F(ObjReaderTest, BrokenLinesRefuseThePolygonModelOnly) {
  const std::string q = std::string(kQuad) + "f 1 2 3\n";
  const std::vector<BadObj> cases = {
      {"index beyond the vertices", q + "l 1 9\n", ".obj:6: vertex index 9 in a line"},
      {"relative index before the first vertex", q + "l 1 -5\n", "vertex index -5 in a line"},
      {"index zero", q + "l 0 1\n", "vertex index 0 in a line"},
      {"texture index out of range", q + "vt 0 0\nl 1/2 2/1\n", "texture coordinate index 2"},
      {"normal given", q + "vn 0 0 1\nl 1//1 2//1\n", "line point \"1//1\" is not of the form"},
      {"one point", q + "l 3\n", "line with 1 points"},
      {"no point", q + "l # nothing\n", "line with 0 points"},
      {"not a number", q + "l 1 x\n", "line point \"x\""},
      {"index too large", q + "l 1 18446744073709551619\n", "too large"},
  };
  for (const BadObj& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadPolygons(c.text, &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    // A reference reads faces only, and so loads as it always has.
    ModelPtr reference = Read(c.text, &error);
    ASSERT_TRUE(reference) << c.name << ": " << error;
    EXPECT_EQ(reference->triangleCount, 1u) << c.name;
    EXPECT_EQ(reference->lineCount, 1u) << c.name;
  }
}

// The text is made from the two counters alone, so a model without any line data is enough. With
// no lines, or with no model, it is empty and a caller can print it unconditionally.
TEST(ObjLinesLeftOut, NamesTheLinesAndTheirEdges) {
  QvObjModel model;
  EXPECT_EQ(QvObjModel::LinesLeftOut(&model, "the reference mesh"), "");
  EXPECT_EQ(QvObjModel::LinesLeftOut(nullptr, "the reference mesh"), "");
  model.lineCount = 2;
  model.lineEdgeCount = 5;
  EXPECT_EQ(QvObjModel::LinesLeftOut(&model, "the custom cage"),
            "Left out 2 l lines (5 edges without a face) of the custom cage: only its faces are "
            "read.\n");
}

// The quad would fan into two triangles and the second face is one, hence a triangleCount of 3
// while the triangle array stays empty.
TEST_F(ObjReaderTest, PolygonModelKeepsFacesWholeWithMinusOneForMissingKinds) {
  ModelPtr model = ReadPolygons(std::string(kQuad) +
                                "vn 0 0 1\n"
                                "g top\n"
                                "f 1//1 2//1 3//1 4//1\n"
                                "f 4 3 2\n");
  ASSERT_TRUE(model);
  EXPECT_EQ(model->type, 2);
  ASSERT_EQ(model->polygonCount, 2u);
  EXPECT_EQ(model->triangleCount, 3u);  // what the faces would fan into
  EXPECT_TRUE(model->triangles.empty());
  const QvObjPolygon& quad = model->polygons[0];
  EXPECT_EQ(quad.cornerCount, 4);
  EXPECT_EQ(quad.vertexIndices[3], 4);
  EXPECT_EQ(quad.normalIndices[2], 1);
  EXPECT_EQ(quad.texCoordIndices[0], -1);
  EXPECT_EQ(model->polygons[1].cornerCount, 3);
  EXPECT_EQ(model->polygons[1].normalIndices[0], -1);
  // Groups exist but hold no faces.
  EXPECT_EQ(GroupNames(model.get()), (std::vector<std::string>{"top", "world"}));
  // The head of the list is "top", which was current for both faces and yet counts none in this
  // form.
  EXPECT_EQ(model->groups->triangleCount, 0u);
}

// An entry is eight hex digits: the first two do not reach the colour, the next three pairs are
// red, green and blue, so ff102030 gives 16, 32, 48. Entries are handed out across lines: the
// first line colours vertices 1 and 2, the second goes on with vertex 3. Vertices 4 and 5 have no
// entry and get 60 in each channel.
TEST_F(ObjReaderTest, MrgbLinesColourVerticesInOrderAndTheRestStayGrey) {
  ModelPtr model = Read(
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 2 2\n"
      "#MRGB ff102030ff405060\r\n"
      "#MRGB 00a0b0c0\n"
      "f 1 2 3\n");
  ASSERT_TRUE(model);
  EXPECT_NE(model->hasColours, 0);
  // Three bytes for each of the five vertices and for the unused slot 0: 3 * 6 = 18.
  ASSERT_EQ(model->colours.size(), 18u);
  const std::vector<std::array<int, 3>> expected = {
      {16, 32, 48}, {64, 80, 96}, {160, 176, 192}, {60, 60, 60}, {60, 60, 60}};
  for (int v = 1; v <= 5; ++v) {
    EXPECT_EQ(model->colours[3 * v], expected[v - 1][0]) << "vertex " << v;
    EXPECT_EQ(model->colours[3 * v + 1], expected[v - 1][1]) << "vertex " << v;
    EXPECT_EQ(model->colours[3 * v + 2], expected[v - 1][2]) << "vertex " << v;
  }
}

// The last two arguments are the vertex to start at and the number of vertices. The buffer has 3 *
// (2 + 1) = 9 bytes, so just the first entry fits, at 6 to 8. The return value still counts three
// entries, which lets a caller move its position on by what the line held.
TEST(ObjMrgb, EntriesBeyondTheLastVertexAreCountedButNotStored) {
  std::vector<unsigned char> colours(3 * 3, 7);
  // Two vertices; the line starts at vertex 2 and holds three entries.
  EXPECT_EQ(QvObjReader::ParseMrgb(colours.data(), " ff010203ff040506ff070809\n", 2, 2), 3);
  EXPECT_EQ(colours[6], 1);
  EXPECT_EQ(colours[8], 3);
  EXPECT_EQ(colours[3], 7);  // vertex 1 untouched
  EXPECT_EQ(QvObjReader::ParseMrgb(colours.data(), "", 1, 2), 0);
  // Six digits are not a whole entry, so nothing is counted.
  EXPECT_EQ(QvObjReader::ParseMrgb(colours.data(), " ff0102\n", 1, 2), 0);
}

// Keeps each call in order. A null text is recorded as a visible word, since a std::string must
// not be built from a null pointer.
class RecordingProgress : public QvProgressSink {
 public:
  void SetProgress(int percent, const char* text) override {
    calls.emplace_back(percent, text ? text : "(null)");
  }
  std::vector<std::pair<int, std::string>> calls;
};

// Percent 100 is the closing call. It repeats the text of the second pass, so a sink has to go by
// the number and not by the text.
TEST_F(ObjReaderTest, ProgressIsReportedBeforeEachPassAndHiddenAfter) {
  const std::string path = dir.Path("progress.obj");
  WriteFileText(path, std::string(kQuad) + "f 1 2 3\n");
  RecordingProgress progress;
  ModelPtr model(QvObjReader::ReadObj(path, &progress));
  ASSERT_TRUE(model);
  const std::vector<std::pair<int, std::string>> expected = {
      {0, "Scanning file..."}, {50, "Reading file..."}, {100, "Reading file..."}};
  EXPECT_EQ(progress.calls, expected);

  // A refused file still hides the window.
  WriteFileText(path, std::string(kQuad) + "f 1 2 9\n");
  RecordingProgress failed;
  // Wrapping the raw result means that a model returned against expectation is still released.
  EXPECT_FALSE(ModelPtr(QvObjReader::ReadObj(path, &failed)));
  ASSERT_FALSE(failed.calls.empty());
  EXPECT_EQ(failed.calls.back().first, 100);
}

// Each case must be refused by both readers, and the triangle reader's message must also name the
// file. For the polygon reader only a message of some kind is required, so its wording may differ.
TEST_F(ObjReaderTest, MalformedFilesAreRefusedWithAMessage) {
  const std::string q = kQuad;
  // Some inputs are chosen to look valid after a careless conversion. 4294967299 is 2^32 + 3 and
  // would become vertex 3 if cut to 32 bits. With four vertices -5 resolves to 4 + 1 - 5 = 0, the
  // unused slot. -5e31 fits in a float and is refused all the same, so the limit on coordinates is
  // tighter than the type's.
  const std::vector<BadObj> cases = {
      {"empty file", "", "no vertices"},
      {"only comments", "# nothing here\n\n", "no vertices"},
      {"index zero", q + "f 0 1 2\n", "index 0"},
      {"texture index zero", q + "vt 0 0\nf 1/1 2/0 3/1\n", "texture coordinate index 0"},
      {"normal index zero", q + "vn 0 0 1\nf 1//1 2//1 3//0\n", "normal index 0"},
      {"index beyond the vertices", q + "f 1 2 5\n", "vertex index 5"},
      {"relative index before the first vertex", q + "f -1 -2 -5\n", "vertex index -5"},
      {"texture index without coordinates", q + "f 1/1 2/1 3/1\n", "texture coordinate index 1"},
      {"normal index out of range", q + "vn 0 0 1\nf 1//1 2//2 3//1\n", "normal index 2"},
      {"truncated vertex", q + "f 1 2 3\nv 1 2", "vertex has 2 of its 3 values"},
      {"malformed corner", q + "f 1/x 2 3\n", "not of the form"},
      {"letters as coordinate", "v 1 two 3\nv 0 0 0\nv 1 1 1\nf 1 2 3\n", "is not a number"},
      {"NaN coordinate", q + "v nan 0 0\nf 1 2 3\n", "is not a number"},
      {"infinite coordinate", q + "v 1e40 0 0\nf 1 2 3\n", "out of range"},
      {"huge coordinate", q + "v 0 -5e31 0\nf 1 2 3\n", "out of range"},
      // Kept values: an old spelling of infinity is no number followed by
      // a comment.
      {"old infinity in a coordinate", q + "v 0 0 1.#INF00\nf 1 2 3\n", "is not a number"},
      {"NaN texture coordinate", q + "vt 0.5 nan\nf 1 2 3\n", "is not a number"},
      {"old NaN texture coordinate", q + "vt 0.5 -1.#IND\nf 1 2 3\n", "is not a number"},
      {"index beyond long long", q + "f 1 2 99999999999999999999\n", "too large"},
      // 2^64 + 3: a product that wraps would read it as vertex 3.
      {"index that wraps past 64 bits", q + "f 1 2 18446744073709551619\n", "too large"},
      {"texture index that wraps", q + "vt 0 0\nf 1/18446744073709551617 2/1 3/1\n", "too large"},
      {"index beyond int", q + "f 1 2 4294967299\n", "vertex index 4294967299"},
  };
  for (const BadObj& c : cases) {
    std::string error;
    EXPECT_FALSE(Read(c.text, &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(".obj"), std::string::npos) << c.name << ": " << error;
    std::string polygonError;
    EXPECT_FALSE(ReadPolygons(c.text, &polygonError)) << c.name;
    EXPECT_FALSE(polygonError.empty()) << c.name;
  }
}

TEST_F(ObjReaderTest, AnIndexTooLargeNamesItsLine) {
  std::string error;
  EXPECT_FALSE(Read(std::string(kQuad) + "f 1 2 3\nf 1 2 18446744073709551619\n", &error));
  EXPECT_NE(error.find(".obj:6: face corner \"18446744073709551619\" holds an index too large"),
            std::string::npos)
      << error;
}

TEST_F(ObjReaderTest, ErrorNamesTheLine) {
  std::string error;
  EXPECT_FALSE(Read(std::string(kQuad) + "\nf 1 2 3\nf 1 2 7\n", &error));
  EXPECT_NE(error.find(".obj:7: "), std::string::npos) << error;
}

// The second call passes no error string, so a failure has to work without a place to put the
// message.
TEST_F(ObjReaderTest, MissingFileReturnsNullFromBothForms) {
  std::string error;
  EXPECT_FALSE(ModelPtr(QvObjReader::ReadObj(dir.Path("absent.obj"), nullptr, &error)));
  EXPECT_NE(error.find("Cannot open"), std::string::npos) << error;
  EXPECT_FALSE(ModelPtr(QvObjReader::ReadObjPolygons(dir.Path("absent.obj"))));
}

// Covers line ends of two characters, leading blanks, a fourth value on a vertex and a comment
// behind data. "vp" must not be taken for "v": the vertex count would be 4 and the face would
// still load.
TEST_F(ObjReaderTest, CommentsBlankLinesAndOtherStatementsAreSkipped) {
  ModelPtr model = Read(
      "# header\r\n"
      "mtllib x.mtl\r\n"
      "o thing\r\n"
      "\r\n"
      "   v 0 0 0 1.0\r\n"
      "v 1 0 0\r\n"
      "v 0 1 0 # trailing comment\r\n"
      "vp 0.5 0.5\r\n"
      "usemtl red\r\n"
      "s off\r\n"
      "f 1 2 3 # a face\r\n"
      "l 1 2\r\n");
  ASSERT_TRUE(model);
  EXPECT_EQ(model->vertexCount, 3u);
  EXPECT_EQ(model->triangleCount, 1u);
  // The y value of vertex 3, which was read from the line with the trailing comment.
  EXPECT_EQ(model->vertices[3 * 3 + 1], 1.0f);
}

TEST_F(ObjReaderTest, LongLinesAreReadWhole) {
  // One face line far longer than a read block boundary's worth of corners.
  std::string text;
  for (int i = 0; i < 3; ++i)
    text += "v " + std::to_string(i) + " " + std::to_string(i * i) + " 1\n";
  // This one line holds 5 << 20 = 5242880 letters, and the face behind it must still be found.
  std::string comment = "# " + std::string(5 << 20, 'x') + "\n";
  ModelPtr model = Read(text + comment + "f 1 2 3\n");
  ASSERT_TRUE(model);
  EXPECT_EQ(model->triangleCount, 1u);
}

TEST_F(ObjReaderTest, LinesAcrossReadBlockBoundariesAreReadWhole) {
  // Several blocks' worth of lines of varying length, so that lines and
  // numbers straddle the places where one read of the file ends.
  const int n = 300000;
  std::string text;
  text.reserve(size_t(n) * 48);
  for (int i = 1; i <= n; ++i) {
    // The zeros in front of the last number vary the line length without changing the value: i = 8
    // gives "v 8.5 -8.25 01e-2".
    text += "v " + std::to_string(i) + ".5 -" + std::to_string(i % 977) + ".25 " +
            std::string(static_cast<size_t>(i % 7), '0') + "1e-2\n";
  }
  // n is a multiple of 3, so the faces use each vertex once and the last one starts at n - 2.
  for (int i = 1; i + 2 <= n; i += 3) {
    text +=
        "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
  }
  // Guards the test itself: with less than 8 MiB of text it might no longer cross the block ends
  // it is meant to cross.
  ASSERT_GT(text.size(), size_t(2) << 22);
  ModelPtr model = Read(text);
  ASSERT_TRUE(model);
  ASSERT_EQ(model->vertexCount, static_cast<uint32_t>(n));
  ASSERT_EQ(model->triangleCount, static_cast<uint32_t>(n / 3));
  for (int i = 1; i <= n; ++i) {
    // Exact comparison is right here. Values up to 300000.5 with steps of a quarter or a half fit
    // in the 24 significant bits of a float, and 0.01f is the nearest float to the decimal.
    ASSERT_EQ(model->vertices[3 * i], static_cast<float>(i) + 0.5f) << i;
    ASSERT_EQ(model->vertices[3 * i + 1], -(static_cast<float>(i % 977) + 0.25f)) << i;
    ASSERT_EQ(model->vertices[3 * i + 2], 0.01f) << i;
  }
  EXPECT_EQ(Corners(model->triangles[n / 3 - 1]), (std::array<int, 3>{n - 2, n - 1, n}));
}

// Channels are cut down to whole numbers, not rounded: a hue of 90 gives 127.5 and so 127. At
// 357.1875 blue is 2.8125 / 60 * 255 = 11.95, which becomes 11. A hue of 360 gives the same red as
// 0.
TEST(ObjGroupColours, HuesGiveTheDocumentedChannels) {
  struct Case {
    float hue;
    std::array<float, 3> rgb;
  };
  const Case cases[] = {
      {0.0f, {255, 0, 0}},   {90.0f, {127, 255, 0}},  {180.0f, {0, 255, 255}},
      {360.0f, {255, 0, 0}}, {300.0f, {255, 0, 255}}, {357.1875f, {255, 0, 11}},
  };
  for (const Case& c : cases) {
    float rgb[3];
    QvObjModel::HsvToRgb(c.hue, 1.0f, 1.0f, rgb);
    EXPECT_EQ((std::array<float, 3>{rgb[0], rgb[1], rgb[2]}), c.rgb) << "hue " << c.hue;
  }
  float grey[3];
  QvObjModel::HsvToRgb(123.0f, 0.0f, 0.5f, grey);
  EXPECT_EQ((std::array<float, 3>{grey[0], grey[1], grey[2]}),
            (std::array<float, 3>{127, 127, 127}));
}

// With full saturation and value, a hue leaves at least one channel at 255 and at least one at 0,
// whichever hue the sequence yields.
TEST(ObjGroupColours, NewGroupsAreFullySaturated) {
  QvObjModel model;
  for (int i = 0; i < 20; ++i) {
    const QvObjGroup* g = QvObjModel::FindOrAddGroup(&model, "g" + std::to_string(i));
    int full = 0, zero = 0;
    for (unsigned char c : g->colour) {
      full += c == 255;
      zero += c == 0;
    }
    EXPECT_GE(full, 1);
    EXPECT_GE(zero, 1);
  }
  EXPECT_EQ(model.groupCount, 20u);
  // Asking again for a known name returns the same node and leaves groupCount alone.
  EXPECT_EQ(QvObjModel::FindOrAddGroup(&model, "g3"), QvObjModel::FindGroup(&model, "g3"));
  EXPECT_EQ(model.groupCount, 20u);
}

// RestartGroupColours takes no model: the sequence is shared by the models of a process, and
// earlier tests have already drawn from it. It must be restarted before the first group is added
// for the colours to be predictable.
TEST(ObjGroupColours, FollowTheRunsOwnSequenceWhateverElseDrawsNumbers) {
  // The first colour of a run: glibc's first rand() number, 1804289383,
  // gives k = 103, a hue of 144.84375 degrees.
  QvObjModel::RestartGroupColours();
  QvObjModel first;
  const QvObjGroup* world = QvObjModel::FindOrAddGroup(&first, "world");
  float rgb[3];
  // The hue lies between green and cyan: red is 0, green 255 and blue 24.84375 / 60 * 255 = 105.6,
  // cut to 105.
  QvObjModel::HsvToRgb(103 * 360.0f / 256.0f, 1.0f, 1.0f, rgb);
  EXPECT_EQ((std::array<int, 3>{world->colour[0], world->colour[1], world->colour[2]}),
            (std::array<int, 3>{int(rgb[0]), int(rgb[1]), int(rgb[2])}));
  for (int i = 0; i < 5; ++i) QvObjModel::FindOrAddGroup(&first, "g" + std::to_string(i));

  // The same groups again, with other users of rand() in between.
  QvObjModel::RestartGroupColours();
  QvObjModel second;
  // Another seed and extra draws would shift the colours if they were taken from rand() itself.
  std::srand(99);
  for (int i = 0; i < 7; ++i) (void)std::rand();
  QvObjModel::FindOrAddGroup(&second, "world");
  (void)std::rand();
  for (int i = 0; i < 5; ++i) QvObjModel::FindOrAddGroup(&second, "g" + std::to_string(i));
  // Both lists were filled with the same names in the same order, so stepping through them
  // together pairs equal groups.
  for (const QvObjGroup *a = first.groups, *b = second.groups; a && b; a = a->next, b = b->next)
    EXPECT_EQ(std::vector<int>(a->colour, a->colour + 3),
              std::vector<int>(b->colour, b->colour + 3))
        << a->name;
  // Seed 1 is the state the C library starts in, so later tests do not inherit the seed set above.
  std::srand(1);
}

// ParseReal moves the pointer it is given past the number, so comparing it with the end shows that
// the whole input was used. strtof gives the reference value. 16777217 is 2^24 + 1, halfway
// between two floats, and rounds to the even one, 16777216.
TEST(TextNumbers, RealsMatchCorrectRounding) {
  const char* const inputs[] = {"0",
                                "-0",
                                "1",
                                "0.1",
                                "-2.5",
                                "+3.25",
                                "1e-3",
                                "-.5",
                                "2.",
                                "1.5E+2",
                                "123456.789",
                                "3.4028235e38",
                                "1.17549435e-38",
                                "0.000000001",
                                "123456789012345678901234",
                                "1.0000000000000000001",
                                "7.038531e-26",
                                "9.999999e-1",
                                "16777217"};
  for (const char* input : inputs) {
    const std::string text(input);
    const char* p = text.data();
    float value = 0.0f;
    ASSERT_TRUE(QvTextNumbers::ParseReal(p, text.data() + text.size(), value)) << input;
    EXPECT_EQ(p, text.data() + text.size()) << input;
    EXPECT_EQ(value, std::strtof(input, nullptr)) << input;
  }
  // A number needs at least one digit, and the words for NaN and infinity are not accepted.
  for (const char* bad : {"", "-", ".", "e5", "nan", "inf", "+"}) {
    const std::string text(bad);
    const char* p = text.data();
    float value;
    EXPECT_FALSE(QvTextNumbers::ParseReal(p, text.data() + text.size(), value)) << bad;
  }
  const std::string big = "1e39";
  const char* p = big.data();
  float value;
  // A number too large for a float still parses and gives infinity. The caller must check for this
  // itself, as the reader does when it reports a coordinate out of range.
  ASSERT_TRUE(QvTextNumbers::ParseReal(p, big.data() + big.size(), value));
  EXPECT_TRUE(std::isinf(value));
}

}  // namespace

namespace {

// The comparison uses plain inequality, which also holds at the ends of the range: a value too
// large is infinity on both sides, one too small is zero on both.
TEST(TextNumbers, RandomDecimalsRoundLikeStrtof) {
  // Deterministic pseudo-random decimals of 1 to 17 digits across the float
  // range, written the way mesh exporters write them.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state]() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  int mismatches = 0;
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(next() % 17);
    std::string text = next() % 2 ? "-" : "";
    std::string mantissa;
    for (int d = 0; d < digits; ++d) mantissa.push_back(static_cast<char>('0' + next() % 10));
    // The point may stand at either end: for the digits 123, 0 gives ".123" and 3 gives "123.".
    const int point = static_cast<int>(next() % (digits + 1));
    text += mantissa.substr(0, point) + "." + mantissa.substr(point);
    if (text == "." || text == "-.") text += "0";
    // The cast has to come before the subtraction, since the generator's type is unsigned. The
    // exponent runs from -45 to 34.
    if (next() % 3 == 0) text += "e" + std::to_string(static_cast<int>(next() % 80) - 45);
    const char* p = text.data();
    float value = 0.0f;
    ASSERT_TRUE(QvTextNumbers::ParseReal(p, text.data() + text.size(), value)) << text;
    const float expected = std::strtof(text.c_str(), nullptr);
    if (value != expected) {
      ++mismatches;
      ADD_FAILURE() << text << " gives " << value << " instead of " << expected;
      // Stops after the sixth mismatch, so that a broken parser does not fill the log with up to
      // 200000 failures.
      if (mismatches > 5) break;
    }
  }
}

}  // namespace
