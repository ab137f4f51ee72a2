#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fixtures/QvFixtures.h"
#include "fixtures/QvPlyWriter.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvPlyFile.h"
#include "geometry/QvPlyReader.h"

namespace {

struct ModelDeleter {
  void operator()(QvObjModel* model) const { QvObjModel::Delete(model); }
};
using ModelPtr = std::unique_ptr<QvObjModel, ModelDeleter>;

std::array<int, 3> Corners(const QvObjTriangle& t) {
  return {t.vertexIndices[0], t.vertexIndices[1], t.vertexIndices[2]};
}

class PlyReaderTest : public ::testing::Test {
 protected:
  ModelPtr Read(const std::string& bytes, std::string* error = nullptr,
                std::string* log = nullptr) {
    const std::string path = dir.Path("mesh_" + std::to_string(counter++) + ".ply");
    WriteFileText(path, bytes);
    QvPlyReader::LogFunction logger;
    if (log) logger = [log](const std::string& text) { *log += text; };
    return ModelPtr(QvPlyReader::ReadPly(path, logger, error));
  }
  QvTempDir dir;
  int counter = 0;
};

const char* const kColouredSquare =
    "ply\n"
    "format ascii 1.0\n"
    "element vertex 4\n"
    "property float x\n"
    "property float y\n"
    "property float z\n"
    "property uchar red\n"
    "property uchar green\n"
    "property uchar blue\n"
    "element face 2\n"
    "property list uchar int vertex_indices\n"
    "end_header\n"
    "0 0 0 255 0 0\n"
    "1 0 0 0 255 0\n"
    "1 1 0 0 0 255\n"
    "0 1 0 10 20 30\n"
    "3 0 1 2\n"
    "4 0 1 2 3\n";

TEST_F(PlyReaderTest, ColouredFacesAreFannedIntoWorld) {
  std::string log;
  ModelPtr model = Read(kColouredSquare, nullptr, &log);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->type, 1);
  EXPECT_EQ(model->vertexCount, 4u);
  EXPECT_EQ(model->hasColours, 4);
  ASSERT_EQ(model->triangleCount, 3u);
  EXPECT_EQ(Corners(model->triangles[0]), (std::array<int, 3>{1, 2, 3}));
  EXPECT_EQ(Corners(model->triangles[1]), (std::array<int, 3>{1, 2, 3}));
  EXPECT_EQ(Corners(model->triangles[2]), (std::array<int, 3>{1, 3, 4}));
  EXPECT_EQ(model->normalCount, 0u);
  EXPECT_EQ(model->texCoordCount, 0u);
  ASSERT_EQ(model->groupCount, 1u);
  EXPECT_EQ(model->groups->name, "world");
  EXPECT_EQ(model->groups->triangles, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(model->vertices[3 * 3 + 1], 1.0f);
  EXPECT_EQ(model->colours[3 * 4 + 0], 10);
  EXPECT_EQ(model->colours[3 * 4 + 2], 30);
  EXPECT_EQ(model->colours[3 * 2 + 1], 255);
  EXPECT_EQ(log, "numverts=4\nnumtris=3\ndone\n");
}

TEST_F(PlyReaderTest, MissingChannelsStayWhiteAndNoRedMeansNoColours) {
  std::string text = kColouredSquare;
  text.replace(text.find("property uchar green\n"), 21, "");
  text.replace(text.find("0 0 0 255 0 0"), 13, "0 0 0 255 0");
  text.replace(text.find("1 0 0 0 255 0"), 13, "1 0 0 7 255");
  text.replace(text.find("1 1 0 0 0 255"), 13, "1 1 0 0 255");
  text.replace(text.find("0 1 0 10 20 30"), 14, "0 1 0 10 30");
  ModelPtr model = Read(text);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->colours[3 * 2 + 0], 7);
  EXPECT_EQ(model->colours[3 * 2 + 1], 255);  // no green property

