// The configuration files the program ships, run as a fresh start runs them
// in a fresh working folder: every file is found, every command has a menu
// item, the bindings are sound, and the preferences file has the form the
// preferences writer gives it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/QvFrameFixture.h"

namespace {

namespace fs = std::filesystem;

// The tests go on reading through this path after the fixture has changed the working folder, so
// QV_SOURCE_DIR has to be an absolute path.
const fs::path kData = fs::path(QV_SOURCE_DIR) / "Data";

// Splits a file into rows of whitespace-separated words. A blank line gives an empty row, so row i
// is line i + 1 of the file. A file that cannot be opened gives no rows at all, which the callers
// notice by checking the number of rows or bindings.
std::vector<std::vector<std::string>> Lines(const fs::path& path) {
  std::vector<std::vector<std::string>> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> row;
    std::string word;
    while (words >> word) row.push_back(word);
    lines.push_back(row);
  }
  return lines;
}

// GoogleTest builds a new fixture for each test, so the whole start runs again every time and a
// test may change the frame or the scene without disturbing the next one.
class ShippedConfigTest : public ::testing::Test {
 protected:
  // The order matters. The files are put in place and the working folder is entered before the
  // configuration runs, because the file names in it are relative, and the frame has its scene and
  // its commands before the first line is executed.
  ShippedConfigTest() {
    // The working folder as the program provides it: the top files at its
    // root, the rest of the tree under "Data".
    fs::copy(kData / "Top", dir.Dir(), fs::copy_options::recursive);
    // A recursive copy creates the target folder itself but not the folder above it, so "Data" has
    // to exist first.
    fs::create_directories(fs::path(dir.Dir()) / "Data");
    fs::copy(kData / "Skins", fs::path(dir.Dir()) / "Data" / "Skins", fs::copy_options::recursive);
    m_before = fs::current_path();
    fs::current_path(dir.Dir());
    frame.SetScene(&scene);
    SetMainFrame(&frame);
    frame.RegisterCommands();
    // This file runs the layout, menu, project and static files through its own EXEC lines. The
    // hotkeys file is not among those, so it is run separately afterwards.
    frame.ExecuteConfigFile("qorvane.cfg");
    frame.ExecuteConfigFile("qv_hotkeys.cfg");
    // Kept as a copy of the log at the end of the start, so that what a test logs later cannot mix
    // with it.
    log = scene.LogText();
  }
  // Both steps come before the members are destroyed: the main frame pointer must not outlive the
  // frame, and the process must not be left inside the temporary folder.
  ~ShippedConfigTest() override {
    SetMainFrame(nullptr);
    fs::current_path(m_before);
  }

  // Members are destroyed in reverse order, so the frame goes before the scene it points to, and
  // the folder goes after both.
  QvTempDir dir;
  QvTestScene scene;
  QvTestFrame frame;
  std::string log;

 private:
  fs::path m_before;
};

TEST_F(ShippedConfigTest, EveryFileIsFoundAndRuns) {
  // A file that nothing asks for would not be reported as missing either, so the loop below also
  // wants an "Executing" line for each one. The line end in the searched text keeps a longer name
  // from matching.
  EXPECT_EQ(log.find("Couldn't find"), std::string::npos) << log;
  for (const char* file : {"qorvane.cfg", "Data/Skins/default/layout.cfg", "qv_menu.cfg",
                           "qv_project.cfg", "qv_static.cfg", "qv_dynamic.cfg", "qv_hotkeys.cfg"})
    EXPECT_NE(log.find(std::string("Executing ") + file + "\n"), std::string::npos) << file;
  EXPECT_EQ(scene.m_renderSuspended, 0);
  EXPECT_EQ(frame.m_buildCheck, 0);
  EXPECT_EQ(scene.m_skinName, "default");
  EXPECT_EQ(frame.m_skinLayout, "Data/Skins/default/layout.cfg");
  EXPECT_TRUE(fs::is_regular_file(frame.m_skinDefault));
}

