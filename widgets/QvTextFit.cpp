#include "widgets/QvTextFit.h"

#include <wx/window.h>

#include <algorithm>

#include "widgets/QvOwnerDrawn.h"

namespace {

// Where text counts as grown: well above the rounding between fonts.
constexpr double kGrownText = 1.25;

bool FitOne(wxWindow* window, bool textGrown) {
  if (window->IsTopLevel()) return false;
  // A control without a size of its own in the file already takes what it
  // needs from its sizer.
  wxSize least = window->GetMinSize();
  if (least.x == wxDefaultCoord && least.y == wxDefaultCoord) return false;
  if (!dynamic_cast<QvOptionWindow*>(window) && !window->GetSizer() && !textGrown) return false;
  window->InvalidateBestSize();
  const wxSize best = window->GetBestSize();
  if (least.x != wxDefaultCoord) least.x = std::max(least.x, best.x);
  if (least.y != wxDefaultCoord) least.y = std::max(least.y, best.y);
  if (least == window->GetMinSize()) return false;
  window->SetMinSize(least);
  wxSize size = window->GetSize();
  size.IncTo(least);
  window->SetSize(size);
  return true;
}

// Children first: a container's best size is what its controls need.
void Fit(wxWindow* window, bool textGrown) {
  for (wxWindow* child : window->GetChildren()) Fit(child, textGrown);
  FitOne(window, textGrown);
}

bool TextGrown(const wxWindow& window) { return QvTextGrowth(window) >= kGrownText; }

}  // namespace

double QvTextGrowth(const wxWindow& window) {
  // A line of text is about 1.25 times as high as the font's size, which
  // is 8 points in the paint font: 13.3 pixels at 96 dots an inch. The
  // desktop's text resolution (GDK_DPI_SCALE, Xft.dpi) changes the pixels;
  // wx keeps reporting 96.
  const wxFont painted = QvOptionWindow::PaintFont();
  int w = 0, h = 0;
  window.GetTextExtent("Ag", &w, &h, nullptr, nullptr, &painted);
  const double standard = painted.GetFractionalPointSize() * 96.0 / 72.0 * 1.25;
  if (h <= 0 || standard <= 0.0) return 1.0;
  return h / standard;
}

void QvFitPanelToText(wxWindow* panel) {
  if (!panel) return;
  Fit(panel, TextGrown(*panel));
}

bool QvNeedsRoomForText(wxWindow* control) {
  if (!control) return false;
  const wxSize has = control->GetSize();
  FitOne(control, TextGrown(*control));
  control->InvalidateBestSize();
  const wxSize needs = control->GetEffectiveMinSize();
  return needs.x > has.x || needs.y > has.y;
}

void QvLayOutPanel(wxWindow* panel) {
  if (!panel) return;
  if (panel->GetSizer()) panel->Layout();
  for (wxWindow* child : panel->GetChildren())
    if (!child->IsTopLevel()) QvLayOutPanel(child);
}
