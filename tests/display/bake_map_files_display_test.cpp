// The Bake window's files as a user gives them, in a main frame built as the
// program builds it, with a scene of 2 x 2 quads just above a flat
// reference: the keys typed into the window's fields and its buttons
// clicked through the X server.
//  - a displacement map with "TIFF float" chosen and its path typed is
//    written as a float TIFF under the typed name, and "..." keeps that name;
//  - maps that cannot be written (a folder of the kernel's nobody may create
//    files in, a folder that is not there) are named in one message box with
//    their paths and reasons, the map that can be written is, and the log
//    names every path and counts the files;
//  - a cage file typed into its field is taken once its entry is done, and
//    the cage is gathered once then, not at every key;
//  - a name typed over the one a map's "..." offers is the whole name, what
//    dots either holds ("normal.v2" offered, "retopo final.tga" typed), and
//    a dialog given no file opens where the last map was chosen; the cage's
//    "..." likewise opens where the last cage was chosen.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/gui/Qv3DFrame.h"
#include "display/QvDisplayInput.h"
#include "display/QvMainFrameRun.h"
#include "extensions/bake/Bake.h"
#include "extensions/gui/QvExtFrame.h"
#include "fixtures/QvFixtures.h"
#include "view/gui/Qv3DGLCanvas.h"

namespace fs = std::filesystem;

namespace {

const char* const kLogFile = "qorvane_log.txt";

void WriteAll(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Keeps the text of every message box and answers it OK before it shows;
// other dialogs (the file dialogs) show as they are.
class MessageBoxes : public wxModalDialogHook {
 public:
  MessageBoxes() { Register(); }
  ~MessageBoxes() override { Unregister(); }
  std::vector<std::string> texts;

 protected:
  int Enter(wxDialog* dialog) override {
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    if (!box) return wxID_NONE;
    texts.push_back(box->GetTitle().utf8_string() + ": " + box->GetMessage().utf8_string());
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

// The grid of n x n quads from -0.6 to 0.6 at z 0.02 with uvs 0.1 to 0.9,
// as a scene over the reference file and as an OBJ cage with normals.
const int kCells = 2;
float GridX(int i) { return -0.6f + 1.2f * static_cast<float>(i) / kCells; }
float GridU(int i) { return 0.1f + 0.8f * static_cast<float>(i) / kCells; }

std::string GridScene(const std::string& reference) {
  const int m = kCells + 1;
  std::ostringstream s;
  s << "<?xml version=\"1.0\" ?>\n<qorvanescene appversion=\"2.00\" sceneversion=\"1.0\" "
       "yup=\"1\" refmesh=\""
    << reference << "\">\n<groups />\n<symplanes />\n<vertices>\n";
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i)
      s << "<vertex group=\"0\" x=\"" << GridX(i) << "\" y=\"" << GridX(j)
        << "\" z=\"0.02\" nx=\"0\" ny=\"0\" nz=\"1\" />\n";
  s << "</vertices>\n<uvs>\n";
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) s << "<uv u=\"" << GridU(i) << "\" v=\"" << GridU(j) << "\" />\n";
  s << "</uvs>\n<edges>\n";
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) {
      const int v = m * j + i;
      if (i < kCells) s << "<edge group=\"0\" v1=\"" << v << "\" v2=\"" << v + 1 << "\" />\n";
      if (j < kCells) s << "<edge group=\"0\" v1=\"" << v << "\" v2=\"" << v + m << "\" />\n";
    }
  s << "</edges>\n<faces>\n";
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      const int v = m * j + i;
      const int c[4] = {v, v + 1, v + m + 1, v + m};
      s << "<face numverts=\"4\" group=\"0\"";
      for (int k = 0; k < 4; ++k) s << " v" << k + 1 << "=\"" << c[k] << "\"";
      for (int k = 0; k < 4; ++k) s << " uv" << k + 1 << "=\"" << c[k] << "\"";
      s << " />\n";
    }
  s << "</faces>\n</qorvanescene>\n";
  return s.str();
}