// Goes through the command table itself, so a command added there without a line in the shipped
// menus fails here.
TEST_F(ShippedConfigTest, EveryRegisteredCommandHasAMenuItem) {
  for (int i = 0; i < kQvBuiltinCommandCount; ++i)
    EXPECT_NE(frame.FindMenuItem(kQvBuiltinCommands[i].name), nullptr)
        << kQvBuiltinCommands[i].name;
}

// An item that opens a window is named as the window's title says, with
// "..." where the window asks for more before anything is done.
TEST_F(ShippedConfigTest, WindowItemsAreNamedAsTheirWindows) {
  const struct {
    const char* command;
    const char* label;
  } kWindows[] = {
      {"hotkeys", "Keyboard Shortcuts..."},
      {"tools_hotkeys", "Tools Keyboard Shortcuts..."},
      {"symoptions", "Symmetry Options..."},
      {"view_log", "Log Window"},
  };
  for (const auto& w : kWindows) {
    const QvMenuItem* item = frame.FindMenuItem(w.command);
    // Ends the test on a missing item, since the next line dereferences it.
    ASSERT_NE(item, nullptr) << w.command;
    EXPECT_EQ(item->GetLabelText(), w.label) << w.command;
  }
}

// The help page names menu items two ways: "Menu › Item" in the text, and
// in each menu's card "Item <code>command</code>". Every one of them is an
// item of the shipped menus, with that command.
TEST_F(ShippedConfigTest, TheHelpPageNamesOnlyItemsTheMenusHave) {
  const std::string page = ReadFileText((kData / "Top" / "Docs" / "index.htm").string());
  ASSERT_FALSE(page.empty());
  // Looks an item up by the texts a user sees, and only in the menus on the bar. Within a menu the
  // first item with the label is returned, and null means that no menu of that title has it.
  auto findItem = [this](const std::string& menuTitle,
                         const std::string& label) -> const QvMenuItem* {
    for (int m = 0; m < frame.GetMenuCount(); ++m) {
      const QvMenu* menu = frame.GetBarMenu(m);
      // Titles are stored with a "&" before the mnemonic letter, as in "&View", while the page has
      // the plain word, so the mark is stripped before comparing.
      if (QvStripMenuLabel(menu->m_title) != menuTitle) continue;
      for (int i = 0; i < menu->GetItemCount(); ++i) {
        const QvMenuItem* item = menu->GetItem(i);  // null: a separator
        if (item && item->GetLabelText() == label) return item;
      }
    }
    return nullptr;
  };
  int paths = 0;
  // In "<em>File &rsaquo; Exit</em>" the text starts 4 characters after the tag. The arrow with
  // its two spaces is found at 4 and is 10 characters long, so the menu is "File" and the item
  // starts at 14, "Exit".
  for (size_t at = page.find("<em>"); at != std::string::npos; at = page.find("<em>", at + 1)) {
    const size_t end = page.find("</em>", at);
    const std::string text = page.substr(at + 4, end - at - 4);
    const size_t arrow = text.find(" &rsaquo; ");
    // Emphasis without an arrow is ordinary text and names no menu item.
    if (arrow == std::string::npos) continue;
    ++paths;
    EXPECT_NE(findItem(text.substr(0, arrow), text.substr(arrow + 10)), nullptr) << text;
  }
  // Without a lower bound the test would pass with nothing checked as soon as the page's markup
  // changed and the search found no match. The bound on the card entries below does the same.
  EXPECT_GE(paths, 10);

  // Each card: "<div class="card"><h3>Menu</h3> ... </div>".
  const std::regex entry("([A-Z][A-Za-z. ]*?) <code>([a-z_0-9]+)</code>");
  int entries = 0;
  for (size_t at = page.find("<div class=\"card\">"); at != std::string::npos;
       at = page.find("<div class=\"card\">", at + 1)) {
    const size_t h3 = page.find("<h3>", at) + 4;
    const size_t h3End = page.find("</h3>", h3);
    // The card is taken to end at the first closing div after its heading, so a card must not
    // contain a div of its own.
    const size_t cardEnd = page.find("</div>", h3End);
    ASSERT_NE(cardEnd, std::string::npos);
    const std::string menu = page.substr(h3, h3End - h3);
    const std::string body = page.substr(h3End, cardEnd - h3End);
    // Group 1 of a match is the label and group 2 the command: "Exit <code>quit</code>" gives
    // "Exit" and "quit". The count runs on over the cards.
    for (std::sregex_iterator e(body.begin(), body.end(), entry), end; e != end; ++e, ++entries) {
      const QvMenuItem* item = findItem(menu, (*e)[1]);
      ASSERT_NE(item, nullptr) << menu << " > " << (*e)[1];
      EXPECT_EQ(item->m_commandName, (*e)[2]) << menu << " > " << (*e)[1];
    }
  }
  EXPECT_GE(entries, 50);
}

