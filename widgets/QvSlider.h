// The integer option controls: a flat bar filled from the left in proportion
// to the value, set by pressing or dragging anywhere on it. The slider is the
// bar alone; QvSpinCtrl (its own unit) adds two arrows that step by one. Both
// report a change with a slider-changed event, queued without a value.
#pragma once

#include "widgets/QvOwnerDrawn.h"

class QvIntBar : public QvOwnerDrawn {
 public:
  QvIntBar();
  bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
              const wxSize& size, long style, const wxString& name);

  int GetValue() const { return m_value; }
  // Clamped into the range; queues a slider-changed event.
  void SetValue(int value);
  // Stored as given (no ordering test), the value untouched; queues a
  // slider-changed event.
  void SetRange(int minimum, int maximum);

  wxColour m_fillColour{255, 255, 255};
  int m_minimum = 0;
  int m_maximum = 100;
  int m_value = 0;
  int m_pointerX = 0;
  int m_pointerY = 0;

 protected:
  // Wide enough for the range's values, high enough for a bar around them.
  wxSize TextNeeds() const override;
  // The height of the value's text in the paint font.
  int ValueTextHeight() const;
  // Width not covered by the bar's active length.
  virtual int BarMargin() const = 0;
  int ValueAt(int x) const;
  void Click() override;
  // The drag set the value: a release anywhere reports it.
  bool ReleaseAnywhereCompletes() const override { return true; }
  // The filled part of the bar from (2, 2), then the value centred in
  // textArea and moved by textShift.
  void PaintFillAndValue(wxDC& dc, int fill, int fillHeight, const wxSize& textArea,
                         const wxPoint& textShift);
  void RememberPointer(const wxMouseEvent& event);
};

class QvSlider : public QvIntBar {
 public:
  QvSlider() = default;

 protected:
  int BarMargin() const override { return 2; }
  void HandleLeftDown(wxMouseEvent& event) override;
  void HandleMotion(wxMouseEvent& event) override;
  void Paint(wxDC& dc) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(QvSlider);
};

// Creates a bar control with the common parameters, then sets its range and
// value from "min", "max" and "value" (each 0 when missing).
class QvIntBarHandler : public QvOptionHandler {
 protected:
  using QvOptionHandler::QvOptionHandler;
  template <class Control>
  wxObject* CreateBar() {
    Control* bar = CreateOption<Control>();
    bar->SetRange(GetLong("min", 0), GetLong("max", 0));
    bar->SetValue(GetLong("value", 0));
    return bar;
  }
};

class QvSliderHandler : public QvIntBarHandler {
 public:
  QvSliderHandler();
  wxObject* DoCreateResource() override;

 private:
  wxDECLARE_DYNAMIC_CLASS(QvSliderHandler);
};
