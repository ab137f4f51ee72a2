// Names and paths in scene files: whatever bytes a reference or a scene
// spelt a name with, every form the scene is saved in (the XML file, the
// backup, the text form) holds it as UTF-8, loads whole with it, and saves
// the same file again. Older files, which held a reference's bytes as they
// were, load with their names read as the text they spell. A reference path
// names a file by its bytes, which need not be UTF-8 (a folder made on a
// Latin-1 disk) and may hold any byte but '/' and NUL: every form gives it
// back byte for byte, so the scene finds its reference again.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fixtures/QvNameBytes.h"
#include "fixtures/QvSceneFileFixtures.h"
#include "geometry/QvNameText.h"
#include "geometry/QvObjModel.h"

namespace {

enum class Form { kXml, kBackup, kText };
const char* const kFormNames[] = {"XML file", "backup", "text form"};

std::vector<std::string> GroupNames(const QvScene& s) {
  std::vector<std::string> names;
  for (const QvObjGroup* g : s.GroupsWithTriangles()) names.push_back(g->name);
  return names;
}

// Shows a path's bytes with every byte outside printable ASCII in hex.
std::string Shown(const std::string& bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

class SceneFileNames : public ::testing::Test {
 protected:
  // An OBJ box of six faces, the first faces in groups of the given words,
  // the rest in the last of them.
  std::string WriteReference(const std::vector<std::string>& words) {
    std::string text =
        "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\n"
        "v 0 0 2\nv 2 0 2\nv 2 2 2\nv 0 2 2\n";
    const char* const faces[6] = {"f 1 4 3 2\n", "f 1 2 6 5\n", "f 2 3 7 6\n",
                                  "f 3 4 8 7\n", "f 4 1 5 8\n", "f 5 6 7 8\n"};
    for (size_t k = 0; k < 6; ++k) {
      if (k < words.size()) text += "g " + words[k] + "\n";
      text += faces[k];
    }
    const std::string path = dir.Path("ref" + std::to_string(counter++) + ".obj");
    WriteFileText(path, text);
    return path;
  }

  // Two quads over a reference whose groups are named by the words; false
  // when the reference does not load.
  bool Build(QvFileTestScene& s, const std::vector<std::string>& words) {
    Prepare(s);
    if (s.LoadReferenceMesh(WriteReference(words).c_str(), 1) != 1) return false;
    BuildQuadGrid(s, 2, 1);
    return true;
  }

  void Prepare(QvFileTestScene& s) {
    s.m_historyPath = dir.Path("qv_history.cfg");
    s.m_countersPath = dir.Path("qv_dynamic.cfg");
    s.AddDefaultSymPlanes();
  }

  // Saves s in the form; the file's text.
  std::string Save(QvFileTestScene& s, Form form, const std::string& name) {
    const std::string path = dir.Path(name + (form == Form::kText ? ".qvt" : ".qvs"));
    if (form == Form::kXml) {
      EXPECT_EQ(s.SaveScene(path.c_str()), 1);
    } else if (form == Form::kText) {
      EXPECT_EQ(s.SaveSceneText(path.c_str()), 1);
    } else {
      // As the idle handler backs up a named scene.
      s.m_sceneFile = path;
      s.m_modified = 1;
      s.OnIdle();
      s.WaitForBackup();
      return ReadFileText(dir.Path(name + ".bak"));
    }
    return ReadFileText(path);
  }

  // Loads the text of a file of the form into s; whether it loaded whole.
  bool Load(QvFileTestScene& s, Form form, const std::string& text) {
    const std::string path = dir.Path(form == Form::kText ? "load.qvt" : "load.qvs");
    WriteFileText(path, text);
    Prepare(s);
    const int loaded =
        form == Form::kText ? s.LoadSceneText(path.c_str()) : s.LoadScene(path.c_str());
    return loaded == 1 && s.m_partlyLoaded == 0;
  }

  // A box reference in a folder of the given name; its path.
  std::string WriteReferenceIn(const std::string& folder) {
    std::filesystem::create_directories(std::filesystem::path(dir.Path(folder)));
    return WriteBoxReference(dir.Path(folder) + "/ref.obj");
  }

  // Builds a scene over the reference in the folder, saves it in each form,
  // loads each back (without asking for the reference) and saves it again.
  void ExpectEachFormKeepsThePath(const std::string& folder) {
    const std::string reference = WriteReferenceIn(folder);
    SCOPED_TRACE(Shown(reference));
    QvFileTestScene first;
    Prepare(first);
    ASSERT_EQ(first.LoadReferenceMesh(reference.c_str(), 1), 1);
    BuildQuadGrid(first, 2, 1);
    ASSERT_EQ(first.m_referencePath, reference);
    for (Form form : {Form::kXml, Form::kBackup, Form::kText}) {
      SCOPED_TRACE(kFormNames[static_cast<int>(form)]);
      const std::string saved = Save(first, form, "first");
      QvFileTestScene again;
      ASSERT_TRUE(Load(again, form, saved));
      EXPECT_TRUE(again.messages.empty());
      EXPECT_EQ(Shown(again.m_referencePath), Shown(reference));
      EXPECT_EQ(again.m_numVertices, first.m_numVertices);
      EXPECT_EQ(Save(again, form, "again"), saved);
    }
  }

  QvTempDir dir;
  int counter = 0;
};

TEST_F(SceneFileNames, OneByteLettersOfAReferenceSaveAndLoadInEachForm) {
  const std::vector<std::string> utf8 = {"t\xC3\xAAte", "Fu\xC3\x9F", "caf\xC3\xA9"};
  QvFileTestScene first;
  ASSERT_TRUE(Build(first, {"caf\xE9", "Fu\xDF", "t\xEAte"}));
  EXPECT_EQ(GroupNames(first), utf8);
  for (Form form : {Form::kXml, Form::kBackup, Form::kText}) {
    SCOPED_TRACE(kFormNames[static_cast<int>(form)]);
    const std::string saved = Save(first, form, "first");
    EXPECT_TRUE(QvIsUtf8(saved));
    for (const std::string& name : utf8) EXPECT_NE(saved.find(name), std::string::npos) << name;
    QvFileTestScene again;
    ASSERT_TRUE(Load(again, form, saved));
    EXPECT_EQ(GroupNames(again), utf8);
    EXPECT_EQ(Save(again, form, "again"), saved);
  }
}

TEST_F(SceneFileNames, ScenesSavedWithOneByteLettersLoadWithTheirNames) {
  // As the writer saved them before it held names as UTF-8: the reference's
  // bytes in group names, and a plane name of stray bytes.
  QvFileTestScene first;
  ASSERT_TRUE(Build(first, {"caf\xE9", "Fu\xDF", "t\xEAte"}));
  first.AddSymmetryPlane(0.25f, 0, 0, 1, 0, 0, "mirror", 1, 0);
  const std::string saved = Save(first, Form::kXml, "first");
  std::string old = XmlWithAttribute(saved, "group", 0, "name", "t\xEAte");
  old = XmlWithAttribute(old, "group", 1, "name", "Fu\xDF");
  old = XmlWithAttribute(old, "group", 2, "name", "caf\xE9");
  old = XmlWithAttribute(old, "symplane", 0, "name", "mi\xE9\xC3\xA9r");
  QvFileTestScene again;
  ASSERT_TRUE(Load(again, Form::kXml, old));
  EXPECT_EQ(GroupNames(again),
            (std::vector<std::string>{"t\xC3\xAAte", "Fu\xC3\x9F", "caf\xC3\xA9"}));
  EXPECT_EQ(again.m_symPlanes.back().name, "mi\xEF\xBF\xBD\xC3\xA9r");
}

// Names as other writers spell them in XML: a reference to NUL or to no
// character reads as U+FFFD in its place, an '&' that starts no entity reads
// as itself, and either saves and loads again as read.
TEST_F(SceneFileNames, EntitiesOfOtherWritersReadAsTheNameRuleHoldsThem) {
  const std::string kReplacement = "\xEF\xBF\xBD";
  const struct {
    const char* spelt;
    std::string read;
  } cases[] = {{"a&#0;b", "a" + kReplacement + "b"},
               {"a&#x0;b", "a" + kReplacement + "b"},
               {"a&#xD800;b", "a" + kReplacement + "b"},
               {"a&#x110000;b", "a" + kReplacement + "b"},
               {"a & b", "a & b"},
               {"a&b", "a&b"},
               {"a&", "a&"},
               {"&", "&"},
               {"a&#;b", "a&#;b"},
               {"a&#x;b", "a&#x;b"},
               {"a&#12a;b", "a&#12a;b"},
               {"a&amp", "a&amp"},
               {"a&nbsp;b", "a&nbsp;b"},
               {"a&amp;b&lt;&gt;&quot;&apos;", "a&b<>\"'"},
               {"&#65;&#x42;&#xe9;", "AB\xC3\xA9"}};
  QvFileTestScene first;
  ASSERT_TRUE(Build(first, {"one", "two", "three"}));
  first.AddSymmetryPlane(0.25f, 0, 0, 1, 0, 0, "mirror", 1, 0);
  const std::string saved = Save(first, Form::kXml, "first");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spelt);
    std::string other = XmlWithAttribute(saved, "group", 0, "name", c.spelt);
    other = XmlWithAttribute(other, "symplane", 0, "name", c.spelt);
    QvFileTestScene again;
    ASSERT_TRUE(Load(again, Form::kXml, other));
    ASSERT_FALSE(GroupNames(again).empty());
    EXPECT_EQ(GroupNames(again)[0], c.read);
    EXPECT_EQ(again.m_symPlanes.back().name, c.read);
    const std::string resaved = Save(again, Form::kXml, "again");
    QvFileTestScene third;
    ASSERT_TRUE(Load(third, Form::kXml, resaved));
    EXPECT_EQ(GroupNames(third)[0], c.read);
    EXPECT_EQ(Save(third, Form::kXml, "third"), resaved);
  }
}

