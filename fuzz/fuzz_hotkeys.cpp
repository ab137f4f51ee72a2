// The two kinds of key-binding files: a tool's "hotkeys" file (records of a
// name, five numbers and a description), read into SimpleEdit's hotkeys,
// written and read again; and "qv_hotkeys.cfg" ("BIND" lines), run by a main
// frame whose menus hold items for the commands it binds.
#include <memory>

#include "fuzz/QvFuzzSupport.h"
#include "fuzz/QvFuzzTarget.h"
#include "view/QvHotkeyFile.h"

namespace {

const char* const kHotkeyNames[] = {
    "backfaces", "vertexmode", "edgemode", "facemode", "selverts",    "seledges",
    "selfaces",  "transform",  "soft",     "selrect",  "brushradius", "manipsize+",
};

}  // namespace

QV_FUZZ_TARGET(hotkeys) {
  const std::string path = QvFuzzWriteInput("hotkeys", data, size);
  std::vector<std::unique_ptr<QvHotkey>> owned;
  QvHotkeyArray hotkeys;
  for (const char* name : kHotkeyNames) {
    owned.push_back(std::make_unique<QvHotkey>(name, name));
    hotkeys.push_back(owned.back().get());
  }
  std::string log;
  const QvHotkeyLog append = [&](const std::string& line) { log += line; };
  if (QvReadHotkeysFile(path, hotkeys, append)) {
    const std::string written = QvFuzzPath("hotkeys_written");
    if (QvWriteHotkeysFile(written, hotkeys)) QvReadHotkeysFile(written, hotkeys, append);
  }

  QvFuzzFrame frame;
  const std::string menus =
      QvFuzzWriteFile("menus.cfg",
                      "<MENU file_menu &File MENU> <MENU view_menu &View MENU>\n"
                      "<MENUITEM file_menu save_scene Save Scene MENUITEM>\n"
                      "<MENUITEM file_menu load_scene Load Scene MENUITEM>\n"
                      "<MENUITEM view_menu show_grid Grid CHECK CHECKED MENUITEM>\n"
                      "<MENUITEM view_menu frame_all Frame All MENUITEM>\n");
  frame.ExecuteConfigFile(menus.c_str());
  frame.ExecuteConfigFile(path.c_str());
  for (const auto& command : frame.CommandList) {
    std::string name;
    frame.GetCommandNameForKey(command->m_keyCode, command->m_ctrl, command->m_alt,
                               command->m_shift, name);
  }
}
