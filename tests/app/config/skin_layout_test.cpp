// The frame's skin buttons headless: the button blocks of a layout file,
// the layout file written back and read again, resetting it, placing the
// buttons on a resize and "Button last command".
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/QvFrameFixture.h"

namespace {

// A headless button that counts how often its tip is set.
class TipCountingButton : public QvSkinButton {
 public:
  using QvSkinButton::QvSkinButton;
  // Counts the call and passes it on, so the button still holds its tip.
  void SetTip(const std::string& tip) override {
    ++tipSets;
    QvSkinButton::SetTip(tip);
  }
  int tipSets = 0;
};

// A frame that records what it would do to windows, such as messages, layouts of the client area
// and lowering the view, so that a test can check the calls afterwards.
class LayoutFrame : public QvTestFrame {
 public:
  QvSkinButton* CreateSkinButton(const std::string& name, int check, int state) override {
    // The frame gets a plain pointer while this list owns the button. Each button is allocated on
    // its own, so the pointers stay valid when the list grows. The list is in order of creation.
    buttons.push_back(std::make_unique<TipCountingButton>(name, check, state));
    return buttons.back().get();
  }
  std::vector<std::unique_ptr<TipCountingButton>> buttons;
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void LayoutClientArea(int w, int h) override { laidOut.push_back({w, h}); }
  void LowerView() override { ++lowered; }
  std::vector<std::string> messages;
  std::vector<std::pair<int, int>> laidOut;
  int lowered = 0;
};

class SkinLayoutTest : public ::testing::Test {
 protected:
  SkinLayoutTest() { Attach(*frame); }
  ~SkinLayoutTest() override { SetMainFrame(nullptr); }

  // Connects a frame to the scene and makes it the main frame. Both layout paths point into the
  // temporary folder, but neither file is created here, so a test starts without a default layout
  // unless it writes one.
  void Attach(LayoutFrame& f) {
    f.SetScene(&scene);
    SetMainFrame(&f);
    f.RegisterCommands();
    f.m_skinLayout = dir.Path("layout.cfg");
    f.m_skinDefault = dir.Path("default.cfg");
  }
  // A fresh frame over the same scene, as after a restart.
  void Restart() {
    // The main frame is cleared first, because the assignment below destroys the old frame. Button
    // pointers taken from that frame are invalid afterwards. The temporary folder stays, so a
    // saved layout can be read by the new frame.
    SetMainFrame(nullptr);
    frame = std::make_unique<LayoutFrame>();
    Attach(*frame);
  }
  // Executes the text as a configuration file. It is written into the temporary folder, and that
  // is where the buttons of its blocks look for their images. Each call overwrites the file of the
  // one before.
  void Run(const std::string& text) {
    const std::string path = dir.Path("run.cfg");
    WriteFileText(path, text);
    frame->ExecuteConfigFile(path.c_str());
  }
  std::string Layout() { return ReadFileText(dir.Path("layout.cfg")); }