TEST_F(SceneFileNames, NamesOfRandomBytesLoadWholeAndSaveTheSameFileAgain) {
  std::mt19937 rng(2110);
  for (int i = 0; i < 24; ++i) {
    std::vector<std::string> words;
    for (int k = 0; k < 3; ++k) words.push_back(QvRandomNameBytes(rng, QvNameBytesKind::kObjWord));
    QvFileTestScene first;
    ASSERT_TRUE(Build(first, words));
    first.m_faces[0].group = 1;
    first.m_faces[1].group = 2;
    // A group renamed as a scene file can name it (line breaks and spaces
    // among its letters), a plane and a warp named by any bytes at all.
    std::vector<QvObjGroup*> groups = first.GroupsWithTriangles();
    groups[rng() % groups.size()]->name =
        QvHeldName(QvRandomNameBytes(rng, QvNameBytesKind::kUtf8));
    const std::string planeName = QvRandomNameBytes(rng, QvNameBytesKind::kAny);
    first.AddSymmetryPlane(0.25f, 0, 0, 1, 0, 0, planeName, 1, 0);
    const int plane = static_cast<int>(first.m_symPlanes.size()) - 1;
    first.CreateSymWarp(plane, 0.1f, 0.2f, 0.3f, -0.1f, 0.25f, 0.3f, 0.5f);
    const std::string warpName = QvRandomNameBytes(rng, QvNameBytesKind::kAny);
    first.m_symPlanes[plane].warps[0].name = warpName;

    std::vector<std::string> held = GroupNames(first);
    for (const std::string& name : held) ASSERT_TRUE(QvIsHeldName(name));
    for (Form form : {Form::kXml, Form::kBackup, Form::kText}) {
      SCOPED_TRACE(std::string(kFormNames[static_cast<int>(form)]) + ", groups " +
                   ::testing::PrintToString(held) + ", plane " +
                   ::testing::PrintToString(planeName) + ", warp " +
                   ::testing::PrintToString(warpName));
      const std::string saved = Save(first, form, "first");
      EXPECT_TRUE(QvIsUtf8(saved));
      QvFileTestScene again;
      ASSERT_TRUE(Load(again, form, saved));
      EXPECT_EQ(GroupNames(again), held);
      if (form != Form::kText) {
        const QvSymPlane& p = again.m_symPlanes.back();
        EXPECT_EQ(p.name, QvHeldName(planeName));
        ASSERT_EQ(p.warps.size(), 1u);
        EXPECT_EQ(p.warps[0].name, QvHeldName(warpName));
      }
      EXPECT_EQ(Save(again, form, "again"), saved);
    }
  }
}

