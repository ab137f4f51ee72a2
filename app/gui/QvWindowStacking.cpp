#include "app/gui/QvWindowStacking.h"

#include <algorithm>

#include <dlfcn.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>

#include "app/gui/QvModalExit.h"

namespace {

// GTK and GDK are already loaded by the toolkit; their two calls are looked
// up at run time, so that the program needs no GTK headers of its own.
// gdk_window_raise restacks the window and leaves the keyboard focus where
// it is (the toolkit's Raise would also take the focus).
void RaiseNatively(void* widget) {
  using WindowOf = void* (*)(void* widget);
  using Raise = void (*)(void* window);
  static const auto windowOf =
      reinterpret_cast<WindowOf>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
  static const auto raise = reinterpret_cast<Raise>(::dlsym(RTLD_DEFAULT, "gdk_window_raise"));
  if (!widget || !windowOf || !raise) return;
  if (void* window = windowOf(widget)) raise(window);
}

bool IsOwnedBy(const wxWindow* window, const wxWindow* owner) {
  for (const wxWindow* w = window->GetParent(); w; w = w->GetParent())
    if (w == owner) return true;
  return false;
}

}  // namespace

void QvRaiseWithoutFocus(wxWindow* window) {
  if (window && window->IsShown()) RaiseNatively(window->GetHandle());
}

void QvRaiseOwnedWindows(wxWindow* owner, const std::vector<wxWindow*>& first) {
  if (!owner) return;
  for (wxWindow* window : first)
    if (window && window->IsShown() && IsOwnedBy(window, owner)) QvRaiseWithoutFocus(window);
  for (wxWindow* window : wxTopLevelWindows) {
    if (window == owner || !window->IsShown() || !IsOwnedBy(window, owner)) continue;
    if (std::find(first.begin(), first.end(), window) == first.end()) QvRaiseWithoutFocus(window);
  }
  // A native message box is not among the toolkit's top-level windows.
  for (wxDialog* dialog : QvOpenModalDialogs()) RaiseNatively(dialog->GetHandle());
}
