// Files as other programs write them load whole, and as they were drawn:
// values the program does not keep, comments glued to values, continued
// lines, byte-order marks and faces of fewer than three corners refuse no
// file, and a concave face is split inside itself.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fixtures/QvFixtures.h"
#include "fixtures/QvPlyWriter.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvObjReader.h"
#include "geometry/QvPlyReader.h"

namespace {

struct ModelDeleter {
  void operator()(QvObjModel* model) const { QvObjModel::Delete(model); }
};
using ModelPtr = std::unique_ptr<QvObjModel, ModelDeleter>;

const char* const kSquare =
    "v 0 0 0\n"
    "v 1 0 0\n"
    "v 1 1 0\n"
    "v 0 1 0\n";

// An L of area 3 in a 2 x 2 square; its face starts beside the reflex
// corner (1, 1), from where a fan covers area 4 and folds a triangle over.
const char* const kLCorners =
    "v 0 0 0\n"
    "v 2 0 0\n"
    "v 2 1 0\n"
    "v 1 1 0\n"
    "v 1 2 0\n"
    "v 0 2 0\n";
const char* const kLFace = "f 3 4 5 6 1 2\n";
const double kLPositions[6][3] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};

std::string PlyHeader(const std::string& format, int vertices, int faces, bool normals) {
  return "ply\nformat " + format + " 1.0\nelement vertex " + std::to_string(vertices) +
         "\nproperty float x\nproperty float y\nproperty float z\n" +
         (normals ? "property float nx\nproperty float ny\nproperty float nz\n" : "") +
         "element face " + std::to_string(faces) +
         "\nproperty list uchar int vertex_indices\nend_header\n";
}

// A binary file of the given vertices (three coordinates, then three normal
// values when `normals`) and faces (0-based corners).
std::string BinaryPly(QvPlyWriter::Format format, const std::vector<std::vector<double>>& vertices,
                      const std::vector<std::vector<int>>& faces) {
  const bool normals = vertices[0].size() == 6;
  QvPlyWriter w(format);
  const std::string ascii = PlyHeader("ascii", static_cast<int>(vertices.size()),
                                      static_cast<int>(faces.size()), normals);
  // The writer adds its own first lines and end_header.
  const size_t from = ascii.find("element");
  w.Header(ascii.substr(from, ascii.find("end_header") - from));
  for (const auto& v : vertices)
    for (double value : v) w.Put("float", value);
  for (const auto& f : faces) {
    w.Put("uchar", static_cast<double>(f.size()));
    for (int c : f) w.Put("int", c);
  }
  return w.Text();
}

std::vector<std::vector<double>> LVertices() {
  std::vector<std::vector<double>> out;
  for (const auto& p : kLPositions) out.push_back({p[0], p[1], p[2]});
  return out;
}

std::vector<std::vector<double>> SquareVertices(bool normals) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::vector<double>> out = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  if (normals) {
    for (auto& v : out) v.insert(v.end(), {nan, nan, nan});
  }
  return out;
}

std::array<int, 3> Corners(const QvObjTriangle& t) {
  return {t.vertexIndices[0], t.vertexIndices[1], t.vertexIndices[2]};
}

double TriangleArea(const QvObjModel* model) {
  double area = 0;
  for (uint32_t t = 0; t < model->triangleCount; ++t) {
    const int* v = model->triangles[t].vertexIndices;
    const float* a = &model->vertices[3 * size_t(v[0])];
    const float* b = &model->vertices[3 * size_t(v[1])];
    const float* c = &model->vertices[3 * size_t(v[2])];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                         u[0] * w[1] - u[1] * w[0]};
    area += std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
  }
  return area;
}

struct DrawnFile {
  std::string name;
  std::string extension;  // "obj" or "ply"
  std::string bytes;
  uint32_t vertices, triangles, leftOut;
  double area;  // of all triangles together; < 0: not looked at
};

