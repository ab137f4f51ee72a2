#include "widgets/QvRadioButton.h"

#include "view/QvOptionRules.h"

wxIMPLEMENT_DYNAMIC_CLASS(QvRadioButton, wxWindow);
wxIMPLEMENT_DYNAMIC_CLASS(QvRadioButtonHandler, wxXmlResourceHandler);

namespace {
constexpr long kGroupStyle = 0x4;  // wxRB_GROUP
}

void QvRadioButton::SelectInGroup() {
  if (wxWindow* parent = GetParent()) {
    std::vector<QvRadioSibling> siblings;
    std::vector<QvRadioButton*> radios;
    for (wxWindow* child : parent->GetChildren()) {
      QvRadioButton* radio = dynamic_cast<QvRadioButton*>(child);
      siblings.push_back({child->GetName().ToStdString(), radio != nullptr,
                          radio != nullptr && (radio->GetWindowStyleFlag() & kGroupStyle) != 0});
      radios.push_back(radio);
    }
    for (int index : QvRadioGroupMembers(siblings, GetName().ToStdString())) {
      radios[index]->m_value = 0;
      radios[index]->Refresh();
    }
  }
  m_value = 1;
  Refresh();
}

void QvRadioButton::SetValue(bool value) {
  if (!value) {
    m_value = 0;
    if (GetHandle()) Refresh();
    return;
  }
  SelectInGroup();
  QueueCommand(wxEVT_RADIOBUTTON, /*byProgram=*/true);
}

void QvRadioButton::Click() {
  SelectInGroup();
  QueueCommand(wxEVT_RADIOBUTTON);
}

void QvRadioButton::DrawBox(wxDC& dc) { dc.DrawEllipse(1, 1, m_boxSize - 2, m_boxSize - 2); }

void QvRadioButton::DrawMark(wxDC& dc) { dc.DrawEllipse(4, 4, 8, 8); }

QvRadioButtonHandler::QvRadioButtonHandler() : QvOptionHandler("QvRadioButton") {
  AddStyle("wxRB_GROUP", 0x4);
  AddStyle("wxRB_SINGLE", 0x8);
}

wxObject* QvRadioButtonHandler::DoCreateResource() {
  QvRadioButton* radio = CreateOption<QvRadioButton>();
  radio->SetValue(GetBool("value", false));
  return radio;
}
