#include "tools/Bridge.h"

#include "tools/QvToolCatalog.h"

Bridge::Bridge() { QvAddDescHotkeys(*this, "Bridge"); }

void Bridge::OnOptionChanged(const std::string& name) {
  if (name == "edges") m_mode = 1;
  if (name == "faces") m_mode = 2;
}

int Bridge::OnOptionCommand(const std::string& name) {
  (void)name;
  Activate();
  return 0;
}

int Bridge::OnHotkeyDown(const std::string& name) {
  if (!IsHotkeyRepeat(name.c_str()) && (name == "edges" || name == "faces"))
    SetBool(name.c_str(), true);
  return 1;
}

int Bridge::OnHotkeyUp(const std::string& name) {
  (void)name;
  return 1;
}

void Bridge::Init() {
  QvTool::Init();
  // Edges after start-up whatever the panel shows, until an option is used.
  m_mode = 1;
}
