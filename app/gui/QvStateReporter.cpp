#include "app/gui/QvStateReporter.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "app/QvStateReport.h"
#include "scene/QvFileIo.h"

namespace {

constexpr int kRequestCheckMilliseconds = 50;

std::string ToUtf8(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

void AddTicks(const wxString& menuLabel, const wxMenu& menu, QvStateReport& report) {
  for (const wxMenuItem* item : menu.GetMenuItems()) {
    if (item->GetSubMenu()) AddTicks(menuLabel, *item->GetSubMenu(), report);
    if (!item->IsCheckable()) continue;
    report.ticks.push_back({ToUtf8(menuLabel),
                            ToUtf8(wxMenuItem::GetLabelText(item->GetItemLabel())),
                            item->IsChecked()});
  }
}

QvStateReport Gather(wxFrame& frame, long serial) {
  QvStateReport report;
  report.serial = serial;
  if (const wxMenuBar* bar = frame.GetMenuBar())
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
      AddTicks(bar->GetMenuLabelText(i), *bar->GetMenu(i), report);
  for (wxWindow* window : wxTopLevelWindows) {
    const auto* top = dynamic_cast<wxTopLevelWindow*>(window);
    if (!top || window->IsBeingDeleted()) continue;
    QvWindowState state;
    state.title = ToUtf8(top->GetTitle());
    state.shown = top->IsShown();
    const wxPoint at = top->ClientToScreen(wxPoint(0, 0));
    const wxSize size = top->GetClientSize();
    state.x = at.x;
    state.y = at.y;
    state.width = size.x;
    state.height = size.y;
    const auto* frame = dynamic_cast<const wxFrame*>(top);
    if (const wxStatusBar* status = frame ? frame->GetStatusBar() : nullptr) {
      const wxRect r = status->GetScreenRect();
      state.hasStatusBar = true;
      state.statusX = r.x;
      state.statusY = r.y;
      state.statusWidth = r.width;
      state.statusHeight = r.height;
    }
    report.windows.push_back(state);
  }
  return report;
}

class QvStateReporter : public wxTimer {
 public:
  QvStateReporter(wxFrame& frame, std::string path) : m_frame(frame), m_path(std::move(path)) {}
  void Notify() override {
    if (!QvTakeStateReportRequest()) return;
    QvWriteFileAtomic(m_path, QvStateReportText(Gather(m_frame, ++m_serial)));
  }

 private:
  wxFrame& m_frame;
  std::string m_path;
  long m_serial = 0;
};

}  // namespace

void QvStartStateReports(wxFrame& frame) {
  const char* path = std::getenv(kQvStateReportVariable);
  if (!path || !*path) return;
  auto* reporter = new QvStateReporter(frame, path);
  reporter->Start(kRequestCheckMilliseconds);
  frame.Bind(wxEVT_DESTROY, [reporter, &frame](wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() != &frame) return;
    reporter->Stop();
    delete reporter;
  });
}
