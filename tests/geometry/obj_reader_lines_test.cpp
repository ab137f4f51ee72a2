// How the OBJ readers cut a file into lines: LF, CR LF and a CR alone each
// end a line, a backslash at a line's end continues only a statement that
// holds data, and statements the readers do not read are counted, never
// passed over in silence.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fixtures/QvFixtures.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvObjReader.h"

namespace {

struct ModelDeleter {
  void operator()(QvObjModel* model) const { QvObjModel::Delete(model); }
};
using ModelPtr = std::unique_ptr<QvObjModel, ModelDeleter>;

class ObjLines : public ::testing::Test {
 protected:
  std::string Write(const std::string& text) {
    const std::string path = dir.Path("lines_" + std::to_string(counter++) + ".obj");
    WriteFileText(path, text);
    return path;
  }
  ModelPtr Read(const std::string& text, std::string* error = nullptr) {
    return ModelPtr(QvObjReader::ReadObj(Write(text), nullptr, error));
  }
  ModelPtr ReadPolygons(const std::string& text, std::string* error = nullptr) {
    return ModelPtr(QvObjReader::ReadObjPolygons(Write(text), error));
  }
  QvTempDir dir;
  int counter = 0;
};

// Every line break of an LF text replaced by `lineEnd`.
std::string WithLineEnds(const std::string& text, const std::string& lineEnd) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += lineEnd;
    } else {
      out += c;
    }
  }
  return out;
}

// The line breaks taking turns: LF, CR LF, CR.
std::string WithMixedLineEnds(const std::string& text) {
  static const char* const kEnds[] = {"\n", "\r\n", "\r"};
  std::string out;
  int k = 0;
  for (char c : text) {
    if (c == '\n') {
      out += kEnds[k++ % 3];
    } else {
      out += c;
    }
  }
  return out;
}

// What a reader made of a file, in a form two reads can be compared by.
struct Summary {
  std::vector<float> vertices, normals, texCoords;
  std::vector<unsigned char> colours;
  std::vector<int> corners;  // vertex, texture and normal indices of every triangle
  std::vector<std::string> groups;
  std::vector<std::vector<int>> groupTriangles;
  uint32_t shortFaces = 0, lines = 0, unread = 0;

  bool operator==(const Summary& o) const {
    return vertices == o.vertices && normals == o.normals && texCoords == o.texCoords &&
           colours == o.colours && corners == o.corners && groups == o.groups &&
           groupTriangles == o.groupTriangles && shortFaces == o.shortFaces && lines == o.lines &&
           unread == o.unread;
  }
};

Summary Summarise(const QvObjModel* model) {
  Summary s;
  s.vertices = model->vertices;
  s.normals = model->normals;
  s.texCoords = model->texCoords;
  s.colours = model->colours;
  for (uint32_t t = 0; t < model->triangleCount; ++t) {
    const QvObjTriangle& tri = model->triangles[t];
    for (int k = 0; k < 3; ++k) {
      s.corners.insert(s.corners.end(),
                       {tri.vertexIndices[k], tri.texCoordIndices[k], tri.normalIndices[k]});
    }
  }
  for (const QvObjGroup* g = model->groups; g; g = g->next) {
    s.groups.push_back(g->name);
    s.groupTriangles.push_back(g->triangles);
  }
  s.shortFaces = model->shortFaceCount;
  s.lines = model->lineCount;
  s.unread = model->unreadStatementCount;
  return s;
}

// A small mesh with every kind of statement, its first line a comment.
const char* const kMesh =
    "# exported by a program of old\n"
    "mtllib box.mtl\n"
    "o box\n"
    "v 0 0 0\n"
    "v 1 0 0\n"
    "v 1 1 0\n"
    "v 0 1 0\n"
    "v 0.5 0.5 1\n"
    "#MRGB ff102030ff405060\n"
    "vt 0 0\n"
    "vt 1 0\n"
    "vt 1 1\n"
    "vn 0 0 1\n"
    "vn 0 0 -1\n"
    "g base\n"
    "usemtl grey\n"
    "s 1\n"
    "f 1/1/1 2/2/1 3/3/1 4/1/1\n"
    "g top\n"
    "f 1 2 5\n"
    "f 2//2 3//2 5//2\n"
    "l 1 5\n";

