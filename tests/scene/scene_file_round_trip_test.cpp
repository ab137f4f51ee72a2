// A scene file loads back what it saved. Values at the edges of what the
// readers take (tiny and slanted plane normals, values near the size limit,
// reals that six decimals would round away) go through a load, a save in
// each form (the XML file, the text form, the backup) and a load again: a
// scene that loaded whole loads whole again and holds the same records, and
// one the first load took only partly is told so once, not at the next load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/QvSceneFileFixtures.h"
#include "scene/QvSceneFileData.h"

namespace {

// One attribute of the nth element of its name, set to value.
struct Edit {
  const char* element;
  int nth;
  const char* attribute;
  const char* value;
};

// One token of a text-form record (vertex 'v' or uv 'u'), set to value.
struct TextEdit {
  char kind;
  int record, token;
  const char* value;
};

struct Case {
  const char* what;
  std::vector<Edit> edits;          // on the XML file; none for a text-form case
  std::vector<TextEdit> textEdits;  // on the text form
  // The box's lines of what the first load left out; empty when it took the
  // file whole.
  const char* leftOut;
  // The normal the file gives plane 0, which it holds scaled to unit length.
  bool unitNormal;
};

const Case kCases[] = {
    {"a normal of 4e-7 4e-7 0",
     {{"symplane", 0, "normalx", "4e-7"},
      {"symplane", 0, "normaly", "4e-7"},
      {"symplane", 0, "normalz", "0"}},
     {},
     "",
     true},
    {"a normal of 1e-15 1e-15 0",
     {{"symplane", 0, "normalx", "1e-15"},
      {"symplane", 0, "normaly", "1e-15"},
      {"symplane", 0, "normalz", "0"}},
     {},
     "",
     true},
    {"a normal of 1e-6 4e-7 0, slanted by 21.8 degrees",
     {{"symplane", 0, "normalx", "1e-6"},
      {"symplane", 0, "normaly", "4e-7"},
      {"symplane", 0, "normalz", "0"}},
     {},
     "",
     true},
    {"a normal of 3 -4 12",
     {{"symplane", 0, "normalx", "3"},
      {"symplane", 0, "normaly", "-4"},
      {"symplane", 0, "normalz", "12"}},
     {},
     "",
     true},
    {"a plane at posx 1e30, held as 1.0000000150e30",
     {{"symplane", 0, "posx", "1e30"}},
     {},
     "1 symmetry plane was not valid and left out.\n"
     "2 warps were left out with their symmetry plane.\n",
     false},
    {"a plane at posx 1e30 with a normal of 1e9 0 0",
     {{"symplane", 0, "posx", "1e30"}, {"symplane", 0, "normalx", "1e9"}},
     {},
     "1 symmetry plane was not valid and left out.\n"
     "2 warps were left out with their symmetry plane.\n",
     false},
    {"a plane at posx -9.9e29 with a normal of 1e9 0 0",
     {{"symplane", 0, "posx", "-9.9e29"}, {"symplane", 0, "normalx", "1e9"}},
     {},
     "",
     true},
    {"the largest value below 1e30", {{"symplane", 0, "posy", "9.9999994e29"}}, {}, "", false},
    {"a vertex at x 1e30",
     {{"vertex", 2, "x", "1e30"}},
     {},
     "1 vertex, 2 edges and 1 face were not valid and left out.\n",
     false},
    {"reals that six decimals round away",
     {{"uv", 1, "u", "4e-7"},
      {"vertex", 3, "nx", "4e-7"},
      {"warp", 0, "radius", "4e-7"},
      {"warp", 1, "p1x", "0.12345678"},
      {"vertex", 1, "x", "1.0000001"},
      {"symplane", 0, "posz", "-1e-20"}},
     {},
     "",
     false},
    {"names holding an entity's text, broken UTF-8 and a line break",
     {{"warp", 0, "name", "a &amp;#x41; b"},
      {"symplane", 0, "name", "mi\xeb\xebr&quot;or"},
      {"group", 0, "name", "t\xe8\xe8&amp;op"},
      {"warp", 1, "name", "two&#x0A;lines"}},
     {},
     "",
     false},
    {"text form: a vertex at x 1e30",
     {},
     {{'v', 2, 2, "1e30"}},
     "1 vertex, 2 edges and 1 face were not valid and left out.\n",
     false},
    {"text form: reals that six decimals round away",
     {},
     {{'u', 1, 0, "4e-7"}, {'v', 3, 2, "-1e-7"}, {'v', 4, 5, "0.30000001"}},
     "",
     false},
};

enum class Form { kXml, kText, kBackup };
const char* const kFormNames[] = {"XML file", "text form", "backup"};

class SceneFileRoundTrip : public QvSmallSceneTest {
 protected:
  void SetUp() override {
    QvSmallSceneTest::SetUp();
    ASSERT_EQ(scene.SaveScene(dir.Path("base.qvs").c_str()), 1);
    xml = ReadFileText(dir.Path("base.qvs"));
    ASSERT_EQ(scene.SaveSceneText(dir.Path("base.qvt").c_str()), 1);
    text = ReadFileText(dir.Path("base.qvt"));
  }

