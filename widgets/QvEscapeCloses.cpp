#include "widgets/QvEscapeCloses.h"

#include <wx/event.h>
#include <wx/toplevel.h>

#include "widgets/QvHotkeyText.h"

namespace {

bool TakesEscape(const wxWindow* focus) {
  const auto* capture = dynamic_cast<const QvHotkeyText*>(focus);
  return capture && capture->IsEditable();
}

}  // namespace

void QvCloseOnEscape(wxTopLevelWindow& window) {
  // The hook sees the key first, wherever the focus is on the window.
  window.Bind(wxEVT_CHAR_HOOK, [&window](wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers() ||
        TakesEscape(wxWindow::FindFocus())) {
      event.Skip();
      return;
    }
    window.Close();
  });
}