std::string GridCage() {
  const int m = kCells + 1;
  std::ostringstream s;
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) s << "v " << GridX(i) << " " << GridX(j) << " 0.02\n";
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) s << "vt " << GridU(i) << " " << GridU(j) << "\n";
  s << "vn 0 0 1\n";
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      const int v = m * j + i + 1;
      s << "f";
      for (int c : {v, v + 1, v + m + 1, v + m}) s << " " << c << "/" << c << "/1";
      s << "\n";
    }
  return s.str();
}

const char kPlane[] =
    "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\nf 1//1 3//1 4//1\n";

class BakeMapFilesDisplayTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_boxes = new MessageBoxes();
    s_frame = QvStartMainFrame("qv_bake_map_files_", s_scratch);
    ASSERT_TRUE(s_frame && !s_frame->StartupFailed());
    s_bake = QvFindExtension<Bake>(s_frame);
    ASSERT_NE(s_bake, nullptr);
    const std::string reference = s_scratch + "/meshes/plane.obj";
    WriteAll(reference, kPlane);
    const std::string scene = s_scratch + "/scenes/quads.qvs";
    WriteAll(scene, GridScene(reference));
    ASSERT_EQ(s_frame->GetCanvas()->LoadScene(scene.c_str()), 1);
    ASSERT_EQ(s_frame->ExecuteCommand("genmaps"), 1);
    s_window = dynamic_cast<QvExtFrameBase*>(s_bake->m_windows.generateMaps);
    ASSERT_NE(s_window, nullptr);
    ASSERT_TRUE(QvWaitFor([] { return s_window->IsShownOnScreen(); }));
    ASSERT_EQ(s_bake->m_cage.cageValid, 1) << ReadFileText(kLogFile);
    s_window->Raise();
  }
  static void TearDownTestSuite() {
    QvEndMainFrame(s_frame, s_scratch);
    delete s_boxes;
    s_boxes = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(s_window, nullptr);
    if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    s_boxes->texts.clear();
    // Small maps, only the ones a test switches on.
    for (const char* size : {"width", "height"}) s_window->SetSelection(size, 0);  // 32
    for (int map = 0; map < kBakeMapKindCount; ++map)
      s_window->SetBool(BakeMapControlsOf(map).generate, false);
    m_mark = ReadFileText(kLogFile).size();
  }

  // The log since the test's mark (or the last Mark).
  std::string NewLog() const { return ReadFileText(kLogFile).substr(m_mark); }
  void Mark() { m_mark = ReadFileText(kLogFile).size(); }
  // True once the log since the mark holds the text (a dialog's answer).
  bool Logged(const std::string& text) const {
    return QvWaitFor([&] { return NewLog().find(text) != std::string::npos; }, 20000);
  }

  // Scrolls the panel so the control stands well inside the window and
  // gives its place on the screen.
  static wxRect Reveal(const char* name) {
    wxWindow* control = s_window->FindControlWindow(name);
    EXPECT_NE(control, nullptr) << name;
    if (!control) return wxRect();
    int y = 0;
    for (wxWindow* w = control; w && w != s_window->GetPanel(); w = w->GetParent())
      y += w->GetPosition().y;
    s_window->GetScrolledWindow()->Scroll(0, std::max(0, y - 200));
    s_window->Raise();
    QvWaitFor([] { return false; }, 200);
    return control->GetScreenRect();
  }
  static bool Click(const char* name) {
    const wxRect r = Reveal(name);
    // Every control is scrolled to the same height: the pointer may stand
    // there already, over what the scrolling took away. It goes off the
    // window and comes back, so the control under it knows it is there.
    return QvXdo("mousemove 0 0 sleep 0.1 mousemove " + std::to_string(r.x + r.width / 2) + " " +
                 std::to_string(r.y + r.height / 2) + " sleep 0.2 click 1");
  }
  // Clicks into the field, selects what it holds and types the text over
  // it, a key at a time.
  static void TypeInto(const char* name, const std::string& text) {
    ASSERT_TRUE(Click(name));
    wxWindow* field = s_window->FindControlWindow(name);
    ASSERT_TRUE(QvWaitFor([field] { return wxWindow::FindFocus() == field; })) << name;
    ASSERT_TRUE(QvXdo("key --clearmodifiers ctrl+a"));
    ASSERT_TRUE(QvXdo("type --delay 15 '" + text + "'"));
    ASSERT_TRUE(QvWaitFor([&] { return s_window->GetString(name) == text; })) << name;
  }
  // "Generate" clicked; true once the bake's closing lines are logged.
  bool Generate() {
    Mark();
    if (!Click("generate")) return false;
    return QvWaitFor([this] { return NewLog().find("Maps created in  ") != std::string::npos; },
                     60000);
  }

  static std::string s_scratch;
  static Qv3DFrame* s_frame;
  static Bake* s_bake;
  static QvExtFrameBase* s_window;
  static MessageBoxes* s_boxes;
  size_t m_mark = 0;
};