  void Prepare(QvFileTestScene& s, const std::string& name) {
    s.m_historyPath = dir.Path(name + "_history.cfg");
    s.m_countersPath = dir.Path(name + "_dynamic.cfg");
    s.AddDefaultSymPlanes();
  }

  // The text form with a token of a record's line set to value.
  std::string TextWith(const std::string& in, const TextEdit& edit) const {
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < in.size();) {
      const size_t end = in.find('\n', pos);
      lines.push_back(in.substr(pos, end - pos));
      pos = end + 1;
    }
    const int groups = static_cast<int>(scene.GroupsWithTriangles().size());
    const int vertices = 4 + groups + 4;
    const int line = edit.record + (edit.kind == 'v' ? vertices : vertices + scene.m_numVertices);
    std::string& l = lines.at(static_cast<size_t>(line));
    size_t start = 0;
    for (int k = 0; k < edit.token; ++k) start = l.find(' ', start) + 1;
    const size_t end = l.find(' ', start);
    l.replace(start, end == std::string::npos ? std::string::npos : end - start, edit.value);
    std::string out;
    for (const std::string& each : lines) out += each + "\n";
    return out;
  }

  // Saves first in the form and loads that into again.
  void SaveAndLoad(QvFileTestScene& first, Form form, QvFileTestScene& again) {
    const std::string saved = dir.Path(form == Form::kText ? "saved.qvt" : "saved.qvs");
    std::string load = saved;
    if (form == Form::kXml) {
      ASSERT_EQ(first.SaveScene(saved.c_str()), 1);
    } else if (form == Form::kText) {
      ASSERT_EQ(first.SaveSceneText(saved.c_str()), 1);
    } else {
      // As the idle handler backs up a named scene.
      first.m_sceneFile = saved;
      first.m_modified = 1;
      first.OnIdle();
      first.WaitForBackup();
      load = dir.Path("saved.bak");
    }
    Prepare(again, "again");
    ASSERT_EQ(
        form == Form::kText ? again.LoadSceneText(load.c_str()) : again.LoadScene(load.c_str()), 1);
  }

  std::string xml, text;
};

TEST_F(SceneFileRoundTrip, WhatALoadTookComesBackTheSameFromEachForm) {
  for (const Case& c : kCases) {
    for (Form form : {Form::kXml, Form::kText, Form::kBackup}) {
      SCOPED_TRACE(std::string(c.what) + ", saved as the " + kFormNames[static_cast<int>(form)]);
      const bool textInput = c.edits.empty();
      std::string content = textInput ? text : xml;
      for (const Edit& e : c.edits)
        content = XmlWithAttribute(content, e.element, e.nth, e.attribute, e.value);
      for (const TextEdit& e : c.textEdits) content = TextWith(content, e);
      const std::string path = dir.Path(textInput ? "in.qvt" : "in.qvs");
      WriteFileText(path, content);

      QvFileTestScene first;
      Prepare(first, "first");
      ASSERT_EQ(textInput ? first.LoadSceneText(path.c_str()) : first.LoadScene(path.c_str()), 1);
      const std::string leftOut = c.leftOut;
      EXPECT_EQ(first.m_partlyLoaded, leftOut.empty() ? 0 : 1);
      if (leftOut.empty()) {
        EXPECT_TRUE(first.messages.empty()) << first.messages[0];
      } else {
        ASSERT_EQ(first.messages.size(), 1u);
        EXPECT_NE(first.messages[0].find(path + "\n\n" + leftOut), std::string::npos)
            << first.messages[0];
      }
      if (c.unitNormal) {
        // The file's direction, held at unit length.
        double n[3] = {0, 0, 0}, length = 0;
        for (const Edit& e : c.edits) {
          const std::string a = e.attribute;
          if (a.rfind("normal", 0) == 0) n[a[6] - 'x'] = std::stod(e.value);
        }
        const char* const axes[3] = {"normalx", "normaly", "normalz"};
        for (int k = 0; k < 3; ++k) {
          bool edited = false;
          for (const Edit& e : c.edits) edited = edited || std::string(e.attribute) == axes[k];
          if (!edited)
            n[k] = scene.m_symPlanes[static_cast<size_t>(scene.FindSymPlane("mirror"))].normal[k];
          length += n[k] * n[k];
        }
        length = std::sqrt(length);
        const QvSymPlane& held =
            first.m_symPlanes[static_cast<size_t>(first.FindSymPlane("mirror"))];
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(held.normal[k], n[k] / length) << k;
      }
      // Mirroring any point of the scene's range through a plane taken stays
      // finite, the range's corners the farthest of them.
      for (const QvSymPlane& p : first.m_symPlanes) {
        if (p.readOnly) continue;
        const int plane = first.FindSymPlane(p.name);
        for (int corner = 0; corner < 8; ++corner) {
          float x[3], out[3] = {0, 0, 0};
          for (int k = 0; k < 3; ++k) x[k] = ((corner >> k) & 1 ? 1.0f : -1.0f) * 9.9999994e29f;
          first.MirrorPointWarped(out, x[0], x[1], x[2], plane);
          for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(out[k])) << corner << " " << k;
        }
      }

      QvFileTestScene again;
      SaveAndLoad(first, form, again);
      EXPECT_EQ(again.m_partlyLoaded, 0);
      EXPECT_TRUE(again.messages.empty()) << again.messages[0];
      QvSceneComparison how;
      how.planes = form != Form::kText && !textInput;  // the text form holds none
      how.cornersAsSets = form == Form::kText;         // its load turns faces to their normals
      how.reference = true;
      ExpectSameScene(first, again, how);
    }
  }
}

