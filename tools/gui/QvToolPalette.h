// The tool palette "QV": a small floating frame with one owner-drawn 38 x 38
// button per tool in a column. A choice (a click, Tab in the main window, an
// "activetool_" command) shows the tool's panel in the "Tool Options" window
// and queues the tool event on the main frame. The user cannot close it.
#pragma once

#include <wx/bitmap.h>
#include <wx/frame.h>

#include <string>
#include <vector>

#include "tools/QvToolBox.h"

class QvToolOptionsFrame;
class QvToolPalette;
class wxFlexGridSizer;

constexpr int kQvToolPaletteId = 7000;

class QvToolButton : public wxWindow {
 public:
  QvToolButton(QvToolPalette* parent, int id, const wxBitmap& icon, const wxBitmap& hoverIcon,
               const wxString& toolName);
  void Check() { m_checked = 1; }
  void Uncheck() { m_checked = 0; }
  bool IsChecked() const { return m_checked != 0; }
  const wxString& GetToolName() const { return m_toolName; }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);

  wxString m_toolName;
  int m_checked = 0;
  wxBitmap m_icon;
  wxBitmap m_hoverIcon;
  int m_hover = 0;
  int m_pressed = 0;
};

class QvToolPalette : public wxFrame, public QvToolBox {
 public:
  QvToolPalette(wxWindow* parent, QvToolOptionsFrame* optionsFrame, int id, const wxString& title,
                const wxPoint& pos, const wxSize& size, long style);
  // Fits the frame to its column of buttons.
  void UpdateLayout();
  QvToolButton* GetButton(int i) const;

 protected:
  void ToolAdded(const std::string& name, QvTool* tool) override;
  void ToolChosen(int index) override;
  void ToolSelectionDone() override;

 private:
  void OnButtonClicked(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);

  std::vector<QvToolButton*> m_buttons;
  QvToolOptionsFrame* m_optionsFrame;
  wxFlexGridSizer* m_sizer = nullptr;
};