  QvTempDir dir;
  QvTestScene scene;
  // Declared last, so the frame is destroyed before the scene it was given.
  std::unique_ptr<LayoutFrame> frame = std::make_unique<LayoutFrame>();
};

// ---- the blocks -------------------------------------------------------------------

TEST_F(SkinLayoutTest, AButtonBlockMakesTheButtonWithItsImagesAndFields) {
  Run("<BUTTON save_scene VISIBLE 1 POS 10 20 SNAP 4 STICKYR STICKYB OVER BUTTON>");
  QvSkinButton* b = frame->FindButton("save_scene");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(frame->FindCheckButton("save_scene"), nullptr);
  // The base is the folder of the executed file and the button's name. A state the block does not
  // mention falls back to the normal image, as PRESSED does here.
  const std::string base = dir.Dir() + "/save_scene";
  EXPECT_EQ(b->m_imagePaths[kQvImageNormal], base + ".png");
  EXPECT_EQ(b->m_imagePaths[kQvImageOver], base + "_over.png");
  EXPECT_EQ(b->m_imagePaths[kQvImagePressed], base + ".png");  // no PRESSED word
  EXPECT_EQ(b->m_shown, 1);
  EXPECT_EQ(b->m_windowShown, 1);
  EXPECT_EQ(b->m_buttonX, 10);
  EXPECT_EQ(b->m_offsetY, 20);
  EXPECT_EQ(b->m_gridStep, 4);
  // The anchors are -1 for left or top, 0 for the middle and 1 for right or bottom.
  EXPECT_EQ(b->m_anchorX, 1);
  EXPECT_EQ(b->m_anchorY, 1);
  EXPECT_EQ(b->m_tip, "save_scene");  // no TOOLTIP: the name
  // The same name again changes the one button.
  Run("<BUTTON save_scene VISIBLE 0 BUTTON>");
  // A second button of the same name would make the list 2 long. The pointer taken before the
  // second run sees the change, so it is still the same button.
  EXPECT_EQ(frame->ButtonList.size(), 1u);
  EXPECT_EQ(b->m_windowShown, 0);
}

TEST_F(SkinLayoutTest, TheToolTipTakesEveryWordAfterItsKeyword) {
  // Each word of the tip is kept with a space after it, hence "Save scene " with a trailing one.
  // In the first case POS becomes part of the tip and still sets the place, while its two numbers
  // do not reach the tip. With no words after TOOLTIP the name remains.
  struct Case {
    const char* block;
    const char* tip;
    int x;
  };
  const Case cases[] = {
      {"<BUTTON save_scene TOOLTIP Save scene POS 10 20 BUTTON>", "Save scene POS ", 10},
      {"<BUTTON save_scene POS 10 20 TOOLTIP Save scene BUTTON>", "Save scene ", 10},
      {"<BUTTON save_scene POS 10 20 TOOLTIP BUTTON>", "save_scene", 10},
  };
  for (const Case& c : cases) {
    // A fresh frame for each case, since a block with a known name changes the existing button and
    // would keep fields from the case before.
    Restart();
    Run(c.block);
    QvSkinButton* b = frame->FindButton("save_scene");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_tip, c.tip) << c.block;
    EXPECT_EQ(b->m_buttonX, c.x) << c.block;
    EXPECT_EQ(b->m_buttonY, 20) << c.block;
  }
}

TEST_F(SkinLayoutTest, ALongToolTipIsSetOnceAndBounded) {
  // A 2 MB tip took 27 s when it was set again after every word.
  std::string words;
  // 400000 words of 4 characters make a text of 1,600,000 characters, far above the 65536 that the
  // tip may hold.
  for (int i = 0; i < 400000; ++i) words += "tip ";
  // The FOV after the block shows that the reader went through the whole tip, including the part
  // that is cut off, and carried on with the next keyword.
  Run("<BUTTON save_scene POS 1 2 TOOLTIP " + words + "BUTTON> FOV 31");
  ASSERT_EQ(frame->buttons.size(), 1u);
  const TipCountingButton& b = *frame->buttons[0];
  EXPECT_EQ(b.tipSets, 2);  // its name when made, the tip when the block is read
  EXPECT_LE(b.m_tip.size(), 65536u);
  EXPECT_EQ(b.m_tip.compare(0, 8, "tip tip "), 0);
  EXPECT_EQ(scene.m_fov, 31.0f);
}