TEST_F(ObjLines, EveryKindOfLineEndReadsTheSameMesh) {
  std::string error;
  ModelPtr lf = Read(kMesh, &error);
  ASSERT_TRUE(lf) << error;
  ASSERT_EQ(lf->vertexCount, 5u);
  ASSERT_EQ(lf->triangleCount, 4u);
  const Summary expected = Summarise(lf.get());
  ModelPtr lfPolygons = ReadPolygons(kMesh, &error);
  ASSERT_TRUE(lfPolygons) << error;
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"CR LF", WithLineEnds(kMesh, "\r\n")},
      {"CR alone", WithLineEnds(kMesh, "\r")},
      {"LF, CR LF and CR in turn", WithMixedLineEnds(kMesh)},
      {"CR alone, no break after the last line",
       WithLineEnds(std::string(kMesh).substr(0, std::string(kMesh).size() - 1), "\r")},
  };
  for (const Case& c : cases) {
    ModelPtr model = Read(c.text, &error);
    ASSERT_TRUE(model) << c.name << ": " << error;
    EXPECT_TRUE(Summarise(model.get()) == expected) << c.name;
    ModelPtr polygons = ReadPolygons(c.text, &error);
    ASSERT_TRUE(polygons) << c.name << ": " << error;
    EXPECT_EQ(polygons->polygonCount, lfPolygons->polygonCount) << c.name;
    EXPECT_EQ(polygons->lineEdges, lfPolygons->lineEdges) << c.name;
  }
}

TEST_F(ObjLines, AnErrorNamesItsLineWhateverEndsTheLines) {
  // Line 7 names a vertex the file does not have.
  const std::string text = "# first\nv 0 0 0\nv 1 0 0\n\nv 0 1 0\nf 1 2 3\nf 1 2 4\n";
  for (const char* lineEnd : {"\n", "\r\n", "\r"}) {
    std::string error;
    EXPECT_FALSE(Read(WithLineEnds(text, lineEnd), &error));
    EXPECT_NE(error.find(".obj:7: vertex index 4"), std::string::npos) << error;
  }
}