std::string BakeMapFilesDisplayTest::s_scratch;
Qv3DFrame* BakeMapFilesDisplayTest::s_frame = nullptr;
Bake* BakeMapFilesDisplayTest::s_bake = nullptr;
QvExtFrameBase* BakeMapFilesDisplayTest::s_window = nullptr;
MessageBoxes* BakeMapFilesDisplayTest::s_boxes = nullptr;

// Answers the dialog of that title once it is up, as a user does: the keys
// (xdotool's names) pressed first, the text typed, then Return. The same
// dialog, still up seconds later, is closed with Escape, so that an answer
// it did not take fails the test instead of holding it in the dialog; the
// next dialog of that title, opened by then, is left alone.
void AnswerDialog(const std::string& title, const std::string& keys, const std::string& typed) {
  const std::string window = "--onlyvisible --name '^" + title + "$'";
  // One xdotool for each step: "type" takes every word after it as text.
  std::string steps =
      "w=$(timeout 30 xdotool search --sync " + window +
      " | head -n 1) && [ -n \"$w\" ] && xdotool windowfocus --sync $w && sleep 0.5";
  if (!keys.empty()) steps += " && xdotool key --clearmodifiers " + keys + " && sleep 0.5";
  if (!typed.empty()) steps += " && xdotool type --delay 30 '" + typed + "' && sleep 0.3";
  steps += " && xdotool key --clearmodifiers Return; sleep 4; xdotool search " + window +
           " | grep -qx \"$w\" && xdotool windowfocus $w key Escape";
  (void)std::system(("( (" + steps + ") >/dev/null 2>&1 &)").c_str());
}

// The first bytes of a TIFF file, in either byte order.
bool IsTiff(const std::string& bytes) {
  return bytes.compare(0, 4, std::string("II*\0", 4)) == 0 ||
         bytes.compare(0, 4, std::string("MM\0*", 4)) == 0;
}

TEST_F(BakeMapFilesDisplayTest, ATypedPathIsWrittenInTheFormatTheWindowShows) {
  s_window->SetBool("generatedisplacementmap", true);
  ASSERT_TRUE(Click("displacementtype2"));
  ASSERT_TRUE(QvWaitFor([] { return s_window->GetBool("displacementtype2"); }));
  EXPECT_EQ(s_window->GetString("displacementmapfile"), "");  // the radio empties it
  const std::string typed = s_scratch + "/maps/disp.tif";
  fs::create_directories(s_scratch + "/maps");
  ASSERT_NO_FATAL_FAILURE(TypeInto("displacementmapfile", typed));

  // "..." offers the typed name and, taken as it is, keeps it: no second
  // extension. The dialog is answered as a user would, with Enter.
  std::system(
      "(timeout 30 xdotool search --sync --onlyvisible --name '^Save displacement map as$' "
      "windowfocus --sync key --clearmodifiers Return >/dev/null 2>&1 &)");
  Mark();
  ASSERT_TRUE(Click("setdisplacementmapfile"));
  ASSERT_TRUE(
      QvWaitFor([this] { return NewLog().find("Save dispmap as \n") != std::string::npos; }, 30000))
      << NewLog();
  EXPECT_EQ(s_window->GetString("displacementmapfile"), typed);
  EXPECT_NE(NewLog().find("Save dispmap as \n" + typed + "\n"), std::string::npos) << NewLog();

  // The path typed again after the pick is the one written, as a float TIFF.
  const std::string retyped = s_scratch + "/maps/height.tif";
  ASSERT_NO_FATAL_FAILURE(TypeInto("displacementmapfile", retyped));
  ASSERT_TRUE(Generate()) << NewLog();
  const std::string bytes = ReadFileText(retyped);
  EXPECT_TRUE(IsTiff(bytes)) << "not a TIFF: " << retyped;
  EXPECT_GT(bytes.size(), 32u * 32u * 12u);
  EXPECT_FALSE(fs::exists(retyped + ".tga"));
  EXPECT_NE(NewLog().find("Saved displacement map as " + retyped + "\n"), std::string::npos)
      << NewLog();
  EXPECT_TRUE(s_boxes->texts.empty()) << s_boxes->texts.front();
  ASSERT_TRUE(Click("displacementtype1"));
  EXPECT_TRUE(QvWaitFor([] { return s_window->GetBool("displacementtype1"); }));
}