TEST_F(SkinLayoutTest, PlacesNearTheIntLimitsAreHeld) {
  // Each place would leave the range of int when added up. For the first button the middle of the
  // width is 1073741823, and adding 2147483647 gives 3221225470. The second one is anchored right,
  // where subtracting -2147483648 from the width overflows as well.
  Run("<BUTTON a POS 2147483647 -2147483648 STICKYH STICKYB BUTTON> "
      "<CHECKBUTTON c POS -2147483648 2147483647 STICKYR STICKYV CHECKBUTTON>");
  frame->ClientResized(2147483647, 2147483647, 0);
  const QvSkinButton* a = frame->FindButton("a");
  const QvSkinButton* c = frame->FindCheckButton("c");
  ASSERT_TRUE(a && c);
  // The result is held at 16777216 rather than wrapping to a negative place.
  EXPECT_EQ(a->m_buttonX, 1 << 24);
  EXPECT_EQ(a->m_buttonY, 1 << 24);
  EXPECT_EQ(c->m_buttonX, 1 << 24);
  EXPECT_EQ(c->m_buttonY, 1 << 24);
}

TEST_F(SkinLayoutTest, ACheckButtonBlockIgnoresCheckedAndLoadsTheCheckedTwins) {
  // SaveLayout writes a CHECKED word into such blocks, but reading one back must not set the
  // state, because the menu item decides it.
  Run("<CHECKBUTTON show_grid CHECKED 1 OVER PRESSED CHECKBUTTON>");
  QvSkinButton* b = frame->FindCheckButton("show_grid");
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->IsChecked());
  // An unchecked button answers 0 and a missing one -1, so a caller can tell them apart.
  EXPECT_EQ(frame->GetCheckButtonState("show_grid"), 0);
  EXPECT_EQ(frame->GetCheckButtonState("view_ref"), -1);  // no such button
  EXPECT_EQ(b->m_current, kQvImageNormal);
  const std::string base = dir.Dir() + "/show_grid";
  // "_checked" comes after the suffix of the state, so the checked image for the pointer over the
  // button is "_over_checked" and not the other way round.
  EXPECT_EQ(b->m_imagePaths[kQvImageCheckedNormal], base + "_checked.png");
  EXPECT_EQ(b->m_imagePaths[kQvImageCheckedOver], base + "_over_checked.png");
  EXPECT_EQ(b->m_imagePaths[kQvImageCheckedPressed], base + "_pressed_checked.png");
  EXPECT_EQ(b->m_imagePaths[kQvImagePressed], base + "_pressed.png");
  // The menu file's check item gives the state.
  Run("<MENU view_menu &View MENU> <MENUITEM view_menu show_grid Grid CHECK CHECKED MENUITEM>");
  // The button was made before its menu item, and making the item updates it. The image changes
  // along with the flag.
  EXPECT_TRUE(b->IsChecked());
  EXPECT_EQ(b->m_current, kQvImageCheckedNormal);
}

// ---- the layout file ----------------------------------------------------------------

TEST_F(SkinLayoutTest, SaveLayoutWritesTheExactLines) {
  // The blocks leave out words that the saved file has: OVER and PRESSED are missing in both, and
  // the check button names no vertical anchor, which is written as STICKYV.
  Run("VIEWPORT 40 44 48 6 APPBACKGROUND 30 31 35 GROUPS 1 2 3 4 HISTORY 5 6 7 8 TOOLS 9 10 "
      "TOOLOPTIONS 11 12 "
      "<BUTTON save_scene VISIBLE 1 POS 8 6 SNAP 5 STICKYL STICKYT TOOLTIP Save scene BUTTON> "
      "<CHECKBUTTON show_grid VISIBLE 0 POS -40 6 SNAP 2 STICKYH TOOLTIP Grid CHECKBUTTON>");
  // Set by hand so that the saved block has CHECKED 1. No menu item exists here to give the state.
  frame->FindCheckButton("show_grid")->SetChecked(true);
  frame->ExecuteCommand("save_layout");
  // The text is compared to the last space. TOOLS and TOOLOPTIONS end in one, and a tip already
  // ends in a space of its own before the one that precedes the closing word, which makes two.
  EXPECT_EQ(Layout(),
            "VIEWPORT 40 44 48 6\n"
            "APPBACKGROUND 30 31 35\n"
            "GROUPS 1 2 3 4\n"
            "HISTORY 5 6 7 8\n"
            "TOOLS 9 10 \n"
            "TOOLOPTIONS 11 12 \n"
            "<BUTTON save_scene VISIBLE 1 POS 8 6 SNAP 5 STICKYL STICKYT OVER PRESSED TOOLTIP "
            "Save scene  BUTTON>\n"
            "<CHECKBUTTON show_grid VISIBLE 0 CHECKED 1 POS -40 6 SNAP 2 STICKYH STICKYV OVER "
            "PRESSED TOOLTIP Grid  CHECKBUTTON>\n");
}

