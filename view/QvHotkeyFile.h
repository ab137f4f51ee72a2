// The "hotkeys" file of a tool or an extension folder: one record per hotkey
// in list order, two lines each:
//   name assigned keycode ctrl alt shift
//   description
// Tools and extensions share the form and this one reader and writer.
#pragma once

#include <functional>
#include <string>

#include "view/QvHotkey.h"

using QvHotkeyLog = std::function<void(const std::string&)>;

// Updates the hotkeys of the list whose names the file names; names no
// hotkey has are skipped, hotkeys the file does not name keep their state.
// A record that does not read (a first line without a word and five
// numbers, an overlong name or description) is skipped with a log line.
// False, with nothing logged, when the file cannot be opened. Logs every
// record it applies as the writer writes it.
bool QvReadHotkeysFile(const std::string& path, QvHotkeyArray& hotkeys, const QvHotkeyLog& log);

// Writes every hotkey in list order, replacing the file whole; false when
// it cannot be written (the old file then stays as it was).
bool QvWriteHotkeysFile(const std::string& path, const QvHotkeyArray& hotkeys);

// One record as the file holds it (both lines, each with its "\n").
std::string QvHotkeyRecordText(const QvHotkey& hotkey);
