#include "app/QvStateReport.h"

#include <atomic>

namespace {

std::atomic<bool> g_reportRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

std::string Field(const std::string& text) {
  std::string field = text;
  for (char& c : field)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return field;
}

std::string Rect(int x, int y, int width, int height) {
  return std::to_string(x) + "\t" + std::to_string(y) + "\t" + std::to_string(width) + "\t" +
         std::to_string(height);
}

}  // namespace

std::string QvStateReportText(const QvStateReport& report) {
  std::string text = "serial\t" + std::to_string(report.serial) + "\n";
  for (const QvMenuTick& tick : report.ticks)
    text += "tick\t" + Field(tick.menu) + "\t" + Field(tick.item) + "\t" +
            (tick.checked ? "1" : "0") + "\n";
  for (const QvWindowState& w : report.windows) {
    text += "window\t" + Field(w.title) + "\t" + (w.shown ? "1" : "0") + "\t" +
            Rect(w.x, w.y, w.width, w.height) + "\n";
    if (w.hasStatusBar)
      text += "status\t" + Field(w.title) + "\t" +
              Rect(w.statusX, w.statusY, w.statusWidth, w.statusHeight) + "\n";
  }
  return text + "end\n";
}

void QvRequestStateReport() { g_reportRequested.store(true); }

bool QvTakeStateReportRequest() { return g_reportRequested.exchange(false); }