  ModelPtr plain = Read(
      "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
      "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
      "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->hasColours, 0);
  EXPECT_TRUE(plain->colours.empty());
}

TEST_F(PlyReaderTest, GreenAndBlueWithoutRedGiveNoColours) {
  // Nine lines: green and blue arrive, but without red there is no colour
  // array for them to go into.
  ModelPtr model = Read(
      "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
      "property float z\nproperty uchar green\nproperty uchar blue\nend_header\n"
      "0 0 0 1 2\n1 0 0 1 2\n0 1 0 1 2\n");
  ASSERT_TRUE(model);
  EXPECT_EQ(model->vertexCount, 3u);
  EXPECT_EQ(model->hasColours, 0);
  EXPECT_TRUE(model->colours.empty());
  EXPECT_EQ(model->vertices[3 * 2 + 0], 1.0f);
}

TEST_F(PlyReaderTest, FileWithoutFacesGivesVerticesAndAnEmptyWorld) {
  std::string log;
  ModelPtr model = Read(
      "ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\nproperty float y\n"
      "property float z\nend_header\n0 0 0\n1 2 3\n",
      nullptr, &log);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->vertexCount, 2u);
  EXPECT_EQ(model->triangleCount, 0u);
  EXPECT_EQ(model->groups->triangleCount, 0u);
  EXPECT_NE(log.find("numtris=0\n"), std::string::npos);
}

TEST_F(PlyReaderTest, ConsecutiveReadsAreIndependent) {
  ModelPtr first = Read(kColouredSquare);
  ModelPtr second = Read(kColouredSquare);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(second->triangleCount, 3u);
  // A refused read in between leaves no triangles behind either.
  std::string broken = kColouredSquare;
  broken.replace(broken.find("4 0 1 2 3"), 9, "4 0 1 2 9");
  EXPECT_FALSE(Read(broken));
  ModelPtr third = Read(kColouredSquare);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->triangleCount, 3u);
}

// Every format with every scalar type for the coordinates and every list
// type for the faces, with unread properties of other types in between.
TEST_F(PlyReaderTest, AllFormatsAndTypesReadTheSameModel) {
  const char* const scalarTypes[] = {"char",  "uchar",  "short", "ushort", "int",     "uint",
                                     "float", "double", "int8",  "uint16", "float32", "float64"};
  const char* const lengthTypes[] = {"uchar", "ushort", "uint", "int", "char"};
  const char* const indexTypes[] = {"int", "uint", "ushort", "short", "uchar", "int32"};
  const double coords[4][3] = {{0, 0, 0}, {2, 0, 1}, {2, 3, 1}, {0, 3, 0}};
  for (int format = 0; format < 3; ++format) {
    for (size_t t = 0; t < std::size(scalarTypes); ++t) {
      const std::string type = scalarTypes[t];
      const std::string lengthType = lengthTypes[t % std::size(lengthTypes)];
      const std::string indexType = indexTypes[t % std::size(indexTypes)];
      QvPlyWriter w(static_cast<QvPlyWriter::Format>(format));
      w.Header("element vertex 4\nproperty double extra\nproperty " + type + " x\nproperty " +
               type + " y\nproperty " + type +
               " z\nproperty list uchar float scratch\n"
               "element face 2\nproperty list " +
               lengthType + " " + indexType + " vertex_indices\nproperty short flag\n");
      for (const auto& c : coords) {
        w.Put("double", -1.5);
        for (double v : c) w.Put(type, v);
        w.Put("uchar", 2);
        w.Put("float", 0.25);
        w.Put("float", 0.5);
        w.EndLine();
      }
      const std::vector<std::vector<int>> faces = {{0, 1, 2, 3}, {3, 2, 1}};
      for (const auto& f : faces) {
        w.Put(lengthType, static_cast<double>(f.size()));
        for (int i : f) w.Put(indexType, i);
        w.Put("short", -3);
        w.EndLine();
      }
      std::string error;
      ModelPtr model = Read(w.Text(), &error);
      const std::string what = "format " + std::to_string(format) + " type " + type;
      ASSERT_TRUE(model) << what << ": " << error;
      ASSERT_EQ(model->vertexCount, 4u) << what;
      for (int v = 0; v < 4; ++v) {
        for (int a = 0; a < 3; ++a) {
          EXPECT_EQ(model->vertices[3 * (v + 1) + a], static_cast<float>(coords[v][a])) << what;
        }
      }
      ASSERT_EQ(model->triangleCount, 3u) << what;
      EXPECT_EQ(Corners(model->triangles[1]), (std::array<int, 3>{1, 3, 4})) << what;
      EXPECT_EQ(Corners(model->triangles[2]), (std::array<int, 3>{4, 3, 2})) << what;
    }
  }
}