TEST_F(SceneFileNames, LineBreaksAndBackslashesComeBackFromTheTextForm) {
  const std::vector<std::string> names = {"two\nlines\r", "  C:\\dir\\n\\\\x  ", "\r\n\\"};
  QvFileTestScene first;
  ASSERT_TRUE(Build(first, {"a", "b", "c"}));
  std::vector<QvObjGroup*> groups = first.GroupsWithTriangles();
  for (size_t k = 0; k < groups.size(); ++k) groups[k]->name = names[k];
  // XML, text form, XML again.
  const std::string xml = Save(first, Form::kXml, "first");
  QvFileTestScene fromXml;
  ASSERT_TRUE(Load(fromXml, Form::kXml, xml));
  const std::string text = Save(fromXml, Form::kText, "text");
  QvFileTestScene fromText;
  ASSERT_TRUE(Load(fromText, Form::kText, text));
  EXPECT_EQ(GroupNames(fromText), names);
  const std::string xmlAgain = Save(fromText, Form::kXml, "again");
  const auto groupsOf = [](const std::string& s) {
    const size_t begin = s.find("<groups");
    return s.substr(begin, s.find("</groups>") - begin);
  };
  EXPECT_EQ(groupsOf(xmlAgain), groupsOf(xml));
}

TEST_F(SceneFileNames, OlderTextFormsReadTheirNamesAsBefore) {
  // A backslash before anything but a backslash, n or r stands for itself;
  // a DOS line's carriage return ends the line.
  QvFileTestScene first;
  ASSERT_TRUE(Build(first, {"a", "b", "c"}));
  const std::string saved = Save(first, Form::kText, "first");
  // Lines 5 to 7 are the three names.
  size_t begin = 0;
  for (int line = 0; line < 4; ++line) begin = saved.find('\n', begin) + 1;
  size_t end = begin;
  for (int line = 0; line < 3; ++line) end = saved.find('\n', end) + 1;
  const std::string text =
      saved.substr(0, begin) + "C:\\dir\\x\r\n caf\xE9 \nt\\a\\\n" + saved.substr(end);
  QvFileTestScene again;
  ASSERT_TRUE(Load(again, Form::kText, text));
  EXPECT_EQ(GroupNames(again), (std::vector<std::string>{"C:\\dir\\x", " caf\xC3\xA9 ", "t\\a\\"}));
}

}  // namespace

