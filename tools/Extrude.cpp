#include "tools/Extrude.h"

#include "tools/QvToolCatalog.h"

Extrude::Extrude() { QvAddDescHotkeys(*this, "Extrude"); }

void Extrude::OnOptionChanged(const std::string& name) { (void)name; }

int Extrude::OnOptionCommand(const std::string& name) {
  (void)name;
  Activate();
  return 0;
}

int Extrude::OnHotkeyDown(const std::string& name) {
  // Held keys repeat the toggle, as the user sees it on the panel.
  if (name == "crawl" || name == "projectback" || name == "free")
    SetBool(name.c_str(), !GetBool(name.c_str()));
  return 1;
}

int Extrude::OnHotkeyUp(const std::string& name) {
  (void)name;
  return 1;
}

void Extrude::Init() { QvTool::Init(); }