TEST_F(SceneFileRoundTrip, TheWriterWritesWhatReadsBackAsTheValueHeld) {
  // Six decimals where they read back so (the files as they always were),
  // else the fewest decimals that do, never an exponent.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.5f, "0.500000"},
      {0.6f, "0.600000"},
      {-2.25f, "-2.250000"},
      {0.0f, "0.000000"},
      {4e-7f, "0.0000004"},
      {1e-6f, "0.000001"},
      {0.70710677f, "0.70710677"},
      {1.0000001f, "1.0000001"},
      {1e-20f, "0.00000000000000000001"},
      {9.9999994e29f, "999999939489602493962365435904.000000"},
  };
  for (const auto& c : cases) {
    std::string out;
    QvAppendSceneReal(out, c.value);
    EXPECT_EQ(out, c.text) << c.value;
  }
  // And every float of the range, sampled: those of each binade's ends,
  // subnormals included, and a spread of bit patterns.
  std::vector<float> values = {1.4e-45f, 1.1754942e-38f, 1.17549435e-38f, -0.0f, 9.9999994e29f};
  uint32_t bits = 12345u;
  for (int i = 0; i < 200000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f) && std::fabs(f) <= 9.9999994e29f) values.push_back(f);
  }
  for (int e = -149; e < 100; ++e) {
    values.push_back(std::ldexp(1.0f, e));
    values.push_back(std::nextafter(std::ldexp(1.0f, e), 0.0f));
  }
  int wrong = 0;
  for (float f : values) {
    std::string out;
    QvAppendSceneReal(out, f);
    double back = 0.0;
    const bool read = QvParseSceneReal(out.data(), out.data() + out.size(), back);
    if ((!read || static_cast<float>(back) != f || out.find('e') != std::string::npos) &&
        ++wrong < 10)
      ADD_FAILURE() << f << " written as " << out;
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(SceneFileRoundTrip, TheSizeLimitHoldsForTheValueAsHeld) {
  const struct {
    const char* text;
    bool taken;
  } cases[] = {
      {"1e30", false},         {"-1e30", false},        {"1.0000000150e30", false},
      {"9.9999994e29", true},  {"-9.9999997e29", true},  // held as -9.9999994e29
      {"9.9999998e29", false},                           // rounds up to 1.0000000150e30
      {"3e38", false},         {"1e-45", true},         {"1e-50", true},  // held as 0
  };
  for (const auto& c : cases) {
    double value = 0.0;
    const char* end = c.text + std::strlen(c.text);
    EXPECT_EQ(QvParseSceneReal(c.text, end, value), c.taken) << c.text;
    if (c.taken) {
      EXPECT_LE(std::fabs(value), kQvSceneRange) << c.text;
      EXPECT_EQ(value, static_cast<double>(static_cast<float>(value))) << c.text;
    }
  }
}

}  // namespace

TEST_F(SceneFileRoundTrip, ATriangleTurnedOnLoadSavesTheSameBytesAgain) {
  // A triangle wound against its corners' normals, which the text form's
  // load turns: a scene loaded from each form and saved writes a file that,
  // loaded and saved again, comes back byte for byte.
  int triangles = 0;
  for (int f = 0; f < scene.m_numFaces; ++f) {
    if (scene.m_faces[static_cast<size_t>(f)].numVerts != 3) continue;
    ++triangles;
    scene.FlipFace(f);
  }
  ASSERT_GT(triangles, 0) << "the small scene holds no triangle to turn";
  for (Form form : {Form::kXml, Form::kText, Form::kBackup}) {
    SCOPED_TRACE(kFormNames[static_cast<int>(form)]);
    QvFileTestScene loaded, again, third;
    SaveAndLoad(scene, form, loaded);
    SaveAndLoad(loaded, form, again);
    const std::string name = form == Form::kText  ? "saved.qvt"
                             : form == Form::kXml ? "saved.qvs"
                                                  : "saved.bak";
    const std::string first = ReadFileText(dir.Path(name));
    SaveAndLoad(again, form, third);
    EXPECT_EQ(ReadFileText(dir.Path(name)), first);
  }
}