TEST_F(SkinLayoutTest, ALayoutSurvivesARestartAndDoesNotGrow) {
  Run("<BUTTON save_scene VISIBLE 0 POS 100 6 SNAP 3 STICKYR STICKYB TOOLTIP Save scene BUTTON> "
      "<CHECKBUTTON show_grid VISIBLE 1 POS -40 8 SNAP 5 STICKYH STICKYT TOOLTIP Grid "
      "CHECKBUTTON>");
  frame->SaveLayout();
  const std::string first = Layout();

  Restart();
  // The saved file lies in the same folder as the first one, so the images get the same paths as
  // before.
  frame->ExecuteConfigFile(dir.Path("layout.cfg").c_str());
  QvSkinButton* b = frame->FindButton("save_scene");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->m_shown, 0);
  EXPECT_EQ(b->m_windowShown, 0);
  EXPECT_EQ(b->m_anchorX, 1);
  EXPECT_EQ(b->m_anchorY, 1);
  // The offset is what the file gave and what is saved again. It is kept apart from the button's
  // place, which changes with the window's size.
  EXPECT_EQ(b->m_offsetX, 100);
  EXPECT_EQ(b->m_offsetY, 6);
  EXPECT_EQ(b->m_gridStep, 3);
  EXPECT_EQ(b->m_tip, "Save scene ");
  EXPECT_EQ(b->m_imagePaths[kQvImageOver], dir.Dir() + "/save_scene_over.png");
  QvSkinButton* c = frame->FindCheckButton("show_grid");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m_shown, 1);
  EXPECT_EQ(c->m_anchorX, 0);
  EXPECT_EQ(c->m_anchorY, -1);
  EXPECT_EQ(c->m_offsetX, -40);
  EXPECT_EQ(c->m_tip, "Grid ");

  frame->SaveLayout();
  // Reading splits the text into words, so the double space after a tip is lost again and "Save
  // scene " does not gain a space with each save.
  EXPECT_EQ(Layout(), first);
}

