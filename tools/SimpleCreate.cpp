#include "tools/SimpleCreate.h"

#include "tools/QvToolCatalog.h"

SimpleCreate::SimpleCreate() { QvAddSpecHotkeys(*this, "SimpleCreate"); }

void SimpleCreate::OnOptionChanged(const std::string& name) { (void)name; }

int SimpleCreate::OnOptionCommand(const std::string& name) {
  (void)name;
  return 0;
}

int SimpleCreate::OnHotkeyDown(const std::string& name) {
  if (IsHotkeyRepeat(name.c_str())) return 1;
  if (name == "makefaces") {
    Log("makefaces shortcut\n");
    SetBool("makefaces", !GetBool("makefaces"));
  } else if (name == "reset") {
    Log("reset shortcut\n");
  }
  return 1;
}

int SimpleCreate::OnHotkeyUp(const std::string& name) {
  (void)name;
  return 1;
}

void SimpleCreate::Init() { QvTool::Init(); }