// The named cases: a Latin-1 letter one to three bytes before each of the
// characters XML escapes, a line break and a carriage return, backslashes.
TEST_F(SceneFileNames, NamedPathsComeBackByteForByte) {
  const std::vector<std::string> folders = {
      "Caf\xE9 & Bar",      "Caf\xE9& Bar",        "\xE9x&y",  "\xE9xy&z",     "\xE9<\xE9>",
      "a\xE9\"b",           "a\xE9'b",             "\xF0&",    "\xE0\xA0&amp", "\xC3&\xA9",
      "line\nbreak",        "carriage\rreturn",    "end\r",    "back\\slash",  "back\\nslash",
      "trailing\\",         "caf\xC3\xA9 & bar",   "tab\there", "&#x41;",      "&#0;",
      "a&b;c",              "\x7F\x80\xFF",        " lead and trail "};
  for (const std::string& folder : folders) ExpectEachFormKeepsThePath(folder);
}

// Folders of random bytes (any but '/' and NUL), weighted towards the bytes
// that meet escapes and multi-byte characters.
TEST_F(SceneFileNames, RandomPathsComeBackByteForByte) {
  std::mt19937 rng(2111);
  const std::string special = "&<>\"'\\\n\r\t;#x ";
  for (int i = 0; i < 16; ++i) {
    std::string folder;
    const int length = 1 + static_cast<int>(rng() % 24);
    for (int k = 0; k < length; ++k) {
      const unsigned pick = rng() % 3;
      char c = pick == 0   ? special[rng() % special.size()]
               : pick == 1 ? static_cast<char>(0x80 + rng() % 128)
                           : static_cast<char>(1 + rng() % 127);
      if (c == '/') c = '_';
      folder += c;
    }
    if (folder == "." || folder == "..") folder += "_";
    ExpectEachFormKeepsThePath("r" + std::to_string(i) + folder);
  }
}
