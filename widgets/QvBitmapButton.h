// The image buttons that float over the 3D view: small borderless windows
// on the client panel that show a skin image and stand for a command by
// name. QvBitmapButton runs its command when clicked; QvBitmapButtonCheck
// also flips its checked state and shows the images of that state. With
// Ctrl held a drag moves a button on its grid and a right click opens the
// placement menu. The rules are QvSkinButton's; these classes do the window
// work.
#pragma once

#include <wx/bitmap.h>
#include <wx/menu.h>
#include <wx/window.h>

#include "view/QvSkinButton.h"

// Placement menu ids: the plain button's run from here...
constexpr int kQvButtonMenuFirstId = 5000;
// ... the check button's from here, with 5012 left out before "Hide".
constexpr int kQvCheckButtonMenuFirstId = 5006;

class QvSkinButtonWindow : public wxWindow, public QvSkinButton {
 public:
  // The window of a button; menuIds are the ids of the seven placement
  // entries in menu order.
  QvSkinButtonWindow(wxEvtHandler* target, wxWindow* parent, wxWindowID id, int check, int checked,
                     const wxPoint& pos, const wxString& name, const int* menuIds);

  // Shares the image (no copy); no repaint.
  void SetCurrentBitmap(const wxBitmap& image);
  const wxBitmap& GetImage(QvSkinImage which) const { return m_images[which]; }
  wxMenu& GetPlacementMenu() { return m_menu; }

  // The window work of QvSkinButton.
  void SetChecked(bool checked) override;
  void RefreshButton() override { Refresh(true); }
  void LoadImage(QvSkinImage which, const std::string& path) override;
  void SetCurrentImage(QvSkinImage which) override;
  void FitToImage(QvSkinImage which) override;
  void MoveButton(int x, int y) override;
  void ShowButton(bool show) override;
  void SetTip(const std::string& tip) override;
  void RaiseButton() override { Raise(); }
  void QueueClick() override;
  void PostButtonTip(const std::string& name) override;
  void Repaint() override { Refresh(false); }
  void ParentSize(int& w, int& h) const override;

 protected:
  wxBitmap m_images[kQvImageCount];

 private:
  bool CtrlDown(const wxMouseEvent& event) const;
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnRightUp(wxMouseEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnKey(wxKeyEvent& event);
  void OnEraseBackground(wxEraseEvent&) {}
  void OnPaint(wxPaintEvent& event);
  void OnPlacement(wxCommandEvent& event);
  void RepaintParent();

  wxEvtHandler* m_target;
  wxBitmap m_currentImage;
  wxMenu m_menu;
  int m_menuIds[kQvPlacementCount];
  wxWindowID m_clickId;
  wxDECLARE_EVENT_TABLE();
};

class QvBitmapButton : public QvSkinButtonWindow {
 public:
  QvBitmapButton(wxEvtHandler* target, wxWindow* parent, wxWindowID id, const wxBitmap& image,
                 const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator,
                 const wxString& name);
};

class QvBitmapButtonCheck : public QvSkinButtonWindow {
 public:
  QvBitmapButtonCheck(wxEvtHandler* target, wxWindow* parent, wxWindowID id, int checked,
                      const wxBitmap& unchecked, const wxBitmap& checkedImage, const wxPoint& pos,
                      const wxSize& size, long style, const wxValidator& validator,
                      const wxString& name);
};
