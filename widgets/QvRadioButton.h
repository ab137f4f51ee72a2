// The radio button of the option panels. Selecting one clears the other
// radio buttons of its group: the siblings from the last one before it
// that carries wxRB_GROUP up to the next one that does.
#pragma once

#include "widgets/QvCheckBox.h"

class QvRadioButton : public QvBoolControl {
 public:
  QvRadioButton() = default;
  // True selects the control in its group and queues a selected event, as a
  // click does; false only clears it.
  void SetValue(bool value);

 protected:
  void Click() override;
  void DrawBox(wxDC& dc) override;
  void DrawMark(wxDC& dc) override;

 private:
  void SelectInGroup();
  wxDECLARE_DYNAMIC_CLASS(QvRadioButton);
};

class QvRadioButtonHandler : public QvOptionHandler {
 public:
  QvRadioButtonHandler();
  wxObject* DoCreateResource() override;

 private:
  wxDECLARE_DYNAMIC_CLASS(QvRadioButtonHandler);
};
