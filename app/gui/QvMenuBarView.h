// The toolkit's menu bar as a picture of the frame's menus: every menu, item
// and separator the frame core makes is put into the bar at the same place,
// and items follow their model's text and check state. A label's text after
// its tab becomes the toolkit's accelerator for the command's binding.
#pragma once

#include <wx/string.h>

#include <map>

class QvFrameCore;
class QvMenu;
class QvMenuItem;
class wxMenu;
class wxMenuBar;

class QvMenuBarView {
 public:
  QvMenuBarView(QvFrameCore& frame, wxMenuBar* bar) : m_frame(frame), m_bar(bar) {}

  void MenuInserted(int barPosition, QvMenu* menu);
  void EntryInserted(QvMenu* menu, int position, QvMenuItem* item);
  void ItemUpdated(QvMenuItem* item);

 private:
  // The item's label as the toolkit takes it.
  wxString Label(const QvMenuItem* item) const;

  QvFrameCore& m_frame;
  wxMenuBar* m_bar;
  std::map<const QvMenu*, wxMenu*> m_menus;
};