TEST_F(ShippedConfigTest, TheBarRunsFromFileToHelp) {
  ASSERT_GT(frame.GetMenuCount(), 2);
  EXPECT_EQ(frame.GetBarMenu(0)->m_name, "file_menu");
  EXPECT_EQ(frame.GetBarMenu(frame.GetMenuCount() - 1)->m_name, "help_menu");
  const QvMenu* file = frame.FindMenu("file_menu");
  // GetItem gives null for a separator, so the check below also makes sure that the menu does not
  // end in one.
  const QvMenuItem* last = file->GetItem(file->GetItemCount() - 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->GetLabelText(), "Exit");
  EXPECT_EQ(last->m_commandName, "quit");
  // The tools put their own items there.
  ASSERT_NE(frame.FindMenu("tools_menu"), nullptr);
  // The menu has to exist although the shipped files leave it empty.
  EXPECT_EQ(frame.FindMenu("tools_menu")->GetItemCount(), 0);
  // Space's menus exist.
  for (const std::string& name : frame.m_hotMenuNames) EXPECT_NE(frame.FindMenu(name), nullptr);
}

TEST_F(ShippedConfigTest, TheSkinsButtonsStandForCommandsAndShowTheirState) {
  ASSERT_FALSE(frame.ButtonList.empty());
  // "load_ref" reads the up axis from this check button.
  ASSERT_NE(frame.FindCheckButton("up_axis"), nullptr);
  for (const QvSkinButton* b : frame.ButtonList) {
    EXPECT_NE(frame.FindCommand(b->GetName()), nullptr) << b->GetName();
    const QvMenuItem* item = frame.FindMenuItem(b->GetName());
    // A plain button must not stand for a check item, as it could not show the state. The loop
    // below asks the opposite of the check buttons.
    EXPECT_TRUE(item && !item->IsCheckable()) << b->GetName();
    EXPECT_EQ(b->m_shown, 1) << b->GetName();
  }
  for (const QvSkinButton* b : frame.CheckList) {
    const QvMenuItem* item = frame.FindMenuItem(b->GetName());
    ASSERT_TRUE(item && item->IsCheckable()) << b->GetName();
    // The menu item holds the state, and the button has to agree with it both in its flag and, on
    // the next line, in the image it shows.
    EXPECT_EQ(b->IsChecked(), item->m_checked) << b->GetName();
    EXPECT_EQ(b->m_current, b->NormalImage()) << b->GetName();
  }
  for (const auto* list : {&frame.ButtonList, &frame.CheckList}) {
    for (const QvSkinButton* b : *list) {
      // Empty paths are passed over. An image that a button names but the shipped tree lacks fails
      // here.
      for (const std::string& image : b->m_imagePaths) {
        if (!image.empty()) {
          EXPECT_TRUE(fs::is_regular_file(image)) << image;
        }
      }
    }
  }
  // Resetting the layout gives back the shipped one.
  EXPECT_EQ(ReadFileText(frame.m_skinDefault), ReadFileText(frame.m_skinLayout));
}

