#include "widgets/QvControlValues.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/tglbtn.h>

#include "widgets/QvCheckBox.h"
#include "widgets/QvRadioButton.h"
#include "widgets/QvSlider.h"
#include "widgets/QvSpinCtrl.h"

namespace {

// The first of the classes the window is of: its value read or written.
template <class Value, class First, class... Rest>
bool Access(wxWindow* window, Value& value, bool write) {
  if (auto* control = dynamic_cast<First*>(window)) {
    if (write)
      control->SetValue(value);
    else
      value = control->GetValue();
    return true;
  }
  if constexpr (sizeof...(Rest) > 0)
    return Access<Value, Rest...>(window, value, write);
  else
    return false;
}

template <class Value>
bool AccessBool(wxWindow* window, Value& value, bool write) {
  return Access<Value, QvCheckBox, wxCheckBox, QvRadioButton, wxRadioButton, wxToggleButton>(
      window, value, write);
}

template <class Value>
bool AccessInt(wxWindow* window, Value& value, bool write) {
  return Access<Value, QvSlider, QvSpinCtrl, wxSlider, wxSpinCtrl>(window, value, write);
}

}  // namespace

bool QvReadBoolControl(wxWindow* window, bool& value) { return AccessBool(window, value, false); }

bool QvWriteBoolControl(wxWindow* window, bool value) { return AccessBool(window, value, true); }

bool QvReadIntControl(wxWindow* window, int& value) { return AccessInt(window, value, false); }

bool QvWriteIntControl(wxWindow* window, int value) { return AccessInt(window, value, true); }
