// The seven tools as their data folders and the palette know them: names in
// palette order, every hotkey in registration order, every option control of
// the panel by window name and kind. The tool classes register their hotkeys
// from here, and the data tests hold the shipped folders to it.
#pragma once

#include <string>
#include <vector>

class QvTool;

enum class QvOptionKind { kCheck, kRadio, kInt, kButton };

struct QvToolOptionDesc {
  const char* name;
  QvOptionKind kind;
};

struct QvToolHotkeyDesc {
  const char* name;
  const char* description;
  // Acts on key-up or while held: bound to a plain key, since a key-up
  // matches only the modifiers the key went down with.
  bool upOrHeld;
};

struct QvToolDesc {
  const char* name;
  std::vector<QvToolHotkeyDesc> hotkeys;
  std::vector<QvToolOptionDesc> options;
};

// SimpleEdit, SimpleCreate, Draw, Bridge, Tubes, Brush, Extrude.
const std::vector<QvToolDesc>& QvToolDescs();
const QvToolDesc* QvFindToolDesc(const std::string& name);
// Registers the named tool's hotkeys, in order (the tool constructors).
void QvAddDescHotkeys(QvTool& tool, const char* name);

// Enters the seven tool classes in the class registry. Called once at
// start-up before the tools are created; a registration by static object
// would be dropped with its unit from the static library.
void QvRegisterTools();