TEST_F(PlyReaderTest, BodiesLongerThanOneReadBufferAreReadWhole) {
  const int n = 90000;
  for (int format = 0; format < 3; ++format) {
    QvPlyWriter w(static_cast<QvPlyWriter::Format>(format));
    w.Header("element vertex " + std::to_string(n) +
             "\nproperty double x\nproperty double y\nproperty double z\n"
             "element face " +
             std::to_string(n / 3) + "\nproperty list uchar uint vertex_indices\n");
    for (int i = 0; i < n; ++i) {
      w.Put("double", i + 0.5);
      w.Put("double", -i);
      w.Put("double", 1.0 / (i + 1));
      w.EndLine();
    }
    for (int i = 0; i + 2 < n; i += 3) {
      w.Put("uchar", 3);
      for (int k = 0; k < 3; ++k) w.Put("uint", i + k);
      w.EndLine();
    }
    ASSERT_GT(w.Text().size(), size_t(2) << 20);
    std::string error;
    ModelPtr model = Read(w.Text(), &error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->triangleCount, static_cast<uint32_t>(n / 3));
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(model->vertices[3 * (i + 1)], static_cast<float>(i + 0.5)) << format << " " << i;
      ASSERT_EQ(model->vertices[3 * (i + 1) + 1], static_cast<float>(-i)) << format << " " << i;
      ASSERT_EQ(model->vertices[3 * (i + 1) + 2], static_cast<float>(1.0 / (i + 1))) << format;
    }
    EXPECT_EQ(Corners(model->triangles[n / 3 - 1]), (std::array<int, 3>{n - 2, n - 1, n}));
  }
}

TEST_F(PlyReaderTest, NegativeAndFractionalValuesKeepTheirType) {
  QvPlyWriter w(QvPlyWriter::kBig);
  w.Header(
      "element vertex 3\nproperty char x\nproperty short y\nproperty double z\n"
      "element face 1\nproperty list uchar int vertex_indices\n");
  w.Put("char", -100);
  w.Put("short", -30000);
  w.Put("double", 0.1);
  w.Put("char", 1);
  w.Put("short", 0);
  w.Put("double", 0);
  w.Put("char", 0);
  w.Put("short", 1);
  w.Put("double", 0);
  w.Put("uchar", 3);
  for (int i : {0, 1, 2}) w.Put("int", i);
  ModelPtr model = Read(w.Text());
  ASSERT_TRUE(model);
  EXPECT_EQ(model->vertices[3], -100.0f);
  EXPECT_EQ(model->vertices[4], -30000.0f);
  EXPECT_EQ(model->vertices[5], 0.1f);
}

struct BadPly {
  const char* name;
  std::string bytes;
  const char* message;
};

std::string Header(const std::string& format, const std::string& rest) {
  return "ply\nformat " + format + " 1.0\n" + rest + "end_header\n";
}

const char* const kTriangleElements =
    "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 1\nproperty list uchar int vertex_indices\n";