TEST_F(ShippedConfigTest, TheTogglesAreViewCheckItemsInTheViewsStartState) {
  // A scene that no configuration file has touched gives the expected values. The fixture's own
  // scene will not do, since the start has already run commands on it. A changed default in the
  // scene therefore asks for a changed mark in the menu file.
  const QvTestScene fresh;
  const std::map<std::string, int> start = {
      {"view_ref", fresh.m_viewRef},
      {"view_mesh", fresh.m_viewMesh},
      {"view_net", fresh.m_viewNet},
      {"show_grid", fresh.m_showGrid},
      {"show_borders", fresh.m_showBorders},
      {"see_through", fresh.m_seeThrough},
      {"cull", fresh.m_backfaceCulling},
      {"show_normals", fresh.m_showNormals},
      {"smooth_shade", fresh.m_smoothShade},
      {"show_texture", fresh.m_showTexture},
      {"use_vcolors", fresh.m_useVertexColours},
      {"colorize_groups", fresh.m_colorizeGroups},
      {"draftrender", fresh.m_draftRender},
      {"tips", fresh.m_showTips},
      {"symmetry", fresh.m_symmetryOn},
      {"lazy_mouse", fresh.m_lazyMouse},
      {"export_groups", fresh.m_exportGroups},
      {"reject_inner", fresh.m_rejectInner},
      {"up_axis", fresh.m_yUp},
      // The reference is seen shaded at first, not as a wireframe.
      {"refwire", 0},
      // The log window is shown at start, the other two are not.
      {"view_log", 1},
      {"view_groups", 0},
      {"view_history", 0},
  };
  // A map silently drops a repeated key, so the count shows that no entry was lost to a duplicate.
  ASSERT_EQ(start.size(), 23u);
  for (const auto& [command, state] : start) {
    const QvMenuItem* item = frame.FindMenuItem(command);
    ASSERT_NE(item, nullptr) << command;
    EXPECT_EQ(item->m_menu->m_name, "view_menu") << command;
    EXPECT_EQ(item->m_kind, kQvMenuCheck) << command;
    EXPECT_EQ(frame.GetMenuItemCheck(command), state) << command;
  }
}

TEST_F(ShippedConfigTest, BindingsNameCommandsWithItemsAndAreModifiedAndUnique) {
  // Alt with a letter that opens a menu of the bar would never reach the item.
  std::set<char> mnemonics;
  // Collects the letter after the first "&" of each title in upper case, so "&View" gives V. A
  // title that ends in "&" gives nothing.
  for (int i = 0; i < frame.GetMenuCount(); ++i) {
    const std::string& title = frame.GetBarMenu(i)->m_title;
    const size_t amp = title.find('&');
    if (amp != std::string::npos && amp + 1 < title.size())
      mnemonics.insert(static_cast<char>(std::toupper(static_cast<unsigned char>(title[amp + 1]))));
  }
  std::set<std::string> names;
  std::set<std::vector<int>> keys;
  int bindings = 0;
  for (const auto& line : Lines(kData / "Top" / "qv_hotkeys.cfg")) {
    if (line.empty()) continue;
    // A line is BIND, the command, the key code, and then alt, ctrl and shift as numbers. Values
    // that are not numbers make std::stoi throw, which fails the test too.
    ASSERT_EQ(line.size(), 6u);
    ASSERT_EQ(line[0], "BIND");
    ++bindings;
    const std::string& name = line[1];
    const int code = std::stoi(line[2]), alt = std::stoi(line[3]), ctrl = std::stoi(line[4]),
              shift = std::stoi(line[5]);
    const QvCommand* command = frame.FindCommand(name);
    ASSERT_NE(command, nullptr) << name;
    EXPECT_NE(frame.FindMenuItem(name), nullptr) << name << " has no item, so no working key";
    EXPECT_TRUE(command->HasBinding(code, alt, ctrl, shift)) << name;
    // Function keys may be bound without a modifier. For other keys shift alone is not enough, as
    // the check below asks for alt or ctrl.
    const bool functionKey = code >= 340 && code <= 363;
    // Letters and digits alone belong to the tools' hotkeys.
    EXPECT_TRUE(alt || ctrl || functionKey) << name << " is unmodified";
    EXPECT_NE(code, 349) << name << ": F10 opens the menu bar";
    // Ctrl together with alt is no menu mnemonic, so it is left out. The limit of 128 keeps
    // function keys away from the cast to char. Codes are compared with upper-case letters, so V
    // is 86.
    if (alt && !ctrl && code < 128) {
      EXPECT_EQ(mnemonics.count(static_cast<char>(code)), 0u) << name << " takes a menu mnemonic";
    }
    EXPECT_TRUE(names.insert(name).second) << name << " is bound twice";
    // The modifiers are part of the key, so the same code may come twice with different ones. The
    // set of names above allows each command a single line.
    EXPECT_TRUE(keys.insert({code, alt, ctrl, shift}).second) << name << " reuses a key";
    EXPECT_NE(log.find("Shortcut set for " + name + "\n"), std::string::npos) << name;
  }
  EXPECT_GT(bindings, 10);
}

