#include "tools/Tubes.h"

#include "tools/QvToolCatalog.h"

namespace {
constexpr int kMaxDivisions = 50;
}

Tubes::Tubes() { QvAddDescHotkeys(*this, "Tubes"); }

void Tubes::OnOptionChanged(const std::string& name) { (void)name; }

int Tubes::OnOptionCommand(const std::string& name) {
  (void)name;
  return 0;
}

int Tubes::OnHotkeyDown(const std::string& name) {
  if (IsHotkeyRepeat(name.c_str())) return 1;
  const int divisions = GetInt("tubes_divisions");
  if (name == "divinc" && divisions < kMaxDivisions) SetInt("tubes_divisions", divisions + 1);
  if (name == "divdec" && divisions > 0) SetInt("tubes_divisions", divisions - 1);
  return 1;
}

int Tubes::OnHotkeyUp(const std::string& name) {
  (void)name;
  return 1;
}

void Tubes::Init() { QvTool::Init(); }
