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
    Prune();
    if (m_open.empty()) return false;
    wxDialog* dialog = m_open.back().get();
    // An ended dialog stays listed until its loop has returned; ending it
    // twice would be a fault of its own.
    if (Holds(m_ended, dialog)) return true;
    m_ended.emplace_back(dialog);
    if (dialog->IsModal()) {
      dialog->EndModal(wxID_CANCEL);
    } else {
      RespondNatively(dialog);
    }
    return true;
  }
  std::vector<wxDialog*> Open() {
    Prune();
    std::vector<wxDialog*> open;
    for (const auto& dialog : m_open) open.push_back(dialog.get());
    return open;
  }

 protected:
  int Enter(wxDialog* dialog) override {
    if (m_refuseNew) return wxID_CANCEL;
    Prune();
    // A file chooser passes here twice (its own entry and the dialog's).
    m_open.emplace_back(dialog);
    m_focus.emplace_back(m_open.size() == 1 ? wxWindow::FindFocus() : nullptr);
    const wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (dynamic_cast<wxMessageDialogBase*>(dialog) && !(top && top->IsShown()))
      dialog->CallAfter([dialog] { CentreNatively(dialog); });
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    wxWeakRef<wxWindow> focus;
    for (size_t at = m_open.size(); at-- > 0;) {
      if (m_open[at].get() != dialog) continue;
      focus = m_focus[at];
      m_open.erase(m_open.begin() + static_cast<std::ptrdiff_t>(at));
      m_focus.erase(m_focus.begin() + static_cast<std::ptrdiff_t>(at));
      break;
    }
    if (!Holds(m_open, dialog)) {
      m_ended.erase(std::remove_if(m_ended.begin(), m_ended.end(),
                                   [dialog](const auto& d) { return d.get() == dialog; }),
                    m_ended.end());
    }
    Prune();
    // The program that is ending asks nobody for keys any more.
    if (m_open.empty() && !m_refuseNew) GiveFocusBack(focus.get());
  }

 private:
  using Dialogs = std::vector<wxWeakRef<wxDialog>>;
  static bool Holds(const Dialogs& dialogs, const wxDialog* dialog) {
    return std::any_of(dialogs.begin(), dialogs.end(),
                       [dialog](const auto& d) { return d.get() == dialog; });
  }
  // Another hook may answer a dialog before it is shown: the toolkit then
  // skips the exit calls, and the dialog is gone without leaving. Its entry
  // is dropped once it is destroyed, so that nothing reaches for it.
  void Prune() {
    for (size_t at = m_open.size(); at-- > 0;) {
      if (m_open[at]) continue;
      m_open.erase(m_open.begin() + static_cast<std::ptrdiff_t>(at));
      m_focus.erase(m_focus.begin() + static_cast<std::ptrdiff_t>(at));
    }
    m_ended.erase(std::remove_if(m_ended.begin(), m_ended.end(), [](const auto& d) { return !d; }),
                  m_ended.end());
  }

  Dialogs m_open;  // innermost last
  // Beside each, the focus when it came up (kept for the outermost only).
  std::vector<wxWeakRef<wxWindow>> m_focus;
  Dialogs m_ended;  // ended, their loops not yet returned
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
