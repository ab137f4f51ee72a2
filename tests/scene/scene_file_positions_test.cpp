// Positions come back from every file as they went in, over references of
// any place and size: a scene saved, loaded and saved again writes the same
// bytes (the XML file, the backup, the text form, an OBJ export and its
// import), and a hand-written file's numbers are written back as the file
// spelt them wherever the value held tells them from their neighbours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fixtures/QvSceneFileFixtures.h"
#include "scene/QvSceneFileData.h"

namespace {

// An axis-aligned box: its lowest corner and its sides, and the up axis it
// is read with.
struct Box {
  double low[3];
  double side[3];
  int yUp;
};

// The box as an OBJ reference, its corners spelt to the float.
std::string BoxObj(const Box& b) {
  std::string text;
  for (int corner = 0; corner < 8; ++corner) {
    char line[160];
    double p[3];
    for (int k = 0; k < 3; ++k) p[k] = b.low[k] + ((corner >> k) & 1 ? b.side[k] : 0.0);
    std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", p[0], p[1], p[2]);
    text += line;
  }
  return text + "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
}

// A 37-unit model at x 85..122, off the origin on every axis.
const Box kModel37 = {{85.0, -3.0, 10.0}, {37.0, 12.0, 6.0}, 1};

// References at random places (up to 1e4 off the origin) and of random sizes
// (1e-3 to 1e4, most odd), some of a power of two and centred, some read Z
// up; the 37-unit model first.
std::vector<Box> RandomBoxes(int count) {
  std::mt19937 random(20261215u);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Box> boxes = {kModel37};
  for (int i = 1; i < count; ++i) {
    Box b{};
    const bool centred = i % 5 == 0;
    const double size = std::pow(10.0, -3.0 + 7.0 * unit(random));
    for (int k = 0; k < 3; ++k) {
      double side = size * (0.2 + 0.8 * unit(random));
      if (centred) side = std::ldexp(1.0, static_cast<int>(std::floor(std::log2(side))));
      b.side[k] = side;
      b.low[k] = centred ? -side / 2 : (unit(random) * 2.0 - 1.0) * 1e4;
    }
    b.yUp = i % 3 == 2 ? 0 : 1;
    boxes.push_back(b);
  }
  return boxes;
}

enum class Form { kXml, kBackup, kText, kObj };
const char* const kFormNames[] = {"XML file", "backup", "text form", "OBJ export"};

class ScenePositions : public ::testing::Test {
 protected:
  void Prepare(QvFileTestScene& s, const std::string& name) {
    s.m_historyPath = dir.Path(name + "_history.cfg");
    s.m_countersPath = dir.Path(name + "_dynamic.cfg");
  }

  std::string WriteReference(const Box& b) {
    const std::string path = dir.Path("ref" + std::to_string(++references) + ".obj");
    WriteFileText(path, BoxObj(b));
    return path;
  }

  // Saves s in the form under name and returns the text written.
  std::string Save(QvFileTestScene& s, Form form, const std::string& name) {
    const std::string path = PathOf(form, name);
    switch (form) {
      case Form::kXml:
        EXPECT_EQ(s.SaveScene(path.c_str()), 1);
        break;
      case Form::kBackup:
        // As the idle handler backs up a named scene.
        s.m_sceneFile = dir.Path(name + ".qvs");
        s.m_modified = 1;
        s.OnIdle();
        s.WaitForBackup();
        break;
      case Form::kText:
        EXPECT_EQ(s.SaveSceneText(path.c_str()), 1);
        break;
      case Form::kObj:
        EXPECT_EQ(s.ExportOBJ(path.c_str()), 1);
        break;
    }
    return ReadFileText(path);
  }

  // Loads what Save wrote under name into s, a fresh scene.
  void Load(QvFileTestScene& s, Form form, const std::string& name, const Box& box,
            const std::string& reference) {
    Prepare(s, name + "_loaded");
    const std::string path = PathOf(form, name);
    switch (form) {
      case Form::kXml:
      case Form::kBackup:
        ASSERT_EQ(s.LoadScene(path.c_str()), 1);
        break;
      case Form::kText:
        ASSERT_EQ(s.LoadSceneText(path.c_str()), 1);
        break;
      case Form::kObj:
        ASSERT_EQ(s.LoadReferenceMesh(reference.c_str(), box.yUp), 1);
        ASSERT_EQ(s.LoadOBJAsScene(path.c_str()), 1);
        break;
    }
    EXPECT_EQ(s.m_partlyLoaded, 0);
  }

  std::string PathOf(Form form, const std::string& name) const {
    const char* const extensions[] = {".qvs", ".bak", ".qvt", ".obj"};
    return dir.Path(name + extensions[static_cast<int>(form)]);
  }

