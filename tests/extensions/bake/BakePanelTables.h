// The shipped Bake panel files as table windows: every named control of a
// panel file, in file order, with its class, range and start, and a table
// window filled from them (radio buttons grouped as wxRB_GROUP groups them).
#pragma once

#include <tinyxml.h>

#include <string>
#include <utility>
#include <vector>

#include "fixtures/QvTableExtWindow.h"

namespace bake_panels {

using Table = QvTableExtWindow;

inline const std::string kBakeFolder = std::string(QV_SOURCE_DIR) + "/Data/Extensions/Bake/";
inline const char* const kPanelFiles[] = {"mainframe.xrc", "octreeparams.xrc", "subdparams.xrc",
                                          "advancedparams.xrc"};

struct PanelControl {
  std::string name, cls;
  int min = 0, max = 0, value = 0;  // bars: range and start; check boxes, radios: on/off
  bool startsGroup = false;         // a radio button with wxRB_GROUP
};

inline int IntChild(const TiXmlElement* e, const char* child, int otherwise) {
  const TiXmlElement* c = e->FirstChildElement(child);
  return c && c->GetText() ? std::stoi(c->GetText()) : otherwise;
}

inline void CollectControls(const TiXmlElement* e, std::vector<PanelControl>& out) {
  for (const TiXmlElement* c = e->FirstChildElement("object"); c;
       c = c->NextSiblingElement("object")) {
    const char* name = c->Attribute("name");
    if (name && std::string(name) != "panel") {
      PanelControl control;
      control.name = name;
      control.cls = c->Attribute("class") ? c->Attribute("class") : "";
      control.min = IntChild(c, "min", 0);
      control.max = IntChild(c, "max", 100);
      control.value = IntChild(c, "value", IntChild(c, "checked", 0));
      const TiXmlElement* style = c->FirstChildElement("style");
      control.startsGroup = style && style->GetText() &&
                            std::string(style->GetText()).find("wxRB_GROUP") != std::string::npos;
      out.push_back(control);
    }
    CollectControls(c, out);
  }
}

// Every named object of a panel file, in file order.
inline std::vector<PanelControl> PanelControls(const std::string& file) {
  TiXmlDocument doc;
  if (!doc.LoadFile((kBakeFolder + file).c_str()) || !doc.RootElement()) return {};
  std::vector<PanelControl> controls;
  CollectControls(doc.RootElement(), controls);
  return controls;
}

// The table kind that stands for a class of the panel files.
inline bool KindOf(const std::string& cls, Table::Kind& kind) {
  const std::pair<const char*, Table::Kind> kinds[] = {
      {"QvCheckBox", Table::kCheck},  {"QvRadioButton", Table::kRadio},
      {"QvSlider", Table::kBar},      {"QvSpinCtrl", Table::kBar},
      {"QvTextCtrl", Table::kText},   {"wxChoice", Table::kChoice},
      {"wxListBox", Table::kList},    {"QvButton", Table::kButton},
      {"QvStaticText", Table::kLabel}};
  for (const auto& k : kinds)
    if (cls == k.first) {
      kind = k.second;
      return true;
    }
  return false;
}

// Fills a table window with the panel file's controls, leaving out `omit`.
inline void FillFromPanelFile(Table& window, const std::string& file,
                              const std::string& omit = "") {
  std::string group;
  for (const PanelControl& c : PanelControls(file)) {
    Table::Kind kind;
    if (c.name == omit || !KindOf(c.cls, kind)) continue;
    if (kind == Table::kRadio) {
      if (c.startsGroup || group.empty()) group = c.name;
      window.AddRadio(c.name, group, c.value != 0);
      continue;
    }
    Table::Control& control = kind == Table::kBar ? window.AddBar(c.name, c.value, c.min, c.max)
                                                  : window.Add(c.name, kind);
    if (kind == Table::kCheck) control.value = c.value;
  }
}

}  // namespace bake_panels