TEST_F(ShippedConfigTest, PreferencesHaveThePreferencesWritersForm) {
  // Keyword and number of values of each line, in the writer's order.
  const std::vector<std::pair<std::string, size_t>> form = {
      {"SIZE", 2},
      {"USESKIN", 3},
      {"SNAPDIST", 1},
      {"VIEWPORTBACKGROUND", 3},
      {"GRIDCOLOR", 3},
      {"POINTSIZE", 1},
      {"LAZYRADIUS", 1},
      {"BPOINTSIZE", 1},
      {"DRAFTSIZE", 1},
      {"FOV", 1},
      {"SCREENSELPOINTSIZE", 1},
      {"POINTCOLOR", 4},
      {"BPOINTCOLOR", 4},
      {"SELPOINTCOLOR", 3},
      {"EDGEWIDTH", 1},
      {"BEDGEWIDTH", 1},
      {"EDGECOLOR", 4},
      {"BEDGECOLOR", 4},
      {"SELEDGECOLOR", 3},
      {"MESHCOLOR", 4},
      {"SELMESHCOLOR", 3},
      {"MATERIALDIFF1", 3},
      {"MATERIALDIFF2", 3},
      {"MATERIALSPEC", 4},
      {"MATERIALAMB", 3},
      {"HISTORYLEVELS", 1},
      {"MOUSEPAN", 1},
      {"MOUSEZOOM", 1},
      {"MOUSEROTATE", 1},
      {"MOUSETYPE", 1},
      {"SYMTOLERANCE", 1},
      {"SYMZEROSNAP", 1},
      {"EXEC", 1},
      {"EXEC", 1},
      {"EXEC", 1},
      {"EXEC", 1},
      {"PIXELSHADE", 1},
      {"RENDERBOOST", 1},
      {"ANTIALIASING", 1},
  };
  const auto lines = Lines(kData / "Top" / "qorvane.cfg");
  // The loop uses one index for both lists, so a different length has to end the test here. Blank
  // lines count as rows and are not allowed either.
  ASSERT_EQ(lines.size(), form.size());
  for (size_t i = 0; i < form.size(); ++i) {
    ASSERT_FALSE(lines[i].empty()) << "line " << i + 1;
    EXPECT_EQ(lines[i][0], form[i].first) << "line " << i + 1;
    EXPECT_EQ(lines[i].size(), form[i].second + 1) << "line " << i + 1;
    // The values of these two keywords are names and paths, not numbers.
    if (form[i].first == "EXEC" || form[i].first == "USESKIN") continue;
    // The number is read and written back, and the text must stay the same. "1.5" comes back as
    // "1" and "007" as "7", so both would fail.
    for (size_t v = 1; v < lines[i].size(); ++v)
      EXPECT_EQ(std::to_string(std::stoi(lines[i][v])), lines[i][v]) << "line " << i + 1;
  }
  EXPECT_EQ(lines[0], std::vector<std::string>({"SIZE", "1280", "990"}));
  EXPECT_EQ(lines[1],
            std::vector<std::string>({"USESKIN", "default", "Data/Skins/default/layout.cfg",
                                      "Data/Skins/default/default.cfg"}));
  // Rows 32 to 35 are the four EXEC lines of the form above. The layout file comes first and is
  // the one that USESKIN names.
  EXPECT_EQ(lines[32][1], "Data/Skins/default/layout.cfg");
  EXPECT_EQ(lines[33][1], "qv_menu.cfg");
  EXPECT_EQ(lines[34][1], "qv_project.cfg");
  EXPECT_EQ(lines[35][1], "qv_static.cfg");
}