TEST_F(ObjLines, ABackslashContinuesOnlyStatementsThatHoldData) {
  const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
  struct Case {
    const char* statement;
    std::string text;  // a line ending in a backslash, and the line after it
    uint32_t vertices, triangles;
    std::string group;  // the group the file's last face is in
  };
  const Case cases[] = {
      // A closing backslash elsewhere is text of its line, and the next
      // line is read on its own.
      {"#", square + "# exported from C:\\Models\\\nf 1 2 3\n", 4, 1, "world"},
      {"# before a vertex", square + "# C:\\Models\\\nv 0 0 1\nf 1 2 5\n", 5, 1, "world"},
      {"g", square + "g C:\\parts\\\nf 1 2 3\n", 4, 1, "C:\\parts\\"},
      {"o", square + "o shelf\\\nf 1 2 3\n", 4, 1, "world"},
      {"usemtl", square + "usemtl wood\\\nf 1 2 3\n", 4, 1, "world"},
      {"mtllib", square + "mtllib C:\\Materials\\\nf 1 2 3\n", 4, 1, "world"},
      {"comment after a face", square + "f 1 2 3 # see C:\\notes\\\nf 1 3 4\n", 4, 2, "world"},
      // Data lines go on.
      {"v", "v 0 0 \\\n0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 3, 1, "world"},
      {"vt", square + "vt 0.5 \\\n0.5\nf 1/1 2/1 3/1\n", 4, 1, "world"},
      {"vn", square + "vn 0 \\\n0 1\nf 1//1 2//1 3//1\n", 4, 1, "world"},
      {"f", square + "f 1 2 \\\n3 4\n", 4, 2, "world"},
      {"f over three lines", square + "f 1 \\\n2 \\\n3\n", 4, 1, "world"},
  };
  for (const Case& c : cases) {
    for (const char* lineEnd : {"\n", "\r\n", "\r"}) {
      const std::string text = WithLineEnds(c.text, lineEnd);
      SCOPED_TRACE(::testing::PrintToString(text));
      std::string error;
      ModelPtr model = Read(text, &error);
      ASSERT_TRUE(model) << c.statement << ": " << error;
      EXPECT_EQ(model->vertexCount, c.vertices) << c.statement;
      EXPECT_EQ(model->triangleCount, c.triangles) << c.statement;
      const int last = static_cast<int>(model->triangleCount) - 1;
      for (const QvObjGroup* g = model->groups; g; g = g->next) {
        if (!g->triangles.empty() && g->triangles.back() == last) {
          EXPECT_EQ(g->name, c.group) << c.statement;
        }
      }
      ModelPtr polygons = ReadPolygons(text, &error);
      ASSERT_TRUE(polygons) << c.statement << ": " << error;
      EXPECT_EQ(polygons->vertexCount, c.vertices) << c.statement;
    }
  }
}

TEST_F(ObjLines, ContinuedValuesAreReadWhole) {
  ModelPtr model = Read(
      "v 1 \\\r\n2 \\\r\n3\r\nv 4 5 6\rvt 0.25 \\\r0.75\nvn 0 \\\n0 1\nf 1/1/1 \\\r\n2/1/1 "
      "1/1/1\n");
  ASSERT_TRUE(model);
  ASSERT_EQ(model->vertexCount, 2u);
  EXPECT_EQ(std::vector<float>(model->vertices.begin() + 3, model->vertices.end()),
            (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(std::vector<float>(model->texCoords.begin() + 2, model->texCoords.end()),
            (std::vector<float>{0.25f, 0.75f}));
  EXPECT_EQ(std::vector<float>(model->normals.begin() + 3, model->normals.end()),
            (std::vector<float>{0, 0, 1}));
  EXPECT_EQ(model->triangleCount, 1u);
}

// The same mesh written many ways: random line ends, data lines continued at
// random places, comments and settings that end in a backslash. Each way
// must read into the mesh written plainly.
TEST_F(ObjLines, RandomlyWrittenFilesReadAsTheirPlainForm) {
  std::mt19937 rng(1110111);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int file = 0; file < 40; ++file) {
    // The statements of one mesh, each a list of words.
    std::vector<std::vector<std::string>> statements;
    const int vertices = 4 + pick(30);
    statements.push_back({"#", "written", "by", "test"});
    for (int v = 0; v < vertices; ++v) {
      statements.push_back({"v", std::to_string(pick(200) - 100) + "." + std::to_string(pick(100)),
                            std::to_string(pick(200) - 100), std::to_string(pick(50)) + ".5"});
    }
    statements.push_back({"vt", "0.25", "0.5"});
    statements.push_back({"vn", "0", "0", "1"});
    for (int f = 0; f < 3 + pick(20); ++f) {
      if (pick(6) == 0) statements.push_back({"g", "part" + std::to_string(pick(4))});
      if (pick(8) == 0) statements.push_back({"usemtl", "m" + std::to_string(pick(3))});
      std::vector<std::string> face = {"f"};
      const int corners = 3 + pick(4);
      const int form = pick(3);
      for (int k = 0; k < corners; ++k) {
        const std::string v = std::to_string(1 + pick(vertices));
        face.push_back(form == 0 ? v : form == 1 ? v + "/1" : v + "/1/1");
      }
      statements.push_back(face);
    }
    std::string plain, written;
    for (const auto& words : statements) {
      for (size_t k = 0; k < words.size(); ++k) plain += (k ? " " : "") + words[k];
      plain += "\n";
      static const char* const kEnds[] = {"\n", "\r\n", "\r"};
      auto lineEnd = [&] { return std::string(kEnds[pick(3)]); };
      if (pick(5) == 0) written += "# saved in C:\\Users\\me\\" + lineEnd();
      if (pick(7) == 0) written += "mtllib D:\\lib\\" + lineEnd();
      const bool data = words[0] != "#" && words[0] != "g" && words[0] != "usemtl";
      for (size_t k = 0; k < words.size(); ++k) {
        written += words[k];
        if (k + 1 == words.size()) break;
        // A data line may break after any of its words but the last.
        written += data && pick(4) == 0 ? " \\" + lineEnd() : std::string(" ");
      }
      written += lineEnd();
    }
    SCOPED_TRACE(::testing::PrintToString(written));
    std::string error;
    ModelPtr expected = Read(plain, &error);
    ASSERT_TRUE(expected) << error;
    ModelPtr model = Read(written, &error);
    ASSERT_TRUE(model) << error;
    EXPECT_TRUE(Summarise(model.get()) == Summarise(expected.get()));
    ModelPtr polygons = ReadPolygons(written, &error);
    ASSERT_TRUE(polygons) << error;
    EXPECT_EQ(polygons->polygonCount, expected->polygonCount);
    if (HasFailure()) return;
  }
}

TEST_F(ObjLines, StatementsNotReadAreCountedAndSettingsAreNot) {
  const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  struct Case {
    const char* name;
    std::string lines;
    uint32_t unread;
    const char* first;
  };
  const Case cases[] = {
      {"settings only",
       "o a\ns off\nusemtl red\nmtllib a.mtl\nlod 1\nmg 1 0.5\nmaplib x\nusemap y\n"
       "bevel off\nc_interp on\nd_interp on\nshadow_obj s.obj\ntrace_obj t.obj\n",
       0, ""},
      {"points", "p 1 2\np 3\n", 2, "p"},
      {"parameter vertex", "vp 0.5 0.5\n", 1, "vp"},
      {"a curve", "cstype bspline\ndeg 3\ncurv 0 1 1 2 3 1\nparm u 0 0 0 0 1 1 1 1\nend\n", 5,
       "cstype"},
      {"an unknown word", "colour 1 0 0\nv 1 1 1\n", 1, "colour"},
      {"a word of many letters", "abcdefghijklmnopqrstuvwxyz0123456789 1\n", 1,
       "abcdefghijklmnopqrstuvwx"},
  };
  for (const Case& c : cases) {
    for (const bool polygons : {false, true}) {
      std::string error;
      ModelPtr model =
          polygons ? ReadPolygons(triangle + c.lines, &error) : Read(triangle + c.lines, &error);
      ASSERT_TRUE(model) << c.name << ": " << error;
      EXPECT_EQ(model->unreadStatementCount, c.unread) << c.name;
      EXPECT_EQ(model->firstUnreadStatement, c.first) << c.name;
    }
  }
}

TEST_F(ObjLines, ColoursOnVertexLinesAreCountedAsLeftOut) {
  const std::string faces = "f 1 2 3\n";
  struct Case {
    const char* name;
    std::string vertices;
    uint32_t colours;
  };
  const Case cases[] = {
      {"positions only", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", 0},
      {"a weight", "v 0 0 0 1\nv 1 0 0 1.0\nv 0 1 0\n", 0},
      {"colours", "v 0 0 0 1 0 0\nv 1 0 0 0.5 0.5 0.5 # grey\nv 0 1 0\n", 2},
      {"a comment after the position", "v 0 0 0 # 1 0 0\nv 1 0 0#1 1 1\nv 0 1 0\n", 0},
      {"a colour continued", "v 0 0 0 \\\n1 0 0\nv 1 0 0\nv 0 1 0\n", 1},
  };
  for (const Case& c : cases) {
    for (const bool polygons : {false, true}) {
      std::string error;
      const std::string text = c.vertices + faces;
      ModelPtr model = polygons ? ReadPolygons(text, &error) : Read(text, &error);
      ASSERT_TRUE(model) << c.name << ": " << error;
      EXPECT_EQ(model->unreadColourCount, c.colours) << c.name;
      EXPECT_EQ(model->vertices[3 * 2], 1.0f) << c.name;
    }
  }
}

TEST(ObjLeftOut, NamesWhatTheReadersLeftOut) {
  QvObjModel model;
  EXPECT_EQ(QvObjModel::UnreadLeftOut(&model, "the reference mesh"), "");
  EXPECT_EQ(QvObjModel::UnreadLeftOut(nullptr, "the reference mesh"), "");
  model.unreadStatementCount = 1;
  model.firstUnreadStatement = "curv";
  EXPECT_EQ(QvObjModel::LeftOut(&model, "the reference mesh"),
            "Left out 1 line of the reference mesh that is not read (\"curv\").\n");
  model.unreadStatementCount = 7;
  model.unreadElementCount = 3;
  model.unreadElementNames = "edge, material";
  model.degenerateStripTriangleCount = 2;
  EXPECT_EQ(QvObjModel::LeftOut(&model, "the custom cage"),
            "Left out 7 lines of the custom cage that are not read (the first: \"curv\").\n"
            "Left out 3 PLY elements of the custom cage that are not read (edge, material).\n"
            "Left out 2 triangles of the triangle strips of the custom cage that repeat a "
            "corner.\n");
  QvObjModel colours;
  colours.unreadColourCount = 1;
  EXPECT_EQ(QvObjModel::UnreadLeftOut(&colours, "the reference mesh"),
            "Left out the colour of 1 vertex of the reference mesh given on its v line.\n");
  colours.unreadColourCount = 40;
  EXPECT_EQ(QvObjModel::UnreadLeftOut(&colours, "the custom cage"),
            "Left out the colours of 40 vertices of the custom cage given on their v lines.\n");
  QvObjModel one;
  one.unreadElementCount = 1;
  one.unreadElementNames = "face";
  one.degenerateStripTriangleCount = 1;
  EXPECT_EQ(QvObjModel::UnreadLeftOut(&one, "the reference mesh"),
            "Left out 1 PLY element of the reference mesh that is not read (face).\n"
            "Left out 1 triangle of the triangle strips of the reference mesh that repeat a "
            "corner.\n");
}

}  // namespace
