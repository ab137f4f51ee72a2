// The push button of the option panels: a grey rounded rectangle with a
// centred label that reports a click as a button-clicked command event.
#pragma once

#include "widgets/QvOwnerDrawn.h"

class QvButton : public QvOwnerDrawn {
 public:
  QvButton() = default;
  bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
              const wxSize& size, long style, const wxString& name);

 protected:
  void Click() override;
  void Paint(wxDC& dc) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(QvButton);
};

class QvButtonHandler : public QvOptionHandler {
 public:
  QvButtonHandler();
  wxObject* DoCreateResource() override;

 private:
  wxDECLARE_DYNAMIC_CLASS(QvButtonHandler);
};