class ReaderTolerance : public ::testing::Test {
 protected:
  std::string Write(const DrawnFile& f) {
    const std::string path = dir.Path("drawn_" + std::to_string(counter++) + "." + f.extension);
    WriteFileText(path, f.bytes);
    return path;
  }
  QvTempDir dir;
  int counter = 0;
};

TEST_F(ReaderTolerance, FilesLoadWholeAndAsDrawn) {
  const std::string q = kSquare;
  const std::string l = kLCorners;
  const std::string bom = "\xEF\xBB\xBF";
  const std::string squareAsciiNormals = PlyHeader("ascii", 4, 2, true);
  const std::string squareAscii = PlyHeader("ascii", 4, 3, false);
  const std::vector<DrawnFile> files = {
      {"OBJ normal of nan", "obj", q + "vn nan nan nan\nvn 0 0 1\nf 1//1 2//2 3//2\n", 4, 1, 0,
       0.5},
      {"OBJ normals in the old spellings", "obj",
       q + "vn -1.#IND -1.#IND -1.#IND\nvn 1.#INF 0 0\nvn 0 -1.#QNAN 1\nvn inf 0 -inf\n"
           "f 1//1 2//2 3//3 4//4\n",
       4, 2, 0, 1.0},
      {"OBJ short normal", "obj", q + "vn 0 1\nf 1//1 2//1 3//1\n", 4, 1, 0, 0.5},
      {"OBJ comments glued to values", "obj",
       "v 0 0 0#a\nv 1 0 0#b\nv 1 1 0\nv 0 1 0\nvt 0 0#c\nvn 0 0 1#d\n"
       "f 1/1 2/1 3/1#e\nf 1//1 3//1 4//1# f\nf 1 2 3#\n",
       4, 3, 0, 1.5},
      {"OBJ face continued with a backslash", "obj", q + "f 1 2 \\\n3 4\n", 4, 2, 0, 1.0},
      {"OBJ vertex continued across CRLF", "obj",
       "v 0 0 0\r\nv 1 \\\r\n0 0\r\nv 0 1 0\r\nf 1 2 3 \\\r\n", 3, 1, 0, 0.5},
      {"OBJ byte-order mark before the first vertex", "obj",
       bom + "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 3, 1, 0, 0.5},
      {"OBJ face of two corners among good ones", "obj", q + "f 1 2 3\nf 3 4\nf 1 3 4\n", 4, 2, 1,
       1.0},
      {"OBJ faces of one and of no corners", "obj", q + "f 1 2 3\nf 2\nf\nf # none\n", 4, 1, 3,
       0.5},
      {"OBJ concave face", "obj", l + kLFace, 6, 4, 0, 3.0},
      {"OBJ concave face before its vertices", "obj", kLFace + l, 6, 4, 0, 3.0},
      {"OBJ concave face with texture and normal indices", "obj",
       l + "vt 0 0\nvn 0 0 1\nf 3/1/1 4/1/1 5/1/1 6/1/1 1/1/1 2/1/1\n", 6, 4, 0, 3.0},
      {"ASCII PLY normals of nan", "ply",
       squareAsciiNormals + "0 0 0 nan nan nan\n1 0 0 0 0 1\n1 1 0 inf -inf nan\n0 1 0 0 0 1\n"
                            "3 0 1 2\n3 0 2 3\n",
       4, 2, 0, 1.0},
      {"ASCII PLY normals in the old spellings", "ply",
       squareAsciiNormals + "0 0 0 -1.#IND -1.#IND -1.#IND\n1 0 0 1.#INF 0 0\n"
                            "1 1 0 -1.#QNAN 0 1\n0 1 0 0 0 1\n3 0 1 2\n3 0 2 3\n",
       4, 2, 0, 1.0},
      {"binary PLY normals of NaN", "ply",
       BinaryPly(QvPlyWriter::kLittle, SquareVertices(true), {{0, 1, 2}, {0, 2, 3}}), 4, 2, 0, 1.0},
      {"ASCII PLY byte-order mark", "ply",
       bom + squareAscii + "0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n3 0 2 3\n4 0 1 2 3\n", 4, 4, 0,
       2.0},
      {"ASCII PLY face of two corners among good ones", "ply",
       squareAscii + "0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n2 2 3\n3 0 2 3\n", 4, 2, 1, 1.0},
      {"binary PLY faces of two, one and no corners", "ply",
       BinaryPly(QvPlyWriter::kLittle, SquareVertices(false),
                 {{0, 1, 2}, {2, 3}, {1}, {}, {0, 2, 3}}),
       4, 2, 3, 1.0},
      {"big-endian PLY face of two corners", "ply",
       BinaryPly(QvPlyWriter::kBig, SquareVertices(false), {{0, 1}, {0, 1, 2, 3}}), 4, 2, 1, 1.0},
      {"ASCII PLY concave face", "ply",
       PlyHeader("ascii", 6, 1, false) +
           "0 0 0\n2 0 0\n2 1 0\n1 1 0\n1 2 0\n0 2 0\n6 2 3 4 5 0 1\n",
       6, 4, 0, 3.0},
      {"binary PLY concave face", "ply",
       BinaryPly(QvPlyWriter::kLittle, LVertices(), {{2, 3, 4, 5, 0, 1}}), 6, 4, 0, 3.0},
  };
  for (const DrawnFile& f : files) {
    const std::string path = Write(f);
    std::string error;
    ModelPtr model(f.extension == "obj" ? QvObjReader::ReadObj(path, nullptr, &error)
                                        : QvPlyReader::ReadPly(path, nullptr, &error));
    if (!model) {
      ADD_FAILURE() << f.name << ": " << error;
      continue;
    }
    EXPECT_EQ(model->vertexCount, f.vertices) << f.name;
    EXPECT_EQ(model->triangleCount, f.triangles) << f.name;
    EXPECT_EQ(model->shortFaceCount, f.leftOut) << f.name;
    ASSERT_EQ(model->groups->triangles.size(), model->triangleCount) << f.name;
    if (f.area >= 0) {
      EXPECT_NEAR(TriangleArea(model.get()), f.area, 1e-6) << f.name;
    }
    if (f.extension == "obj") {
      // The polygon model leaves out the same faces.
      ModelPtr polygons(QvObjReader::ReadObjPolygons(path, &error));
      ASSERT_TRUE(polygons) << f.name << ": " << error;
      EXPECT_EQ(polygons->shortFaceCount, f.leftOut) << f.name;
      EXPECT_EQ(polygons->vertexCount, f.vertices) << f.name;
    }
  }
}

TEST_F(ReaderTolerance, NormalsThatAreNoNumbersReadAsZeroAndTheRestAsWritten) {
  const std::string path =
      Write({"", "obj",
             std::string(kSquare) + "vn -1.#IND 0 1\nvn 0 0 1#up\nvn 0 nan 1\nf 1//1 2//2 3//3\n",
             0, 0, 0, 0});
  std::string error;
  ModelPtr model(QvObjReader::ReadObj(path, nullptr, &error));
  ASSERT_TRUE(model) << error;
  ASSERT_EQ(model->normalCount, 3u);
  const std::vector<float> expected = {0, 0, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(std::vector<float>(model->normals.begin() + 3, model->normals.end()), expected);
}

TEST_F(ReaderTolerance, ConcaveFaceKeepsItsCornersIndicesAndWinding) {
  const std::string path =
      Write({"", "obj",
             std::string(kLCorners) + "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 2 2\nvt 3 3\n" +
                 "f 3/3 4/4 5/5 6/6 1/1 2/2\n",
             0, 0, 0, 0});
  std::string error;
  ModelPtr model(QvObjReader::ReadObj(path, nullptr, &error));
  ASSERT_TRUE(model) << error;
  ASSERT_EQ(model->triangleCount, 4u);
  for (uint32_t t = 0; t < model->triangleCount; ++t) {
    const QvObjTriangle& tri = model->triangles[t];
    const float* a = &model->vertices[3 * size_t(tri.vertexIndices[0])];
    const float* b = &model->vertices[3 * size_t(tri.vertexIndices[1])];
    const float* c = &model->vertices[3 * size_t(tri.vertexIndices[2])];
    // Counter-clockwise seen from +z, as the face is written.
    EXPECT_GT((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]), 0) << t;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(tri.texCoordIndices[k], tri.vertexIndices[k]) << t;
  }
}

TEST_F(ReaderTolerance, AFaceOf64000CornersIsCoveredByItsTriangles) {
  // A ring of jagged radius, concave at most of its corners, as one face;
  // then a triangle, which keeps its place after the face's triangles.
  const int n = 64000;
  std::mt19937 rng(64000);
  std::string text, face = "f";
  std::vector<double> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    const double r = 1.0 + 0.3 * static_cast<double>(rng() % 1000) / 1000.0;
    char line[64];
    std::snprintf(line, sizeof line, "v %.6f %.6f 0\n", r * std::cos(a), r * std::sin(a));
    text += line;
    face += " " + std::to_string(i + 1);
  }
  const std::string path = Write({"", "obj", text + face + "\nf 1 2 3\n", 0, 0, 0, 0});
  std::string error;
  ModelPtr model(QvObjReader::ReadObj(path, nullptr, &error));
  ASSERT_TRUE(model) << error;
  ASSERT_EQ(model->triangleCount, static_cast<uint32_t>(n - 2 + 1));
  double polygon = 0;  // the ring's area, as read
  for (int i = 0; i < n; ++i) {
    const float* a = &model->vertices[3 * size_t(i + 1)];
    const float* b = &model->vertices[3 * size_t((i + 1) % n + 1)];
    polygon += (double(a[0]) * b[1] - double(b[0]) * a[1]) / 2;
  }
  std::vector<int> used(n + 1, 0);
  double area = 0;
  for (uint32_t t = 0; t + 1 < model->triangleCount; ++t) {
    const QvObjTriangle& tri = model->triangles[t];
    const float* a = &model->vertices[3 * size_t(tri.vertexIndices[0])];
    const float* b = &model->vertices[3 * size_t(tri.vertexIndices[1])];
    const float* c = &model->vertices[3 * size_t(tri.vertexIndices[2])];
    const double twice = (double(b[0]) - a[0]) * (double(c[1]) - a[1]) -
                         (double(b[1]) - a[1]) * (double(c[0]) - a[0]);
    // Each faces the way the ring is written; none folds over.
    ASSERT_GE(twice, 0) << t;
    area += twice / 2;
    for (int k = 0; k < 3; ++k) ++used[tri.vertexIndices[k]];
  }
  // Together they cover the ring once: its area, no more.
  EXPECT_NEAR(area, polygon, 1e-9 * polygon);
  for (int v = 1; v <= n; ++v) ASSERT_GE(used[v], 1) << "corner " << v << " in no triangle";
  EXPECT_EQ(Corners(model->triangles[n - 2]), (std::array<int, 3>{1, 2, 3}));
}

TEST(ReaderLeftOut, NamesFacesOfFewerThanThreeCorners) {
  QvObjModel model;
  EXPECT_EQ(QvObjModel::LeftOut(&model, "the reference mesh"), "");
  EXPECT_EQ(QvObjModel::ShortFacesLeftOut(nullptr, "the reference mesh"), "");
  model.shortFaceCount = 1;
  EXPECT_EQ(QvObjModel::LeftOut(&model, "the reference mesh"),
            "Left out 1 face of the reference mesh with fewer than three corners.\n");
  model.shortFaceCount = 3;
  model.lineCount = 1;
  model.lineEdgeCount = 2;
  EXPECT_EQ(QvObjModel::LeftOut(&model, "the custom cage"),
            "Left out 1 l lines (2 edges without a face) of the custom cage: only its faces are "
            "read.\nLeft out 3 faces of the custom cage with fewer than three corners.\n");
}

}  // namespace