// A window's place is the user's own where the skin's default layout does
// not give it: the program may move a window from a place of the skin's
// (made for another screen), never from one the user left it at.
TEST_F(SkinLayoutTest, APlaceTheDefaultLayoutDoesNotGiveIsTheUsers) {
  struct Case {
    const char* defaults;  // the default layout file's text; null: no file
    const char* line;
    bool users;
  };
  // The last line hides the words GROUPS 1 2 3 4 in a button's tip. A plain search of the text for
  // the keyword would take them for a place of the skin's.
  const char* kSkin =
      "GROUPS 1060 120 200 320\nHISTORY 1060 460 200 320\nTOOLS 52 180 \n"
      "TOOLOPTIONS 186 180 \n<BUTTON save_scene POS 6 6 TOOLTIP GROUPS 1 2 3 4 BUTTON>\n";
  const Case cases[] = {
      {kSkin, "GROUPS 1060 120 200 320", false},
      {kSkin, "HISTORY 1060 460 200 320", false},
      {kSkin, "TOOLS 52 180", false},
      {kSkin, "TOOLOPTIONS 186 180", false},
      {kSkin, "GROUPS 1060 120 200 321", true},  // resized by a pixel
      {kSkin, "HISTORY 1060 120 200 320", true},  // Groups' place, not History's
      {kSkin, "TOOLS 53 180", true},
      {kSkin, "TOOLOPTIONS 94 180", false},  // the skin's former place: see below
      {kSkin, "TOOLOPTIONS 95 180", true},
      {kSkin, "GROUPS 1 2 3 4", true},  // the words of a button's tip are no line
      // The last line of a keyword holds, as a run reads it.
      {"TOOLS 1 2 TOOLS 52 180", "TOOLS 52 180", false},
      {"TOOLS 52 180 TOOLS 1 2", "TOOLS 52 180", true},
      {"", "TOOLS 52 180", true},
      {nullptr, "GROUPS 1060 120 200 320", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.defaults ? c.defaults : "(no default file)") + " / " + c.line);
    Restart();
    if (c.defaults) {
      WriteFileText(dir.Path("default.cfg"), c.defaults);
    } else {
      // Restart keeps the folder, so the default file of the case before has to be removed.
      std::remove(dir.Path("default.cfg").c_str());
    }
    Run(c.line);
    const auto windows = frame->GetLayoutWindows();
    // The keyword is the line up to its first space, and it selects which of the four windows is
    // checked.
    const std::string keyword = std::string(c.line).substr(0, std::string(c.line).find(' '));
    const auto& place = keyword == "GROUPS"    ? windows.groups
                        : keyword == "HISTORY" ? windows.history
                        : keyword == "TOOLS"   ? windows.tools
                                               : windows.toolOptions;
    // A line in the layout marks the window as laid out, whoever the place belongs to.
    EXPECT_TRUE(place.laidOut);
    EXPECT_EQ(place.users, c.users);
    // Saved and read back, the place stays the same and so does whose it is.
    frame->SaveLayout();
    const std::string saved = Layout();
    Restart();
    frame->ExecuteConfigFile(dir.Path("layout.cfg").c_str());
    frame->SaveLayout();
    // The second save comes from a frame that knew nothing but the file, so equal text means that
    // the place went through unchanged.
    EXPECT_EQ(Layout(), saved);
    const auto again = frame->GetLayoutWindows();
    const auto& back = keyword == "GROUPS"    ? again.groups
                       : keyword == "HISTORY" ? again.history
                       : keyword == "TOOLS"   ? again.tools
                                              : again.toolOptions;
    EXPECT_EQ(back.users, c.users);
  }
}

// A layout saved while the palette was narrow holds Tool Options at the
// skin's place of then, which the wider palette covers: it comes where the
// skin puts it now, as a place of the skin's. Without a skin default there is
// nothing to go to, and the line holds.
TEST_F(SkinLayoutTest, ToolOptionsAtTheSkinsFormerPlaceComeToItsPlaceNow) {
  struct Case {
    const char* defaults;
    int x, y;
    bool users;
  };
  // The place comes from the default file and is not a fixed shift, as the second case shows with
  // 200 300. A default file without a TOOLOPTIONS line counts like no file at all: the window
  // stays at 94 180, and the place is the user's.
  const Case cases[] = {
      {"TOOLS 52 180 \nTOOLOPTIONS 186 180 \n", 186, 180, false},
      {"TOOLOPTIONS 200 300 \n", 200, 300, false},
      {"TOOLS 52 180 \n", 94, 180, true},
      {nullptr, 94, 180, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaults ? c.defaults : "(no default file)");
    Restart();
    if (c.defaults) {
      WriteFileText(dir.Path("default.cfg"), c.defaults);
    } else {
      std::remove(dir.Path("default.cfg").c_str());
    }
    Run("TOOLS 52 180 TOOLOPTIONS 94 180");
    const auto place = frame->GetLayoutWindows().toolOptions;
    EXPECT_EQ(place.x, c.x);
    EXPECT_EQ(place.y, c.y);
    EXPECT_EQ(place.users, c.users);
  }
}

TEST_F(SkinLayoutTest, ALayoutFileThatCannotBeWrittenIsLeftSilently) {
  // The folders in this path do not exist, so the file cannot be opened for writing.
  frame->m_skinLayout = dir.Path("missing/folder/layout.cfg");
  frame->SaveLayout();
  EXPECT_TRUE(frame->messages.empty());
}

