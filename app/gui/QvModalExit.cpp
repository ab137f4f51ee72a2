#include "app/gui/QvModalExit.h"

#include <dlfcn.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <vector>

#include "app/gui/QvWindowStacking.h"

namespace {

// The toolkit's own GTK message box is not a dialog of the toolkit's kind:
// it runs GTK's dialog loop, which only a response ends. GTK is already
// loaded by the toolkit; its response call is looked up at run time so that
// the program needs no GTK headers of its own.
constexpr int kGtkResponseDeleteEvent = -4;  // the window's close box

void RespondNatively(wxDialog* dialog) {
  using ResponseFunction = void (*)(void* dialog, int response);
  static const auto respond =
      reinterpret_cast<ResponseFunction>(::dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
  void* widget = dialog->GetHandle();
  if (respond && widget) respond(widget, kGtkResponseDeleteEvent);
}

// A GTK message box places itself only over a shown parent: one opened
// during start-up, before the main frame is on screen, would open in a
// corner of the screen (or wherever the window manager puts it). Once up
// it is centred on the main frame's place, or on the screen before the
// frame has its size. GTK's size and move calls are looked up as above.
void CentreNatively(wxDialog* dialog) {
  using GetSize = void (*)(void* window, int* width, int* height);
  using Move = void (*)(void* window, int x, int y);
  static const auto getSize =
      reinterpret_cast<GetSize>(::dlsym(RTLD_DEFAULT, "gtk_window_get_size"));
  static const auto move = reinterpret_cast<Move>(::dlsym(RTLD_DEFAULT, "gtk_window_move"));
  void* widget = dialog->GetHandle();
  if (!getSize || !move || !widget) return;
  int width = 0, height = 0;
  getSize(widget, &width, &height);
  if (width <= 0 || height <= 0) return;
  // The main frame is the program's first window, its top window also
  // before start-up names it so; before it has its size (smaller than the
  // box), the screen stands in.
  const wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  wxRect over = wxDisplay(0u).GetClientArea();
  if (top && top != dialog && top->GetSize().x >= width && top->GetSize().y >= height)
    over = top->GetRect();
  move(widget, over.x + (over.width - width) / 2, over.y + (over.height - height) / 2);
}

// A window manager gives the keyboard back to a window when a dialog over
// it goes. Without one the keys stay wherever the dialog left them: with the
// main window, which GTK's message box brings up and focuses, so that what
// was typed next into an extension window's text field ran the view's
// hotkeys. The window that had the focus when the outermost dialog came up
// gets it back, with the main window's own windows above the main window.
void GiveFocusBack(wxWindow* focus) {
  if (!focus || !focus->IsShownOnScreen()) return;
  wxWindow* top = wxGetTopLevelParent(focus);
  wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (!top || !main || !main->IsShown()) return;
  if (top == main) {
    main->Raise();
    QvRaiseOwnedWindows(main);
  } else {
    QvRaiseOwnedWindows(main);
    top->Raise();
  }
  focus->SetFocus();
}

class QvModalWatcher : public wxModalDialogHook {
 public:
  bool EndInnermost() {
    m_refuseNew = true;
    if (m_open.empty()) return false;
    wxDialog* dialog = m_open.back();
    // An ended dialog stays listed until its loop has returned; ending it
    // twice would be a fault of its own.
    if (std::find(m_ended.begin(), m_ended.end(), dialog) != m_ended.end()) return true;
    m_ended.push_back(dialog);
    if (dialog->IsModal()) {
      dialog->EndModal(wxID_CANCEL);
    } else {
      RespondNatively(dialog);
    }
    return true;
  }
  const std::vector<wxDialog*>& Open() const { return m_open; }

 protected:
  int Enter(wxDialog* dialog) override {
    if (m_refuseNew) return wxID_CANCEL;
    // A file chooser passes here twice (its own entry and the dialog's).
    m_open.push_back(dialog);
    m_focus.emplace_back(m_open.size() == 1 ? wxWindow::FindFocus() : nullptr);
    const wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (dynamic_cast<wxMessageDialogBase*>(dialog) && !(top && top->IsShown()))
      dialog->CallAfter([dialog] { CentreNatively(dialog); });
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    const auto it = std::find(m_open.rbegin(), m_open.rend(), dialog);
    wxWeakRef<wxWindow> focus;
    if (it != m_open.rend()) {
      const auto at = std::distance(m_open.begin(), std::next(it).base());
      focus = m_focus[static_cast<size_t>(at)];
      m_open.erase(m_open.begin() + at);
      m_focus.erase(m_focus.begin() + at);
    }
    if (std::find(m_open.begin(), m_open.end(), dialog) == m_open.end()) {
      m_ended.erase(std::remove(m_ended.begin(), m_ended.end(), dialog), m_ended.end());
    }
    // The program that is ending asks nobody for keys any more.
    if (m_open.empty() && !m_refuseNew) GiveFocusBack(focus.get());
  }

 private:
  std::vector<wxDialog*> m_open;  // innermost last
  // Beside each, the focus when it came up (kept for the outermost only).
  std::vector<wxWeakRef<wxWindow>> m_focus;
  std::vector<wxDialog*> m_ended;  // ended, their loops not yet returned
  bool m_refuseNew = false;
};

QvModalWatcher* g_watcher = nullptr;

}  // namespace

void QvWatchModalDialogs() {
  if (g_watcher) return;
  g_watcher = new QvModalWatcher;
  g_watcher->Register();
}

void QvStopWatchingModalDialogs() {
  delete g_watcher;  // unregisters itself
  g_watcher = nullptr;
}

bool QvEndModalDialogs() { return g_watcher && g_watcher->EndInnermost(); }

std::vector<wxDialog*> QvOpenModalDialogs() {
  return g_watcher ? g_watcher->Open() : std::vector<wxDialog*>();
}
