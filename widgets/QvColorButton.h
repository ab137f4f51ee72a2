// The colour option control: a rounded swatch in the chosen colour with its
// label in a contrasting colour; hovered or pressed it keeps its fill and
// shows the state on its border. A click opens the colour chooser and then
// reports a button-clicked event, whether the user confirmed or not. Panel
// files may name it "QvColorButton" or "wxColorButton": one control under
// two class names.
#pragma once

#include "widgets/QvOwnerDrawn.h"

class QvColorButton : public QvOwnerDrawn {
 public:
  QvColorButton();
  bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
              const wxSize& size, long style, const wxString& name);

  wxColour GetColour() const { return m_colour; }
  // An invalid colour changes nothing. Posts no event.
  void SetColour(wxColour colour);
  // The modal colour chooser; a cancel keeps the colour.
  void PickColour();

 protected:
  void Click() override;
  void Paint(wxDC& dc) override;

 private:
  void ApplyColour(const wxColour& colour);
  // The option value and the fill in every state; the face colour is unused
  // here.
  wxColour m_colour{160, 160, 160};
  wxDECLARE_DYNAMIC_CLASS(QvColorButton);
};

class wxColorButton : public QvColorButton {
 public:
  wxColorButton() = default;

 private:
  wxDECLARE_DYNAMIC_CLASS(wxColorButton);
};

class QvColorButtonHandler : public QvOptionHandler {
 public:
  QvColorButtonHandler();
  wxObject* DoCreateResource() override;

 private:
  wxDECLARE_DYNAMIC_CLASS(QvColorButtonHandler);
};

class wxColorButtonHandler : public QvOptionHandler {
 public:
  wxColorButtonHandler();
  wxObject* DoCreateResource() override;

 private:
  wxDECLARE_DYNAMIC_CLASS(wxColorButtonHandler);
};
