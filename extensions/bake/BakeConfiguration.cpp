// Bake configuration files (".qbc"): the settings of the Advanced Parameters
// window as six decimal lines (tangent axis, flip tangent, flip bitangent,
// flip normal, swap tangent and bitangent, triangle mode), saved and loaded
// through file dialogs in the data folder's "Conf" folder.
#include <cctype>
#include <string>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "extensions/bake/BakeFileDialog.h"
#include "scene/QvFileIo.h"
#include "view/QvExtWindow.h"

namespace {

const char kWildcard[] = "Qorvane Bake Configuration files (*.qbc)|*.qbc";
const char kConfFolder[] = "/Data/Extensions/Bake/Conf";
// Configuration files are six short lines; anything far larger is not one.
constexpr size_t kMaxFileBytes = 64 * 1024;

// The six lines: the setting, its range, and the control that shows it (a
// check box; the axis and the triangle mode select one of their radio
// buttons instead).
struct Line {
  int BakeSettings::*setting;
  int BakeTangentSettings::*tangent;
  int min, max;
  const char* checkBox;
};

const Line kLines[] = {
    {nullptr, &BakeTangentSettings::axis, 1, 2, nullptr},
    {nullptr, &BakeTangentSettings::flipTangent, 0, 1, "fliptangent"},
    {nullptr, &BakeTangentSettings::flipBitangent, 0, 1, "flipbitangent"},
    {nullptr, &BakeTangentSettings::flipNormal, 0, 1, "flipnormal"},
    {nullptr, &BakeTangentSettings::swapTangentBitangent, 0, 1, "swaptangentbitangent"},
    {&BakeSettings::triangleMode, nullptr, 1, 4, nullptr},
};

int& SettingOf(BakeSettings& settings, const Line& line) {
  return line.setting ? settings.*(line.setting) : settings.tangent.*(line.tangent);
}

const char* const kAxisRadios[] = {"tangenttonormal", "bitangenttonormal"};
const char* const kTriangleRadios[] = {"tri1", "tri2", "tri3", "tri4"};

// The next decimal integer of text from pos, after any white space, as
// "%d" reads it; false where none stands (pos then stays at the blank's end).
bool NextInt(const std::string& text, size_t& pos, long& value, int& lineNumber) {
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) {
    if (text[pos] == '\n') ++lineNumber;
    ++pos;
  }
  size_t end = pos;
  if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
  const size_t digits = end;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  if (end == digits || end - digits > 9) return false;
  value = QvParseLong(text.substr(pos, end - pos).c_str());
  pos = end;
  return true;
}

}  // namespace

bool Bake::WriteConfiguration(const std::string& path) {
  std::string text;
  for (const Line& line : kLines) {
    QvAppendInt(text, SettingOf(m_settings, line));
    text += "\n";
  }
  return QvWriteFileAtomic(path, text);
}

bool Bake::ReadConfiguration(const std::string& path) {
  std::string text;
  if (!QvReadRegularFile(path, text, kMaxFileBytes)) return false;
  size_t pos = 0;
  int lineNumber = 1;
  for (const Line& line : kLines) {
    long value = 0;
    // A value that cannot be read ends the file: the settings after it stay.
    if (!NextInt(text, pos, value, lineNumber)) break;
    if (value < line.min || value > line.max) {
      // Stored, it would select no radio button and drop quads or frames.
      Log("Line " + std::to_string(lineNumber) + " of " + path + ": " + std::to_string(value) +
          " is out of range (" + std::to_string(line.min) + " to " + std::to_string(line.max) +
          "); the setting is kept\n");
      continue;
    }
    SettingOf(m_settings, line) = static_cast<int>(value);
  }
  return true;
}

void Bake::SaveConfiguration() {
  if (!m_api) return;
  m_api->PullSettings();
  std::string chosen;
  if (!BakeAskForFile(*m_api, kBakeSaveDialog, "Save configuration as",
                      m_api->m_basePath + kConfFolder, "", kWildcard, chosen))
    return;
  Log("Save configuration as \n");
  Log(chosen + "\n");
  if (!WriteConfiguration(chosen)) Log("Couldn't save configuration file\n");
}

void Bake::LoadConfiguration() {
  if (!m_api) return;
  m_api->PullSettings();
  std::string chosen;
  if (!BakeAskForFile(*m_api, kBakeOpenDialog, "Load configuration from",
                      m_api->m_basePath + kConfFolder, "", kWildcard, chosen))
    return;
  Log("Load configuration from \n");
  Log(chosen + "\n");
  if (!ReadConfiguration(chosen)) {
    Log("Couldn't load configuration file\n");
    return;
  }
  // The window shows the values; each control's event stores its value
  // again and gathers the cage.
  QvExtWindow* window = m_windows.advancedParameters;
  if (!window) return;
  BakeSettings settings = m_settings;
  if (settings.tangent.axis >= 1 && settings.tangent.axis <= 2)
    window->SetBool(kAxisRadios[settings.tangent.axis - 1], true);
  for (const Line& line : kLines)
    if (line.checkBox) window->SetBool(line.checkBox, SettingOf(settings, line) != 0);
  if (settings.triangleMode >= 1 && settings.triangleMode <= 4)
    window->SetBool(kTriangleRadios[settings.triangleMode - 1], true);
}
