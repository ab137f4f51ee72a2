// The shipped tool folders hold what the tools and the palette read: every
// file, every option as a control of its kind, the hotkeys in order with
// sensible default keys, and a help tip for every button and option.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/QvToolCatalog.h"
#include "view/QvHotkeyFile.h"
#include "view/QvTool.h"

namespace {

// Ends in a slash, so a tool's name can be appended directly; each folder bears exactly the name
// its QvToolDesc gives.
const std::string kToolsDir = std::string(QV_SOURCE_DIR) + "/Data/Tools/";

// The element points into the TiXmlDocument it was read from, so a Control is good only while that
// document lives; the tests below keep both in one scope.
struct Control {
  std::string cls;
  std::string parent;  // the name of the window the control sits on
  const TiXmlElement* element = nullptr;
};

// A missing child and a child without text both give "", so callers compare without null checks.
// The number checks pass the result to std::stoi, which throws on "", so a slider without its
// "min" fails the test.
std::string ChildText(const TiXmlElement* e, const char* child) {
  const TiXmlElement* c = e->FirstChildElement(child);
  return c && c->GetText() ? c->GetText() : "";
}

// Every named window object below e, with the window it is a child of.
void CollectControls(const TiXmlElement* e, const std::string& parent,
                     std::map<std::string, Control>& out) {
  // Walks direct children only; the recursion at the end of the loop takes the deeper levels.
  for (const TiXmlElement* c = e->FirstChildElement("object"); c;
       c = c->NextSiblingElement("object")) {
    const char* cls = c->Attribute("class");
    const char* name = c->Attribute("name");
    std::string next = parent;
    // "izer" matches both "sizeritem" and class names ending in "Sizer", whatever the case of the
    // S. Those are layout objects, not windows, so they are left out and the controls inside them
    // keep the window further up as their parent.
    if (name && cls && std::string(cls).find("izer") == std::string::npos) {
      // A name used twice in one panel keeps the later control.
      out[name] = Control{cls, parent, c};
      next = name;
    }
    CollectControls(c, next, out);
  }
}

bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

// Each TEST_P below runs once for each entry of QvToolDescs().
class ToolData : public ::testing::TestWithParam<QvToolDesc> {};

TEST_P(ToolData, FolderHoldsEveryFile) {
  const std::string dir = kToolsDir + GetParam().name + "/";
  for (const char* file :
       {"cursor.png", "cursorinfo", "panel.xrc", "hotkeys", "icon.png", "icon_c.png"})
    EXPECT_TRUE(FileExists(dir + file)) << dir << file;
  std::ifstream info(dir + "cursorinfo");
  // The -1 survives if the file can't be opened. If the first word is no number, x becomes 0 but
  // the failed stream leaves y at -1, so the range check fails either way.
  int x = -1, y = -1;
  info >> x >> y;
  EXPECT_TRUE(x >= 0 && x < 32 && y >= 0 && y < 32) << GetParam().name;
}

TEST_P(ToolData, PanelHasEveryOptionOfItsKind) {
  const QvToolDesc& desc = GetParam();
  TiXmlDocument doc;
  ASSERT_TRUE(doc.LoadFile((kToolsDir + desc.name + "/panel.xrc").c_str())) << desc.name;
  const TiXmlElement* panel = doc.RootElement()->FirstChildElement("object");
  ASSERT_TRUE(panel);
  EXPECT_STREQ(panel->Attribute("name"), "panel");
  const TiXmlElement* sizer = panel->FirstChildElement("object");
  ASSERT_TRUE(sizer);
  EXPECT_NE(std::string(sizer->Attribute("class")).find("Sizer"), std::string::npos);

  std::map<std::string, Control> controls;
  // Collecting starts below the panel, so a control lying directly on it gets the parent "panel",
  // which the radio case rejects.
  CollectControls(panel, "panel", controls);
  // Both maps are keyed by the window the radio buttons sit on, which stands for their group.
  std::map<std::string, int> selectedPerParent;
  std::map<std::string, int> groupStartsPerParent;
  for (const QvToolOptionDesc& option : desc.options) {
    auto it = controls.find(option.name);
    ASSERT_NE(it, controls.end()) << desc.name << ": " << option.name;
    const std::string& cls = it->second.cls;
    switch (option.kind) {
      case QvOptionKind::kCheck:
        EXPECT_EQ(cls, "QvCheckBox") << option.name;
        break;
      case QvOptionKind::kButton:
        EXPECT_EQ(cls, "QvButton") << option.name;
        break;
      case QvOptionKind::kInt:
        EXPECT_TRUE(cls == "QvSlider" || cls == "QvSpinCtrl") << option.name << " " << cls;
        // The bounds are inclusive: with min 10 and max 250, a value of 10 or 250 still passes.
        EXPECT_LE(std::stoi(ChildText(it->second.element, "min")),
                  std::stoi(ChildText(it->second.element, "value")));
        EXPECT_LE(std::stoi(ChildText(it->second.element, "value")),
                  std::stoi(ChildText(it->second.element, "max")));
        break;
      case QvOptionKind::kRadio:
        EXPECT_EQ(cls, "QvRadioButton") << option.name;
        // Adds 0 or 1. Adding 0 still creates the entry, so a group with no button set is in the
        // map and fails the count of 1 after the loop.
        selectedPerParent[it->second.parent] += ChildText(it->second.element, "value") == "1";
        groupStartsPerParent[it->second.parent] +=
            ChildText(it->second.element, "style").find("wxRB_GROUP") != std::string::npos;
        // A group of its own window, so that one group never clears another.
        EXPECT_NE(it->second.parent, "panel") << option.name;
        break;
    }
  }
  // Two groups put on the same window would show up here as two set buttons and two group starts.
  for (const auto& [parent, selected] : selectedPerParent) {
    EXPECT_EQ(selected, 1) << desc.name << ": one radio set in " << parent;
    EXPECT_EQ(groupStartsPerParent[parent], 1) << parent;
  }
}

TEST_P(ToolData, HotkeysInOrderWithSensibleKeys) {
  const QvToolDesc& desc = GetParam();
  QvTool tool;
  // The hotkeys are added in catalogue order before the file is read, because the reader fills in
  // the keys of this existing list.
  for (const QvToolHotkeyDesc& h : desc.hotkeys) tool.AddHotkey(h.name, h.description);
  std::vector<std::string> logged;
  ASSERT_TRUE(QvReadHotkeysFile(kToolsDir + desc.name + "/hotkeys", tool.m_hotkeys,
                                [&logged](const std::string& t) { logged.push_back(t); }));
  ASSERT_EQ(logged.size(), desc.hotkeys.size()) << "one record per hotkey, in order";
  // Key code and shift are enough to tell keys apart, since ctrl and alt are expected to be 0 for
  // each hotkey.
  std::set<std::tuple<int, int>> used;
  for (size_t i = 0; i < desc.hotkeys.size(); ++i) {
    const QvHotkey& h = *tool.m_hotkeys[i];
    // The name is the text before the first space of the record; a record without a space is
    // compared whole.
    EXPECT_EQ(logged[i].substr(0, logged[i].find(' ')), h.m_name) << "file order";
    EXPECT_EQ(h.m_description, desc.hotkeys[i].description);
    EXPECT_EQ(h.m_assigned, 1) << h.m_name;
    EXPECT_EQ(h.m_ctrl, 0) << h.m_name;
    EXPECT_EQ(h.m_alt, 0) << h.m_name;
    EXPECT_NE(h.m_keyCode, 9) << "Tab chooses the next tool";
    EXPECT_NE(h.m_keyCode, 32) << "Space belongs to the main window";
    EXPECT_TRUE(used.insert({h.m_keyCode, h.m_shift}).second)
        << desc.name << ": " << h.m_name << " shares its key";
    if (desc.hotkeys[i].upOrHeld) {
      EXPECT_EQ(h.m_shift, 0) << h.m_name << " needs a plain key";
    }
  }
}

TEST_P(ToolData, EveryButtonAndOptionHasATip) {
  TiXmlDocument doc;
  ASSERT_TRUE(doc.LoadFile((std::string(QV_SOURCE_DIR) + "/Data/Top/tips.xml").c_str()));
  std::set<std::string> tips;
  for (const TiXmlElement* t = doc.RootElement()->FirstChildElement("tip"); t;
       t = t->NextSiblingElement("tip"))
    tips.insert(t->Attribute("name"));
  const QvToolDesc& desc = GetParam();
  // Tips share one flat list of names. A tool's button is looked up with a prefix, as in
  // "activetool_Brush", but an option by its bare name, so tools with an option of the same name
  // share its tip.
  EXPECT_TRUE(tips.count(std::string("activetool_") + desc.name)) << desc.name;
  for (const QvToolOptionDesc& option : desc.options)
    EXPECT_TRUE(tips.count(option.name)) << desc.name << ": " << option.name;
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolData, ::testing::ValuesIn(QvToolDescs()),
                         [](const ::testing::TestParamInfo<QvToolDesc>& info) {
                           // GoogleTest builds the test name from this, so tool names must be
                           // unique and hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// The starting values that the tools' later behaviour relies on.
TEST(ToolDataDefaults, PanelsStartAsTheToolsExpect) {
  struct Case {
    const char* tool;
    const char* option;
    const char* field;  // "checked", "value", "min" or "max"
    // Compared as text, so "1" does not match "01" or "1.0".
    const char* expected;
  };
  const Case cases[] = {
      {"SimpleEdit", "selverts", "checked", "1"},
      {"SimpleEdit", "seledges", "checked", "1"},
      {"SimpleEdit", "transform", "checked", "1"},
      {"SimpleEdit", "selfaces", "checked", "0"},
      {"SimpleEdit", "soft", "checked", "0"},
      {"SimpleEdit", "selmode_rect", "value", "1"},
      {"SimpleCreate", "makefaces", "checked", "0"},
      {"Brush", "brush_size", "min", "10"},
      {"Brush", "brush_size", "max", "250"},
      {"Brush", "brush_falloff", "min", "1"},
      {"Brush", "brush_falloff", "max", "250"},
      {"Brush", "brush_strength", "min", "0"},
      {"Brush", "brush_strength", "max", "100"},
      {"Brush", "brush_sizeaffect", "max", "100"},
      {"Brush", "brush_strengthaffect", "max", "100"},
      {"Draw", "erasersize", "min", "1"},
      {"Draw", "erasersize", "max", "1000"},
      {"SimpleEdit", "softsize", "min", "1"},
      {"SimpleEdit", "softsize", "max", "1000"},
      {"SimpleEdit", "brushsize", "min", "1"},
      {"SimpleEdit", "brushsize", "max", "200"},
      {"Draw", "numpoints", "min", "2"},
      {"Draw", "sweepsteps", "min", "3"},
      {"Tubes", "tubes_divisions", "min", "3"},
      {"Tubes", "tubes_divisions", "max", "50"},
  };
  for (const Case& c : cases) {
    // Each row loads its panel afresh, so rows can be added or reordered freely.
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile((kToolsDir + c.tool + "/panel.xrc").c_str()));
    std::map<std::string, Control> controls;
    CollectControls(doc.RootElement(), "", controls);
    // This has to come before the lookup: operator[] would insert an empty Control for an unknown
    // name, and ChildText would then follow its null element.
    ASSERT_TRUE(controls.count(c.option)) << c.option;
    EXPECT_EQ(ChildText(controls[c.option].element, c.field), c.expected)
        << c.tool << " " << c.option << " " << c.field;
  }
}

}  // namespace