TEST_F(PlyReaderTest, MalformedFilesAreRefusedWithAMessage) {
  const std::string ascii = Header("ascii", kTriangleElements);
  const std::string vertices = "0 0 0\n1 0 0\n0 1 0\n";
  QvPlyWriter longList(QvPlyWriter::kLittle);
  longList.Header(kTriangleElements);
  for (int i = 0; i < 9; ++i) longList.Put("float", i % 2);
  longList.Put("uchar", 200);  // 200 indices promised, three given
  for (int i : {0, 1, 2}) longList.Put("int", i);
  QvPlyWriter nan(QvPlyWriter::kLittle);
  nan.Header(kTriangleElements);
  for (int i = 0; i < 9; ++i)
    nan.Put("float", i == 4 ? std::numeric_limits<double>::quiet_NaN() : 1.0);
  nan.Put("uchar", 3);
  for (int i : {0, 1, 2}) nan.Put("int", i);
  QvPlyWriter huge(QvPlyWriter::kBig);
  huge.Header(kTriangleElements);
  for (int i = 0; i < 9; ++i) huge.Put("float", i == 2 ? 3e38 : 1.0);
  huge.Put("uchar", 3);
  for (int i : {0, 1, 2}) huge.Put("int", i);

  const std::vector<BadPly> cases = {
      {"empty file", "", "not a PLY file"},
      {"not a PLY file", "solid cube\nfacet normal 0 0 1\n", "not a PLY file"},
      {"unknown format", Header("binary_middle_endian", kTriangleElements) + vertices + "3 0 1 2\n",
       "unknown PLY format"},
      {"unknown version", "ply\nformat ascii 2.0\nend_header\n", "unsupported PLY version"},
      {"no format line", "ply\nelement vertex 0\nend_header\n", "no format line"},
      {"no end_header", "ply\nformat ascii 1.0\nelement vertex 3\n", "end_header"},
      {"unknown property type", Header("ascii", "element vertex 1\nproperty quad x\n"), "property"},
      {"property before element", Header("ascii", "property float x\n"), "before any element"},
      {"face list longer than the file", longList.Text(), "ends inside element \"face\""},
      {"header promises more vertices than the file holds",
       Header("binary_little_endian",
              "element vertex 100000000\nproperty float x\nproperty float y\nproperty float z\n"),
       "shorter than its header"},
      {"body ends early", ascii + "0 0 0\n1 0 0\n", "ends inside element \"vertex\""},
      {"letters in the body", ascii + "0 0 0\n1 zero 0\n0 1 0\n3 0 1 2\n", "malformed value"},
      {"index out of range", ascii + vertices + "3 0 1 3\n", "uses vertex 3"},
      {"negative index", ascii + vertices + "3 0 -1 2\n", "uses vertex -1"},
      {"old NaN coordinate", ascii + "0 0 0\n1 -1.#IND 0\n0 1 0\n3 0 1 2\n", "malformed value"},
      {"no x property",
       Header("ascii", "element vertex 1\nproperty float y\nproperty float z\n") + "0 0\n",
       "no vertices"},
      {"NaN coordinate", nan.Text(), "not a number"},
      {"huge coordinate", huge.Text(), "too large"},
      {"length value beyond its type", ascii + vertices + "300 0 1 2\n", "malformed value"},
      // 2^64 + 3: a product that wraps would read it as 3 vertices.
      {"element count that wraps past 64 bits",
       Header("ascii",
              "element vertex 18446744073709551619\nproperty float x\n"
              "property float y\nproperty float z\n") +
           vertices,
       "element count too large in \"element vertex 18446744073709551619\""},
      {"element count beyond int", Header("ascii", "element vertex 4294967299\nproperty float x\n"),
       "element count too large"},
      {"index that wraps past 64 bits", ascii + vertices + "3 0 1 18446744073709551617\n",
       "malformed value"},
  };
  for (const BadPly& c : cases) {
    std::string error;
    EXPECT_FALSE(Read(c.bytes, &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(".ply"), std::string::npos) << c.name << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(ModelPtr(QvPlyReader::ReadPly(dir.Path("absent.ply"), nullptr, &error)));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// The callback layer on its own: the order and form in which values arrive.
struct Delivery {
  long instance, length, valueIndex;
  double value;
  long userInteger;
};

int Record(qvply::PlyArgument* argument) {
  void* userData = nullptr;
  long userInteger = 0;
  qvply::ply_get_argument_user_data(argument, &userData, &userInteger);
  Delivery d{};
  qvply::ply_get_argument_element(argument, nullptr, &d.instance);
  qvply::ply_get_argument_property(argument, nullptr, &d.length, &d.valueIndex);
  d.value = qvply::ply_get_argument_value(argument);
  d.userInteger = userInteger;
  static_cast<std::vector<Delivery>*>(userData)->push_back(d);
  return 1;
}

int Stop(qvply::PlyArgument*) { return 0; }

// A PLY file of the given vertices (x, y, z) and triangle strips, each a
// list of 0-based corners with -1 restarting the strip, in any format;
// `extra` is header text for elements after the strips (with no instances
// in the body unless the caller appends them).
std::string StripPly(QvPlyWriter::Format format, const std::vector<std::array<double, 3>>& vertices,
                     const std::vector<std::vector<int>>& strips, const std::string& extra = "") {
  QvPlyWriter w(format);
  w.Header("element vertex " + std::to_string(vertices.size()) +
           "\nproperty float x\nproperty float y\nproperty float z\n"
           "element tristrips " +
           std::to_string(strips.size()) + "\nproperty list int int vertex_indices\n" + extra);
  for (const auto& v : vertices) {
    for (double c : v) w.Put("float", c);
    w.EndLine();
  }
  for (const auto& strip : strips) {
    w.Put("int", static_cast<double>(strip.size()));
    for (int c : strip) w.Put("int", c);
    w.EndLine();
  }
  return w.Text();
}

// A grid of columns x rows vertices in the plane z = 0, vertex (i, j) at
// number j * columns + i.
std::vector<std::array<double, 3>> Grid(int columns, int rows) {
  std::vector<std::array<double, 3>> out;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) out.push_back({double(i), double(j), 0});
  return out;
}

// Twice the signed area of a triangle of the model, seen from +z.
double TwiceArea(const QvObjModel* model, const QvObjTriangle& t) {
  const float* a = &model->vertices[3 * size_t(t.vertexIndices[0])];
  const float* b = &model->vertices[3 * size_t(t.vertexIndices[1])];
  const float* c = &model->vertices[3 * size_t(t.vertexIndices[2])];
  return double(b[0] - a[0]) * (c[1] - a[1]) - double(b[1] - a[1]) * (c[0] - a[0]);
}

TEST_F(PlyReaderTest, TriangleStripsBecomeTheirTrianglesInEveryFormat) {
  // Two rows of four vertices: 0 1 2 3 below, 4 5 6 7 above. The first
  // strip runs along the row and restarts; the second turns on a repeated
  // corner, whose two triangles have no area.
  const std::vector<std::vector<int>> strips = {{4, 0, 5, 1, -1, 5, 1, 6, 2}, {6, 2, 7, 3, 3, 3}};
  const std::vector<std::array<int, 3>> expected = {{5, 1, 6}, {6, 1, 2}, {6, 2, 7},
                                                    {7, 2, 3}, {7, 3, 8}, {8, 3, 4}};
  for (const auto format : {QvPlyWriter::kAscii, QvPlyWriter::kLittle, QvPlyWriter::kBig}) {
    SCOPED_TRACE(format);
    std::string error, log;
    ModelPtr model = Read(StripPly(format, Grid(4, 2), strips), &error, &log);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->triangleCount, expected.size());
    for (size_t t = 0; t < expected.size(); ++t) {
      EXPECT_EQ(Corners(model->triangles[t]), expected[t]) << t;
      // Every triangle keeps the strip's winding: all face the same way.
      EXPECT_GT(TwiceArea(model.get(), model->triangles[t]), 0) << t;
    }
    EXPECT_EQ(model->groups->triangles.size(), expected.size());
    // (7, 3, 3) and (3, 3, 3), 0-based: where the strip turns.
    EXPECT_EQ(model->degenerateStripTriangleCount, 2u);
    EXPECT_NE(log.find("numtris=6\n"), std::string::npos) << log;
  }
}

TEST_F(PlyReaderTest, RandomStripsOfAGridCoverItOnceAllFacingOneWay) {
  std::mt19937 rng(1111);
  for (int round = 0; round < 30; ++round) {
    const int columns = 2 + static_cast<int>(rng() % 12), rows = 2 + static_cast<int>(rng() % 6);
    // Each band of the grid as one strip per row, with restarts at random
    // columns (the strip starts again at the same column) and, sometimes,
    // a corner repeated in the middle (two triangles of no area).
    std::vector<std::vector<int>> strips;
    uint32_t degenerate = 0;
    for (int j = 0; j + 1 < rows; ++j) {
      std::vector<int> strip;
      for (int i = 0; i < columns; ++i) {
        if (i > 0 && i + 1 < columns && rng() % 4 == 0) {
          strip.push_back(-1);
          strip.push_back((j + 1) * columns + i - 1);
          strip.push_back(j * columns + i - 1);
        }
        strip.push_back((j + 1) * columns + i);
        strip.push_back(j * columns + i);
      }
      if (rng() % 3 == 0) {
        // Repeating the last corner twice adds two degenerate triangles.
        strip.push_back(strip.back());
        strip.push_back(strip.back());
        degenerate += 2;
      }
      strips.push_back(strip);
    }
    const auto format = static_cast<QvPlyWriter::Format>(rng() % 3);
    std::string error;
    ModelPtr model = Read(StripPly(format, Grid(columns, rows), strips), &error);
    ASSERT_TRUE(model) << error;
    const uint32_t cells = static_cast<uint32_t>((columns - 1) * (rows - 1));
    ASSERT_EQ(model->triangleCount, 2 * cells) << round;
    EXPECT_EQ(model->degenerateStripTriangleCount, degenerate) << round;
    double area = 0;
    for (uint32_t t = 0; t < model->triangleCount; ++t) {
      const double twice = TwiceArea(model.get(), model->triangles[t]);
      ASSERT_GT(twice, 0) << round << ": triangle " << t << " faces the other way";
      area += twice / 2;
    }
    EXPECT_DOUBLE_EQ(area, double(cells)) << round;
  }
}

TEST_F(PlyReaderTest, ElementsNotReadAreCountedAndNamed) {
  struct Case {
    const char* name;
    std::string text;
    uint32_t triangles, unread;
    const char* names;
  };
  const std::string vertices =
      "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n";
  const std::string body = "0 0 0\n1 0 0\n0 1 0\n";
  const Case cases[] = {
      {"edges",
       "ply\nformat ascii 1.0\n" + vertices +
           "element face 1\nproperty list uchar int vertex_indices\n"
           "element edge 2\nproperty int vertex1\nproperty int vertex2\nend_header\n" +
           body + "3 0 1 2\n0 1\n1 2\n",
       1, 2, "edge"},
      {"faces without a corner list it knows",
       "ply\nformat ascii 1.0\n" + vertices +
           "element face 1\nproperty list uchar int corners\nelement material 1\n"
           "property uchar red\nend_header\n" +
           body + "3 0 1 2\n7\n",
       0, 2, "face, material"},
      {"an element declared without instances",
       "ply\nformat ascii 1.0\n" + vertices +
           "element camera 0\nproperty float view_px\n"
           "end_header\n" +
           body,
       0, 0, ""},
  };
  for (const Case& c : cases) {
    std::string error;
    ModelPtr model = Read(c.text, &error);
    ASSERT_TRUE(model) << c.name << ": " << error;
    EXPECT_EQ(model->triangleCount, c.triangles) << c.name;
    EXPECT_EQ(model->unreadElementCount, c.unread) << c.name;
    EXPECT_EQ(model->unreadElementNames, c.names) << c.name;
  }
}

TEST_F(PlyReaderTest, AStripCornerOutsideTheVerticesRefusesTheFile) {
  for (const int corner : {3, -2}) {
    std::string error;
    EXPECT_FALSE(Read(StripPly(QvPlyWriter::kAscii, Grid(3, 1), {{0, 1, corner}}), &error));
    EXPECT_NE(error.find("triangle strip 0 uses vertex " + std::to_string(corner)),
              std::string::npos)
        << error;
  }
}

TEST(PlyFile, ListsArriveAsLengthThenEntries) {
  QvTempDir dir;
  const std::string path = dir.Path("lists.ply");
  WriteFileText(path, Header("ascii",
                             "element thing 2\nproperty list uchar short values\n"
                             "property float w\n") +
                          "2 -4 5 0.5\n0 1.5\n");
  qvply::PlyFile* file = qvply::ply_open(path.c_str(), nullptr, nullptr);
  ASSERT_TRUE(file);
  ASSERT_EQ(qvply::ply_read_header(file), 1);
  std::vector<Delivery> values, weights;
  EXPECT_EQ(qvply::ply_set_read_cb(file, "thing", "values", Record, &values, 7), 2);
  EXPECT_EQ(qvply::ply_set_read_cb(file, "thing", "w", Record, &weights, 0), 2);
  EXPECT_EQ(qvply::ply_set_read_cb(file, "thing", "missing", Record, &weights, 0), 0);
  EXPECT_EQ(qvply::ply_set_read_cb(file, "other", "w", Record, &weights, 0), 0);
  ASSERT_EQ(qvply::ply_read(file), 1);
  EXPECT_EQ(qvply::ply_close(file), 1);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0].valueIndex, -1);
  EXPECT_EQ(values[0].value, 2.0);
  EXPECT_EQ(values[1].valueIndex, 0);
  EXPECT_EQ(values[1].value, -4.0);
  EXPECT_EQ(values[2].value, 5.0);
  EXPECT_EQ(values[2].length, 2);
  EXPECT_EQ(values[2].userInteger, 7);
  EXPECT_EQ(values[3].instance, 1);
  EXPECT_EQ(values[3].valueIndex, -1);
  EXPECT_EQ(values[3].value, 0.0);
  ASSERT_EQ(weights.size(), 2u);
  EXPECT_EQ(weights[1].value, 1.5);
}

TEST(PlyFile, ACallbackReturningZeroStopsTheRead) {
  QvTempDir dir;
  const std::string path = dir.Path("stop.ply");
  WriteFileText(path, Header("ascii", "element thing 1\nproperty float w\n") + "1\n");
  std::string message;
  qvply::PlyFile* file = qvply::ply_open(
      path.c_str(), [](const char* text, void* user) { *static_cast<std::string*>(user) = text; },
      &message);
  ASSERT_TRUE(file);
  ASSERT_EQ(qvply::ply_read_header(file), 1);
  qvply::ply_set_read_cb(file, "thing", "w", Stop, nullptr, 0);
  EXPECT_EQ(qvply::ply_read(file), 0);
  EXPECT_NE(message.find("stopped"), std::string::npos) << message;
  EXPECT_EQ(message, qvply::ply_last_error(file));
  qvply::ply_close(file);
}

}  // namespace