TEST_F(SkinLayoutTest, ResetLayoutCopiesTheDefaultAndAsksForARestart) {
  WriteFileText(dir.Path("layout.cfg"), "VIEWPORT 1 1 1 1\n");
  // With nothing to copy the layout file keeps its text, but the message is given all the same.
  frame->ExecuteCommand("reset_layout");  // no default file yet
  EXPECT_EQ(Layout(), "VIEWPORT 1 1 1 1\n");
  EXPECT_EQ(frame->messages, std::vector<std::string>({"Please restart Qorvane"}));

  WriteFileText(dir.Path("default.cfg"), "VIEWPORT 4 4 4 4\n<BUTTON undo BUTTON>\n");
  frame->ExecuteCommand("reset_layout");
  // The default is copied as text, including its button block, without being parsed.
  EXPECT_EQ(Layout(), "VIEWPORT 4 4 4 4\n<BUTTON undo BUTTON>\n");
  // The list still holds the message of the first call, so 2 means one message for each reset.
  EXPECT_EQ(frame->messages.size(), 2u);
  EXPECT_EQ(frame->FindButton("undo"), nullptr);  // not applied before the restart
}

// ---- placing on a resize ----------------------------------------------------------

TEST_F(SkinLayoutTest, AResizeBeforeTheReadyFlagMovesOnlyTheButtons) {
  Run("<BUTTON a POS -40 10 STICKYH STICKYT BUTTON> "
      "<BUTTON b POS 100 30 STICKYR STICKYB BUTTON> "
      "<CHECKBUTTON c POS 12 -5 STICKYL STICKYV CHECKBUTTON>");
  // The last argument is the ready flag. With 0 the client area is not laid out, which the empty
  // list below confirms.
  frame->ClientResized(800, 600, 0);
  EXPECT_TRUE(frame->laidOut.empty());
  const QvSkinButton* a = frame->FindButton("a");
  const QvSkinButton* b = frame->FindButton("b");
  const QvSkinButton* c = frame->FindCheckButton("c");
  // An anchor in the middle adds the offset to half the size: 800 / 2 - 40 = 360. An anchor at the
  // right or bottom subtracts it: 800 - 100 = 700 and 600 - 30 = 570. At the left or top it is the
  // place itself. For the third button's height that makes 600 / 2 - 5 = 295.
  EXPECT_EQ(a->m_buttonX, 360);
  EXPECT_EQ(a->m_buttonY, 10);
  EXPECT_EQ(b->m_buttonX, 700);
  EXPECT_EQ(b->m_buttonY, 570);
  EXPECT_EQ(c->m_buttonX, 12);
  EXPECT_EQ(c->m_buttonY, 295);
  // With the flag set the client area is laid out as well, once and with the same size. The
  // buttons move again from their offsets and not from their last places, so the second one comes
  // to 1000 - 100 = 900.
  frame->ClientResized(1000, 700, 1);
  EXPECT_EQ(frame->laidOut, (std::vector<std::pair<int, int>>{{1000, 700}}));
  EXPECT_EQ(b->m_buttonX, 900);
}

// ---- "Button last command" -------------------------------------------------------------

class ButtonLastCommandTest : public SkinLayoutTest {
 protected:
  // Gives each test a check item that is on and a plain item, because the kind of button depends
  // on the command's menu item. The last pointer position is set to 300, 120, where a new button
  // goes.
  ButtonLastCommandTest() {
    Run("<MENU view_menu &View MENU> "
        "<MENUITEM view_menu show_grid Grid CHECK CHECKED MENUITEM> "
        "<MENUITEM view_menu frame_all Frame All MENUITEM>");
    frame->m_lastMotionX = 300;
    frame->m_lastMotionY = 120;
  }
};

