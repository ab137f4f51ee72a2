#include "view/QvHotkeyFile.h"

#include <fstream>
#include <locale>
#include <sstream>

#include "scene/QvFileIo.h"

namespace {

// Names and descriptions longer than this are not hotkey records.
constexpr size_t kMaxField = 999;

// Lines longer than this are no record (a name and a description are at
// most kMaxField each); of such a line only this much plus one is kept, so
// that the file's size never decides an allocation.
constexpr size_t kMaxLine = 4 * kMaxField;

// The next line without its line break (and a carriage return before it).
bool NextLine(std::istream& in, std::string& line) {
  line.clear();
  bool any = false;
  for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
    any = true;
    if (c == '\n') break;
    if (line.size() <= kMaxLine + 1) line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r' && line.size() <= kMaxLine + 1) line.pop_back();
  return any;
}

bool ParseHeader(const std::string& line, std::string& name, int values[5]) {
  std::istringstream in(line);
  in.imbue(std::locale::classic());
  if (!(in >> name)) return false;
  for (int i = 0; i < 5; ++i)
    if (!(in >> values[i])) return false;
  std::string rest;
  if (in >> rest) return false;
  return name.size() <= kMaxField;
}

}  // namespace

std::string QvHotkeyRecordText(const QvHotkey& h) {
  return h.m_name + " " + std::to_string(h.m_assigned) + " " + std::to_string(h.m_keyCode) + " " +
         std::to_string(h.m_ctrl) + " " + std::to_string(h.m_alt) + " " +
         std::to_string(h.m_shift) + "\n" + h.m_description + "\n";
}

bool QvReadHotkeysFile(const std::string& path, QvHotkeyArray& hotkeys, const QvHotkeyLog& log) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string header;
  int lineNo = 0;
  while (NextLine(in, header)) {
    ++lineNo;
    if (header.find_first_not_of(" \t") == std::string::npos) continue;  // blank between records
    std::string description;
    const bool haveDescription = NextLine(in, description);
    ++lineNo;
    std::string name;
    int v[5] = {0, 0, 0, 0, 0};
    if (header.size() > kMaxLine || !ParseHeader(header, name, v) || !haveDescription ||
        description.size() > kMaxField) {
      if (log) log("Skipping a bad hotkey record at line " + std::to_string(lineNo - 1) + "\n");
      continue;
    }
    for (QvHotkey* h : hotkeys) {
      if (h->m_name != name) continue;
      h->m_assigned = v[0];
      h->m_keyCode = v[1];
      h->m_ctrl = v[2];
      h->m_alt = v[3];
      h->m_shift = v[4];
      h->SetText(name, description);
      if (log) log(QvHotkeyRecordText(*h));
      break;
    }
  }
  return true;
}

bool QvWriteHotkeysFile(const std::string& path, const QvHotkeyArray& hotkeys) {
  // Replaced whole or not at all: a full disk keeps the old bindings.
  std::string text;
  for (const QvHotkey* h : hotkeys) text += QvHotkeyRecordText(*h);
  return QvWriteFileAtomic(path, text);
}
