// Labels and plain text fields of the option panels. QvStaticText is white
// 8-point text on the panel's background, sized to its text, without tips or
// events. QvTextCtrl is the toolkit's text field, created empty and without
// a border.
#pragma once

#include <wx/textctrl.h>

#include "widgets/QvOwnerDrawn.h"

class QvStaticText : public QvOwnerDrawn {
 public:
  QvStaticText();
  bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
              const wxSize& size, long style, const wxString& name);

  // The label's extent in the window's default font; none of these
  // changes the control.
  virtual void CalcLabelSizeWH(int* w, int* h);
  virtual wxSize CalcBestSize();
  virtual wxSize CalcMinSize();

 protected:
  // The painted label, which the paint handler sizes the control to.
  wxSize TextNeeds() const override { return PaintTextExtent(GetLabel()); }
  void HandleLeftDown(wxMouseEvent& event) override;
  void HandleLeftUp(wxMouseEvent& event) override;
  void HandleMotion(wxMouseEvent&) override {}
  void HandleEnter(wxMouseEvent&) override {}
  void HandleLeave(wxMouseEvent&) override {}
  void Paint(wxDC& dc) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(QvStaticText);
};

class QvTextCtrl : public wxTextCtrl {
 public:
  QvTextCtrl() = default;
  // The label is not used: the field always starts empty.
  bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
              const wxSize& size, long style, const wxString& name);

 private:
  wxDECLARE_DYNAMIC_CLASS(QvTextCtrl);
};

class QvStaticTextHandler : public QvOptionHandler {
 public:
  QvStaticTextHandler();
  wxObject* DoCreateResource() override;

 private:
  wxDECLARE_DYNAMIC_CLASS(QvStaticTextHandler);
};

class QvTextCtrlHandler : public QvOptionHandler {
 public:
  QvTextCtrlHandler();
  wxObject* DoCreateResource() override;

 private:
  wxDECLARE_DYNAMIC_CLASS(QvTextCtrlHandler);
};
