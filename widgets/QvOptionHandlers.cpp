#include "widgets/QvOptionHandlers.h"

#include "widgets/QvButton.h"
#include "widgets/QvCheckBox.h"
#include "widgets/QvColorButton.h"
#include "widgets/QvFalloff.h"
#include "widgets/QvRadioButton.h"
#include "widgets/QvSlider.h"
#include "widgets/QvSpinCtrl.h"
#include "widgets/QvStaticText.h"
#include "widgets/wxFloatSpinCtrl.h"

void QvRegisterOptionHandlers() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  wxXmlResource* resources = wxXmlResource::Get();
  // Each handler takes only its own class name, so the order is only the
  // one the program has always used (the colour button's handler twice).
  resources->AddHandler(new QvFalloffHandler);
  resources->AddHandler(new QvButtonHandler);
  resources->AddHandler(new QvColorButtonHandler);
  resources->AddHandler(new QvStaticTextHandler);
  resources->AddHandler(new QvCheckBoxHandler);
  resources->AddHandler(new QvSliderHandler);
  resources->AddHandler(new QvRadioButtonHandler);
  resources->AddHandler(new QvSpinCtrlHandler);
  resources->AddHandler(new QvTextCtrlHandler);
  resources->AddHandler(new QvColorButtonHandler);
  resources->AddHandler(new wxColorButtonHandler);
  resources->AddHandler(new wxFloatSpinCtrlXmlHandler);
}