TEST_F(ButtonLastCommandTest, NoCommandYetMakesNothing) {
  // The check item ran its command when it was made.
  frame->m_lastCommand.clear();
  // An empty command must not make a button without a name.
  frame->OnButtonLastCommand();
  EXPECT_TRUE(frame->ButtonList.empty());
  EXPECT_TRUE(frame->CheckList.empty());
}

TEST_F(ButtonLastCommandTest, APlainCommandGetsAButtonAtThePointer) {
  frame->m_lastCommand = "frame_all";
  frame->OnButtonLastCommand();
  QvSkinButton* b = frame->FindButton("frame_all");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->m_buttonX, 300);
  EXPECT_EQ(b->m_buttonY, 120);
  // The new button is anchored at the left and top, so its offsets are equal to its place.
  EXPECT_EQ(b->m_offsetX, 300);
  EXPECT_EQ(b->m_offsetY, 120);
  EXPECT_EQ(b->m_anchorX, -1);
  EXPECT_EQ(b->m_anchorY, -1);
  EXPECT_EQ(b->m_shown, 1);
  EXPECT_EQ(b->m_windowShown, 1);
  // The tip is the menu item's label, and it has no trailing space because it was not read word by
  // word from a block.
  EXPECT_EQ(b->m_tip, "Frame All");
  // No layout file is being read here, so the images come from the default skin's folder, relative
  // to the working folder.
  EXPECT_EQ(b->m_imagePaths[kQvImagePressed], "Data/Skins/default/frame_all_pressed.png");
  EXPECT_EQ(frame->lowered, 1);
  EXPECT_NE(scene.LogText().find("Data/Skins/default/"), std::string::npos);
}

TEST_F(ButtonLastCommandTest, ACheckCommandGetsACheckButtonInItsState) {
  frame->m_lastCommand = "show_grid";
  frame->OnButtonLastCommand();
  EXPECT_EQ(frame->FindButton("show_grid"), nullptr);
  QvSkinButton* b = frame->FindCheckButton("show_grid");
  ASSERT_NE(b, nullptr);
  // The button takes the state of its menu item, which is checked, and starts with the matching
  // image.
  EXPECT_TRUE(b->IsChecked());
  EXPECT_EQ(b->m_current, kQvImageCheckedNormal);
  EXPECT_EQ(b->m_imagePaths[kQvImageCheckedOver], "Data/Skins/default/show_grid_over_checked.png");
  EXPECT_EQ(b->m_tip, "Grid");
}

TEST_F(ButtonLastCommandTest, ACommandWithoutAMenuItemGetsAPlainButton) {
  // The menu made for these tests has no item for this command, so there is neither a state to
  // show nor a label to use, and the name serves as the tip.
  frame->m_lastCommand = "sel_none";
  frame->OnButtonLastCommand();
  ASSERT_NE(frame->FindButton("sel_none"), nullptr);
  EXPECT_EQ(frame->FindButton("sel_none")->m_tip, "sel_none");
}

TEST_F(ButtonLastCommandTest, AnExistingButtonIsOnlyShownAgain) {
  Run("<BUTTON frame_all VISIBLE 1 POS 5 6 BUTTON>");
  QvSkinButton* b = frame->FindButton("frame_all");
  frame->m_lastCommand = "frame_all";
  frame->OnButtonLastCommand();
  // The button is visible already, so the first call changes nothing: it adds no second button and
  // leaves the place at 5 instead of the pointer's 300.
  EXPECT_EQ(frame->ButtonList.size(), 1u);
  EXPECT_EQ(b->m_buttonX, 5);
  // Hidden first, so that the next call has something to do. The last command is still set from
  // above.
  b->Place(kQvPlacementHide);
  frame->OnButtonLastCommand();
  EXPECT_EQ(b->m_shown, 1);
  EXPECT_EQ(b->m_windowShown, 1);
  EXPECT_EQ(b->m_buttonX, 5);
  // The tip stays as the block left it and is not replaced by the item's label "Frame All".
  EXPECT_EQ(b->m_tip, "frame_all");
}

}  // namespace
