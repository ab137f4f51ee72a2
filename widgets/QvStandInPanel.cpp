#include "widgets/QvStandInPanel.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

wxPanel* QvMakeStandInPanel(wxWindow* parent, const wxString& name, const std::string& notice,
                            int wrapWidth) {
  auto* panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(160, 20), 0, name);
  panel->SetSizer(new wxBoxSizer(wxVERTICAL));
  panel->GetSizer()->SetMinSize(160, 20);
  auto* text = new wxStaticText(panel, wxID_ANY, wxString::FromUTF8(notice), wxDefaultPosition,
                                wxDefaultSize, 0, "qv_panel_notice");
  text->Wrap(wrapWidth);
  panel->GetSizer()->Add(text, 0, wxALL, 6);
  panel->GetSizer()->SetSizeHints(panel);
  return panel;
}
