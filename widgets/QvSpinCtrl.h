// The spin control: the slider's bar, narrower, with a column of two arrow
// boxes at its right end that step the value by one on release.
#pragma once

#include "widgets/QvSlider.h"

class QvSpinCtrl : public QvIntBar {
 public:
  QvSpinCtrl() = default;

  int m_barHeight = 18;
  int m_arrowWidth = 15;
  bool m_up = false;
  bool m_down = false;
  int m_pressValue = 0;

 protected:
  int BarMargin() const override { return m_arrowWidth; }
  void HandleLeftDown(wxMouseEvent& event) override;
  void HandleLeftUp(wxMouseEvent& event) override;
  void HandleDoubleClick(wxMouseEvent& event) override;
  void HandleMotion(wxMouseEvent& event) override;
  void HandleEnter(wxMouseEvent& event) override;
  void HandleLeave(wxMouseEvent& event) override;
  void Paint(wxDC& dc) override;

 private:
  void TestArrows();
  wxDECLARE_DYNAMIC_CLASS(QvSpinCtrl);
};

class QvSpinCtrlHandler : public QvIntBarHandler {
 public:
  QvSpinCtrlHandler();
  wxObject* DoCreateResource() override;

 private:
  wxDECLARE_DYNAMIC_CLASS(QvSpinCtrlHandler);
};