TEST_F(ShippedConfigTest, TheViewIsDarkWithAQuietGrid) {
  const QvColour& bg = scene.m_backgroundColour;
  const QvColour& grid = scene.m_gridColour;
  // The three channels are added up, so the limit is an average of 70 each.
  EXPECT_LT(bg.r + bg.g + bg.b, 3 * 70);
  // Visible on the background, but only just.
  const int contrast = (grid.r + grid.g + grid.b) - (bg.r + bg.g + bg.b);
  // The difference is signed, so the grid has to be the lighter of the two. Against a background
  // of 30 31 35, which sums to 96, the grid's channels may sum to between 127 and 215.
  EXPECT_GT(contrast, 3 * 10);
  EXPECT_LT(contrast, 3 * 40);
}

// The width and height a PNG file's header gives, 0 x 0 when it has none.
std::pair<int, int> PngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A PNG file starts with an 8-byte signature, then the length and the type of its first chunk, 4
  // bytes each. The width follows at byte 16 and the height at byte 20, so 24 bytes are enough.
  unsigned char header[24] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {0, 0};
  // PNG numbers have their highest byte first: the bytes 0, 0, 1, 0 are 256.
  auto word = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  return {word(16), word(20)};
}

TEST_F(ShippedConfigTest, EverySkinButtonIsInsideTheClientAreaAndApartOnLaptopScreens) {
  // The main window's client panel where the window manager (openbox) fills
  // the screen with it: the title bar, the menu bar and the status bar take
  // 72 rows, the borders a column on either side.
  const struct {
    int screenWidth, screenHeight;
  } screens[] = {{1024, 768}, {1280, 800}, {1366, 768}, {1600, 1200}};
  struct Placed {
    std::string name;
    int x, y, w, h;
  };
  for (const auto& screen : screens) {
    // A screen of 1024 x 768 leaves 1022 x 696.
    const int w = screen.screenWidth - 2, h = screen.screenHeight - 72;
    // The last argument 0 has the frame place its buttons without laying out the rest of the
    // client area.
    frame.ClientResized(w, h, 0);
    std::vector<Placed> placed;
    for (const auto* list : {&frame.ButtonList, &frame.CheckList}) {
      for (const QvSkinButton* b : *list) {
        if (!b->m_shown) continue;
        // The size is read from the image the button shows in its present state, checked or not.
        const auto size = PngSize(b->m_imagePaths[b->NormalImage()]);
        placed.push_back({b->GetName(), b->m_buttonX, b->m_buttonY, size.first, size.second});
      }
    }
    ASSERT_GT(placed.size(), 40u);
    const std::string where =
        std::to_string(screen.screenWidth) + " x " + std::to_string(screen.screenHeight) + ": ";
    for (size_t i = 0; i < placed.size(); ++i) {
      const Placed& a = placed[i];
      // An image that cannot be read has the size 0 x 0. It would pass the two checks below at
      // many places, so it is caught here.
      EXPECT_GT(a.w, 0) << where << a.name;
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= w && a.y + a.h <= h)
          << where << a.name << " at " << a.x << ", " << a.y << " is not inside " << w << " x "
          << h;
      // Comparing with the earlier buttons alone takes each pair once and never a button with
      // itself.
      for (size_t j = 0; j < i; ++j) {
        const Placed& b = placed[j];
        // Buttons that only touch do not overlap: with one at x 0, 32 wide, and the next at x 32,
        // the test 32 < 0 + 32 is false.
        EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
            << where << a.name << " overlaps " << b.name;
      }
    }
  }
}

}  // namespace