  QvTempDir dir;
  int references = 0;
};

// Random positions over the reference (the view's box of side 2 and a little
// beyond), some on the centre planes and some just off them, and random uvs.
void BuildRandomScene(QvScene& s, std::mt19937& random, int count) {
  std::uniform_real_distribution<float> unit(-1.1f, 1.1f);
  for (int i = 0; i < count; ++i) {
    float p[3] = {unit(random), unit(random), unit(random)};
    if (i % 7 == 0) p[i % 3] = 0.0f;
    if (i % 5 == 0) p[(i + 1) % 3] *= 1e-7f;
    s.m_brushHit = QvVertex(p[0], p[1], p[2]);
    s.m_brushHit.nx = unit(random);
    s.m_brushHit.nz = 1.0f;
    s.AddVertexAtPick(0);
  }
  for (int i = 0; i < count / 4; ++i) {
    QvUV uv;
    uv.u = unit(random) + 1.0f;
    uv.v = unit(random) * 1e-3f;
    s.m_uvs.push_back(uv);
    ++s.m_numUVs;
  }
}

TEST_F(ScenePositions, SavedLoadedAndSavedAgainWritesTheSameBytes) {
  std::mt19937 random(37u);
  for (const Box& box : RandomBoxes(24)) {
    const std::string reference = WriteReference(box);
    for (Form form : {Form::kXml, Form::kBackup, Form::kText, Form::kObj}) {
      SCOPED_TRACE(std::string(kFormNames[static_cast<int>(form)]) + " over " + reference + ":\n" +
                   BoxObj(box));
      QvFileTestScene first;
      Prepare(first, "first");
      ASSERT_EQ(first.LoadReferenceMesh(reference.c_str(), box.yUp), 1);
      BuildRandomScene(first, random, 24);
      const std::string saved = Save(first, form, "saved");

      QvFileTestScene again;
      Load(again, form, "saved", box, reference);
      ASSERT_EQ(again.m_numVertices, first.m_numVertices);
      const std::string savedAgain = Save(again, form, "again");
      EXPECT_EQ(saved, savedAgain);
    }
  }
}

// The value of attribute in the nth element called element.
std::string AttributeOf(const std::string& xml, const char* element, int nth,
                        const char* attribute) {
  size_t at = 0;
  for (int k = 0; k <= nth; ++k) {
    at = xml.find(std::string("<") + element + " ", k ? at + 1 : 0);
    if (at == std::string::npos) return "(no " + std::string(element) + ")";
  }
  const size_t name = xml.find(std::string(" ") + attribute + "=\"", at);
  if (name == std::string::npos || name > xml.find('>', at)) return "(none)";
  const size_t start = name + std::strlen(attribute) + 3;
  return xml.substr(start, xml.find('"', start) - start);
}

// An XML scene file of vertices at the given positions, as a user may write one.
std::string HandWrittenScene(const std::string& reference, int yUp,
                             const std::vector<std::vector<std::string>>& positions) {
  std::string xml =
      "<?xml version=\"1.0\" ?>\n<qorvanescene appversion=\"2.00\" "
      "sceneversion=\"1.0\" yup=\"" +
      std::to_string(yUp) + "\" refmesh=\"" + reference +
      "\">\n<groups />\n<symplanes />\n<vertices>\n";
  for (const std::vector<std::string>& p : positions) {
    xml += "<vertex group=\"0\" x=\"" + p[0] + "\" y=\"" + p[1] + "\" z=\"" + p[2] +
           "\" nx=\"0\" ny=\"0\" nz=\"1\" />\n";
  }
  return xml + "</vertices>\n<uvs />\n<edges />\n<faces />\n</qorvanescene>\n";
}

std::string SixDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

TEST_F(ScenePositions, HandWrittenSixDecimalsAreWrittenBackAsTheFileSpeltThem) {
  std::mt19937 random(85u);
  std::uniform_real_distribution<double> unit(-0.1, 1.1);
  for (const Box& box : RandomBoxes(24)) {
    const std::string reference = WriteReference(box);
    SCOPED_TRACE(reference + ":\n" + BoxObj(box));
    // Each value with its two neighbours, a millionth below and above; the
    // first vertex at the file's origin, spelt "0".
    std::vector<std::vector<std::string>> positions = {{"0", "0", "0"}};
    for (int i = 0; i < 20; ++i) {
      std::vector<std::string> p, below, above;
      for (int k = 0; k < 3; ++k) {
        const double value = box.low[k] + box.side[k] * unit(random);
        p.push_back(SixDecimals(value));
        below.push_back(SixDecimals(std::stod(p.back()) - 1e-6));
        above.push_back(SixDecimals(std::stod(p.back()) + 1e-6));
      }
      positions.insert(positions.end(), {p, below, above});
    }
    const std::string path = dir.Path("hand.qvs");
    WriteFileText(path, HandWrittenScene(reference, box.yUp, positions));
    QvFileTestScene s;
    Prepare(s, "hand");
    ASSERT_EQ(s.LoadScene(path.c_str()), 1);
    ASSERT_EQ(s.m_numVertices, static_cast<int>(positions.size()));
    ASSERT_EQ(s.SaveScene(dir.Path("hand_saved.qvs").c_str()), 1);
    const std::string saved = ReadFileText(dir.Path("hand_saved.qvs"));

    const char* const axes[3] = {"x", "y", "z"};
    for (int k = 0; k < 3; ++k) {
      // Whatever the reference, the origin's 0 stays 0.
      EXPECT_EQ(AttributeOf(saved, "vertex", 0, axes[k]), "0.000000") << axes[k];
      for (size_t v = 1; v < positions.size(); v += 3) {
        auto held = [&](size_t i) {
          const QvVertex& q = s.m_vertices[i];
          return k == 0 ? q.x : k == 1 ? q.y : q.z;
        };
        // A value the view holds also for a neighbour's text cannot tell
        // which of them the file had.
        if (held(v) == held(v + 1) || held(v) == held(v + 2)) continue;
        EXPECT_EQ(AttributeOf(saved, "vertex", static_cast<int>(v), axes[k]), positions[v][k])
            << "vertex " << v << " " << axes[k];
      }
    }
  }
}

TEST_F(ScenePositions, A37UnitModelOffTheOriginKeepsTheFilesNumbers) {
  const std::string reference = WriteReference(kModel37);
  const std::string path = dir.Path("model37.qvs");
  WriteFileText(path, HandWrittenScene(reference, 1,
                                       {{"85.977804", "0", "13.25"},
                                        {"122", "-3.000001", "10.000000"},
                                        {"103.5", "8.999999", "15.999999"}}));
  QvFileTestScene s;
  Prepare(s, "model37");
  ASSERT_EQ(s.LoadScene(path.c_str()), 1);
  ASSERT_EQ(s.SaveScene(dir.Path("saved.qvs").c_str()), 1);
  const std::string saved = ReadFileText(dir.Path("saved.qvs"));
  const struct {
    int vertex;
    const char* axis;
    const char* text;
  } expected[] = {
      {0, "x", "85.977804"},  {0, "y", "0.000000"},  {0, "z", "13.250000"},
      {1, "x", "122.000000"}, {1, "y", "-3.000001"}, {1, "z", "10.000000"},
      {2, "x", "103.500000"}, {2, "y", "8.999999"},  {2, "z", "15.999999"},
  };
  for (const auto& e : expected)
    EXPECT_EQ(AttributeOf(saved, "vertex", e.vertex, e.axis), e.text) << e.vertex << " " << e.axis;
}

TEST(ScenePositionWriter, WritesTextsThatLoadBackAndStayOverAnyMap) {
  // Maps from tiny to huge scales, centred far and near, an axis turned
  // round; the values from the floats' ends, zeros of both signs and
  // random bit patterns. Where the view cannot hold what a map gives, the
  // value is put aside by the load, so only the texts the load takes count.
  std::mt19937 random(1998u);
  const double scales[] = {1.0, 2.0 / 37.0, 2000.0, 2e-4, 1e30, 1e-30};
  const double centres[] = {0.0, 103.5, -1e4, 1e29, 1e-30};
  for (double scale : scales) {
    for (double centre : centres) {
      for (double sign : {1.0, -1.0}) {
        QvSceneAxis axis;
        axis.sign = sign;
        axis.centre = centre;
        axis.scale = scale;
        std::vector<float> values = {0.0f,    -0.0f,    1e-45f,        -1e-45f, 1e-38f,
                                     3.4e38f, -3.4e38f, 9.9999994e29f, 1.0f,    -0.5f};
        for (int i = 0; i < 200; ++i) {
          const uint32_t bits = static_cast<uint32_t>(random());
          float f;
          std::memcpy(&f, &bits, sizeof f);
          if (std::isfinite(f)) values.push_back(f);
        }
        for (float view : values) {
          std::string text;
          QvAppendScenePosition(text, axis.FileValueOf(view), axis);
          double file = 0.0;
          if (!QvParseScenePosition(text.data(), text.data() + text.size(), file)) continue;
          const float loaded = axis.ToView(file);
          if (!(std::fabs(loaded) <= kQvSceneRange)) continue;
          std::string again;
          QvAppendScenePosition(again, axis.FileValueOf(loaded), axis);
          EXPECT_EQ(again, text) << "scale " << scale << " centre " << centre << " sign " << sign
                                 << " view " << view;
          EXPECT_EQ(text.find('e'), std::string::npos) << text;
        }
      }
    }
  }
}

}  // namespace
