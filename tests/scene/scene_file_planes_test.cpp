// Symmetry planes in scene files whose normal gives them no direction: zero,
// too small for the reflections' single precision to divide by, or so large
// that its squared length is infinite. Such a plane would mirror every point
// onto itself and count the whole scene as lying on it, so the load leaves it
// out with its warps as a record that is not valid, and says so as it says it
// of any other; the planes after it keep their own warps. The XML file, its
// backup form and a merge.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures/QvSceneFileFixtures.h"
#include "scene/QvSceneFileData.h"

namespace {

// The custom planes of a scene, in order, with their warps' names.
struct PlaneSummary {
  std::string name;
  float normal[3];
  std::vector<std::string> warps;
};

std::vector<PlaneSummary> CustomPlanes(const QvScene& s) {
  std::vector<PlaneSummary> planes;
  for (const QvSymPlane& p : s.m_symPlanes) {
    if (p.readOnly) continue;
    PlaneSummary summary{p.name, {p.normal[0], p.normal[1], p.normal[2]}, {}};
    for (const QvSymWarp& w : p.warps) summary.warps.push_back(w.name);
    planes.push_back(summary);
  }
  return planes;
}

class SceneFilePlanes : public QvSmallSceneTest {
 protected:
  void SetUp() override {
    QvSmallSceneTest::SetUp();
    // A second plane after the selected "mirror" (two warps), with a warp of
    // its own.
    scene.AddSymmetryPlane(0.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, "second", 1, 0);
    scene.CreateSymWarp(static_cast<int>(scene.m_symPlanes.size()) - 1, 0.0f, 0.7f, 0.0f, 0.1f,
                        0.3f, 0.0f, 0.25f);
    path = dir.Path("planes.qvs");
    ASSERT_EQ(scene.SaveScene(path.c_str()), 1);
    xml = ReadFileText(path);
    whole = CustomPlanes(scene);
    ASSERT_EQ(whole.size(), 2u);
  }

  void Prepare(QvFileTestScene& s) {
    s.m_historyPath = dir.Path("h2.cfg");
    s.m_countersPath = dir.Path("c2.cfg");
  }

  // The file with plane `plane`'s normal set to the three texts.
  std::string WithNormal(int plane, const char* const normal[3]) const {
    std::string t = xml;
    const char* const names[3] = {"normalx", "normaly", "normalz"};
    for (int k = 0; k < 3; ++k) t = XmlWithAttribute(t, "symplane", plane, names[k], normal[k]);
    return t;
  }