TEST_F(BakeMapFilesDisplayTest, MapsThatCannotBeWrittenAreNamedInOneBoxWithTheirReasons) {
  ASSERT_TRUE(fs::is_directory("/sys/kernel")) << "no /sys";
  for (const char* map : {"generatenormalmap", "generatecavitymap", "generatecolormap"})
    s_window->SetBool(map, true);
  s_window->SetBool("rendergroups", true);
  const std::string missing = s_scratch + "/no folder";
  const std::string colour = s_scratch + "/maps/colour.tga";
  fs::create_directories(s_scratch + "/maps");
  ASSERT_NO_FATAL_FAILURE(TypeInto("normalmapfile", "/sys/normals.tga"));
  ASSERT_NO_FATAL_FAILURE(TypeInto("cavitymapfile", missing + "/cavity.tga"));
  ASSERT_NO_FATAL_FAILURE(TypeInto("colormapfile", colour));
  ASSERT_TRUE(Generate()) << NewLog();
  const std::string log = NewLog();
  ASSERT_EQ(s_boxes->texts.size(), 1u) << log;
  EXPECT_EQ(s_boxes->texts[0],
            "Error: Couldn't write 2 of 3 map files:\n"
            "\nnormal map: /sys/normals.tga\n(no permission to write in the folder /sys)\n"
            "\ncavity map: " +
                missing + "/cavity.tga\n(the folder " + missing + " does not exist)\n");
  EXPECT_NE(log.find("Error: Couldn't write normal map file /sys/normals.tga: no permission to "
                     "write in the folder /sys.\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Error: Couldn't write cavity map file " + missing +
                     "/cavity.tga: the folder " + missing + " does not exist.\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Saved color map as " + colour + "\n"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_regular_file(colour));
  EXPECT_NE(log.find(" seconds (1 of 3 maps written, 2 could not be written)\n"), std::string::npos)
      << log;
}

TEST_F(BakeMapFilesDisplayTest, ATypedCageFileIsTakenWhenItsEntryIsDone) {
  const std::string cage = s_scratch + "/cages/grid cage.obj";
  WriteAll(cage, GridCage());
  // Typing gathers nothing.
  ASSERT_NO_FATAL_FAILURE(TypeInto("cagefile", cage));
  QvWaitFor([] { return false; }, 500);
  EXPECT_EQ(Count(NewLog(), "Gathering scene data...\n"), 0u) << NewLog();
  // The focus leaving the field takes the file: one gathering.
  ASSERT_TRUE(Click("normalmapfile"));
  ASSERT_TRUE(QvWaitFor([this] {
    return NewLog().find("Stored 8 triangles\n") != std::string::npos;
  })) << NewLog();
  EXPECT_NE(NewLog().find("Use custom cage: \n" + cage + "\n"), std::string::npos) << NewLog();
  EXPECT_EQ(Count(NewLog(), "Gathering scene data...\n"), 1u) << NewLog();
  EXPECT_EQ(s_bake->m_cage.customCagePath, cage);
  // Switched on, the custom cage is the typed file.
  Mark();
  ASSERT_TRUE(Click("usecustomcage"));
  ASSERT_TRUE(QvWaitFor([this] {
    return NewLog().find("Stored 8 triangles\n") != std::string::npos;
  })) << NewLog();
  EXPECT_EQ(Count(NewLog(), "Loading cage...\n"), 1u) << NewLog();
  EXPECT_EQ(NewLog().find("Couldn't load the custom cage file"), std::string::npos) << NewLog();
  EXPECT_TRUE(s_boxes->texts.empty()) << s_boxes->texts.front();
  EXPECT_EQ(s_bake->m_cage.cageValid, 1);
  // Another file typed and Enter: read once, at Enter.
  const std::string other = s_scratch + "/cages/other.obj";
  WriteAll(other, GridCage());
  Mark();
  ASSERT_NO_FATAL_FAILURE(TypeInto("cagefile", other));
  QvWaitFor([] { return false; }, 300);
  EXPECT_EQ(Count(NewLog(), "Loading cage...\n"), 0u) << NewLog();
  ASSERT_TRUE(QvXdo("key --clearmodifiers Return"));
  ASSERT_TRUE(QvWaitFor([this] {
    return NewLog().find("Stored 8 triangles\n") != std::string::npos;
  })) << NewLog();
  EXPECT_EQ(Count(NewLog(), "Loading cage...\n"), 1u) << NewLog();
  EXPECT_EQ(s_bake->m_cage.customCagePath, other);
  ASSERT_TRUE(Click("usecustomcage"));
  EXPECT_TRUE(QvWaitFor([] { return !s_window->GetBool("usecustomcage"); }));
}

TEST_F(BakeMapFilesDisplayTest, ANameTypedOverTheOfferedOneIsTheWholeName) {
  const std::string maps = s_scratch + "/map versions";
  fs::create_directories(maps);
  s_window->SetString("normalmapfile", maps + "/normal.v2.tga");
  // Each typed over the name the dialog offers, the last answer's.
  const struct {
    const char* typed;
    const char* taken;
  } cases[] = {
      {"retopo final.tga", "retopo final.tga"},
      {"normal.v3", "normal.v3.tga"},  // no ending of the format's: it gets it
      {"a.b.c.tga", "a.b.c.tga"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string taken = maps + "/" + c.taken;
    AnswerDialog("Save normal map as", "", c.typed);
    Mark();
    ASSERT_TRUE(Click("setnormalmapfile"));
    EXPECT_TRUE(Logged("Save normalmap as \n" + taken + "\n")) << NewLog();
    EXPECT_EQ(s_window->GetString("normalmapfile"), taken);
  }
  // A map without a file yet: its dialog opens where the last map was
  // chosen, and the name typed there is taken in that folder.
  s_window->SetString("cavitymapfile", "");
  AnswerDialog("Save cavity map as", "", "cavity.v2");
  Mark();
  ASSERT_TRUE(Click("setcavitymapfile"));
  EXPECT_TRUE(Logged("Save cavitymap as \n" + maps + "/cavity.v2.tga\n")) << NewLog();
  EXPECT_EQ(s_window->GetString("cavitymapfile"), maps + "/cavity.v2.tga");
}

TEST_F(BakeMapFilesDisplayTest, TheCageDialogOpensWhereTheLastCageWasChosen) {
  const std::string cages = s_scratch + "/cage versions";
  for (const char* name : {"cage.v1.obj", "cage.v2.obj"}) WriteAll(cages + "/" + name, GridCage());
  // The field's file is offered and taken as it is.
  s_window->SetString("cagefile", cages + "/cage.v1.obj");
  AnswerDialog("Use custom cage", "", "");
  Mark();
  ASSERT_TRUE(Click("setcagefile"));
  ASSERT_TRUE(Logged("Use custom cage: \n" + cages + "/cage.v1.obj\n")) << NewLog();
  // With the field empty the dialog opens in that folder: a bare name typed
  // into its location field is a file there.
  s_window->SetString("cagefile", "");
  AnswerDialog("Use custom cage", "ctrl+l", "cage.v2.obj");
  Mark();
  ASSERT_TRUE(Click("setcagefile"));
  EXPECT_TRUE(Logged("Use custom cage: \n" + cages + "/cage.v2.obj\n")) << NewLog();
  EXPECT_EQ(s_window->GetString("cagefile"), cages + "/cage.v2.obj");
  s_window->SetString("cagefile", "");
}

}  // namespace
