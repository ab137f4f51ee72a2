// The boolean option controls: a small box with a mark and a white label to
// its right, sized to the label. QvCheckBox toggles; QvRadioButton (its own
// unit) is exclusive within its group of sibling radio buttons.
#pragma once

#include "widgets/QvOwnerDrawn.h"

// What the check box and the radio button share: the value, the mark and
// the label-based size.
class QvBoolControl : public QvOwnerDrawn {
 public:
  QvBoolControl();
  bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
              const wxSize& size, long style, const wxString& name);
  bool GetValue() const { return m_value != 0; }

  // Fit the control to its label measured in the window's default font
  // (not the 8-point paint font): box size + 4 + label width by box size,
  // or by the label's height in the paint font where the desktop draws it
  // higher than the box.
  virtual void CalcLabelSizeWH(int* w, int* h);
  virtual wxSize CalcBestSize();
  virtual wxSize CalcMinSize();

  wxColour m_markColour{255, 255, 255};
  int m_value = 0;
  int m_boxSize = 15;

 protected:
  wxSize TextNeeds() const override;
  void HandleMotion(wxMouseEvent& event) override;
  void Paint(wxDC& dc) override;
  // The box and its mark: a square or a circle.
  virtual void DrawBox(wxDC& dc) = 0;
  virtual void DrawMark(wxDC& dc) = 0;
};

class QvCheckBox : public QvBoolControl {
 public:
  QvCheckBox() = default;
  bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
              const wxSize& size, long style, const wxString& name);
  // Posts no event.
  void SetValue(bool value);

 protected:
  void Click() override;
  void DrawBox(wxDC& dc) override;
  void DrawMark(wxDC& dc) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(QvCheckBox);
};

class QvCheckBoxHandler : public QvOptionHandler {
 public:
  QvCheckBoxHandler();
  wxObject* DoCreateResource() override;

 private:
  wxDECLARE_DYNAMIC_CLASS(QvCheckBoxHandler);
};