  std::string path, xml;
  std::vector<PlaneSummary> whole;
};

TEST_F(SceneFilePlanes, APlaneWhoseNormalGivesNoDirectionIsLeftOutWithItsWarps) {
  const struct {
    const char* normal[3];
    bool refused;
  } normals[] = {
      {{"0.000000", "0.000000", "0.000000"}, true},  // as the program writes a zero normal
      {{"0", "-0", "0"}, true},
      {{"1e-30", "0", "0"}, true},      // its square is no float at all
      {{"1e-20", "1e-20", "0"}, true},  // its square loses the direction
      {{"3e19", "0", "0"}, true},       // its square is infinite
      {{"0.0001", "0", "0"}, false},    // the smallest the window can type
      {{"0", "0", "-1000"}, false},
      {{"1e-15", "1e-15", "0"}, false},
  };
  enum Form { kLoad, kBackup, kMerge };
  const char* const formNames[] = {"load", "backup", "merge"};
  for (const auto& n : normals) {
    for (int plane = 0; plane < 2; ++plane) {
      for (Form form : {kLoad, kBackup, kMerge}) {
        const std::string what = std::string(formNames[form]) + " plane " + std::to_string(plane) +
                                 " normal " + n.normal[0] + " " + n.normal[1] + " " + n.normal[2];
        SCOPED_TRACE(what);
        std::string content = WithNormal(plane, n.normal);
        // The backup writes no "selected" attribute.
        if (form == kBackup) {
          const std::string selected = " selected=\"1\"";
          content.erase(content.find(selected), selected.size());
        }
        WriteFileText(path, content);
        QvFileTestScene loaded;
        Prepare(loaded);
        const std::string wholePath = dir.Path("whole.qvs");
        if (form == kMerge) {
          WriteFileText(wholePath, xml);
          ASSERT_EQ(loaded.LoadScene(wholePath.c_str()), 1);
        }
        const size_t logStart = loaded.LogText().size();
        ASSERT_EQ(
            form == kMerge ? loaded.MergeScene(path.c_str()) : loaded.LoadSceneDialog(path.c_str()),
            1);
        const std::string log = loaded.LogText().substr(logStart);

        // A merge takes no planes; a load takes those with a direction.
        // A plane taken holds the file's direction at unit length.
        std::vector<PlaneSummary> want = whole;
        if (form != kMerge) {
          double length = 0.0;
          for (int k = 0; k < 3; ++k) length += std::stod(n.normal[k]) * std::stod(n.normal[k]);
          for (int k = 0; k < 3; ++k)
            want[plane].normal[k] = static_cast<float>(std::stod(n.normal[k]) / std::sqrt(length));
          if (n.refused) want.erase(want.begin() + plane);
        }
        const std::vector<PlaneSummary> got = CustomPlanes(loaded);
        ASSERT_EQ(got.size(), want.size());
        for (size_t p = 0; p < got.size(); ++p) {
          EXPECT_EQ(got[p].name, want[p].name) << p;
          EXPECT_EQ(got[p].warps, want[p].warps) << p;
          for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(got[p].normal[k], want[p].normal[k]) << p;
        }
        // The mesh comes in whole either way.
        EXPECT_EQ(loaded.m_numVertices, scene.m_numVertices * (form == kMerge ? 2 : 1));
        EXPECT_EQ(loaded.m_numFaces, scene.m_numFaces * (form == kMerge ? 2 : 1));

        if (!n.refused) {
          EXPECT_TRUE(loaded.messages.empty());
          EXPECT_EQ(loaded.m_partlyLoaded, 0);
          EXPECT_EQ(log.find("not valid"), std::string::npos) << log;
          continue;
        }
        // Told as any record that is not valid: the box, the log's warning
        // naming the plane by its place in the file, and the last line. The
        // box counts the warps that went with it ("mirror" has two, "second"
        // one).
        const std::string told = std::string("1 symmetry plane was not valid and left out.\n") +
                                 (plane == 0 ? "2 warps were left out with their symmetry plane.\n"
                                             : "1 warp was left out with its symmetry plane.\n");
        ASSERT_EQ(loaded.messages.size(), 1u);
        EXPECT_NE(loaded.messages[0].find(path + "\n\n" + told), std::string::npos)
            << loaded.messages[0];
        const std::string note = "  symplane " + std::to_string(plane) + ": normal \"" +
                                 n.normal[0] + " " + n.normal[1] + " " + n.normal[2] +
                                 "\" gives the plane no direction: left out with its warps\n";
        const size_t warning = log.find("could be taken in:\n" + told + note);
        EXPECT_NE(warning, std::string::npos) << log;
        const char* last = form == kMerge ? "Scene merged partly\n" : "Scene loaded partly\n";
        EXPECT_NE(log.find(last, warning), std::string::npos) << log;
        EXPECT_EQ(log.find("successfully"), std::string::npos) << log;
        if (form != kMerge) {
          EXPECT_EQ(loaded.m_partlyLoaded, 1);
        }
      }
    }
  }
}

TEST_F(SceneFilePlanes, ANormalWithoutItsAttributesIsNamedAsMissing) {
  // Missing components read as 0; the log names them as missing rather
  // than give them a text the file does not hold.
  const struct {
    std::vector<const char*> drop;
    const char* note;
  } cases[] = {
      {{"normalx", "normaly", "normalz"},
       "symplane 0: no normal (normalx, normaly, normalz missing) gives the plane no direction"},
      {{"normalx", "normalz"},
       "symplane 0: normal \"0\" (normalx, normalz missing) gives the plane"},
  };
  for (const auto& c : cases) {
    std::string content = xml;
    const char* const zero[3] = {"0", "0", "0"};
    content = WithNormal(0, zero);
    for (const char* attribute : c.drop) {
      const size_t at = content.find(std::string(" ") + attribute + "=\"");
      ASSERT_NE(at, std::string::npos) << attribute;
      content.erase(at, content.find('"', content.find('"', at) + 1) + 1 - at);
    }
    WriteFileText(path, content);
    QvFileTestScene loaded;
    Prepare(loaded);
    ASSERT_EQ(loaded.LoadScene(path.c_str()), 1);
    EXPECT_EQ(loaded.FindSymPlane("mirror"), -1);
    const std::string log = loaded.LogText();
    EXPECT_NE(log.find(std::string("  ") + c.note), std::string::npos) << log;
    EXPECT_EQ(log.find("normal \"0 0 0\""), std::string::npos) << log;
  }
}

TEST_F(SceneFilePlanes, ThePlanesAfterALeftOutOneKeepTheirWarpsAndSelection) {
  // "mirror" left out: "second" takes its place in the list with its own
  // warp, values and all, and the file's selection of it selects it there.
  const char* const zero[3] = {"0", "0", "0"};
  std::string content = WithNormal(0, zero);
  content = XmlWithAttribute(content, "symplane", 1, "selected", "1");
  WriteFileText(path, content);
  QvFileTestScene loaded;
  Prepare(loaded);
  ASSERT_EQ(loaded.LoadScene(path.c_str()), 1);
  const int second = loaded.FindSymPlane("second");
  ASSERT_GE(second, 0);
  EXPECT_EQ(loaded.FindSymPlane("mirror"), -1);
  EXPECT_EQ(loaded.GetActiveSymPlane(), second);
  const QvSymPlane& saved = scene.m_symPlanes[scene.FindSymPlane("second")];
  const QvSymPlane& got = loaded.m_symPlanes[second];
  ASSERT_EQ(got.warps.size(), 1u);
  EXPECT_EQ(got.warps[0].name, saved.warps[0].name);
  EXPECT_FLOAT_EQ(got.warps[0].radius, saved.warps[0].radius);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(got.point[k], saved.point[k]);
    EXPECT_FLOAT_EQ(got.warps[0].centre[k], saved.warps[0].centre[k]);
    EXPECT_FLOAT_EQ(got.warps[0].target[k], saved.warps[0].target[k]);
  }
  // The warp was made on the plane's own place in the list.
  EXPECT_NE(loaded.LogText().find("on the " + std::to_string(second) + " symmetry plane"),
            std::string::npos);
  // It mirrors: a point off the plane y = 0.5 goes to the other side.
  float out[3] = {0.0f, 0.0f, 0.0f};
  loaded.MirrorPointWarped(out, 0.9f, 0.9f, 0.9f, second);
  EXPECT_FLOAT_EQ(out[1], 0.1f);
}

}  // namespace
