#include "tools/gui/QvToolPalette.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>

#if defined(__WXGTK__) && defined(QV_HAVE_GTK3)
#include <gtk/gtk.h>
#endif

#include "tools/gui/QvToolOptionsFrame.h"
#include "tools/gui/QvToolPanel.h"
#include "view/QvTool.h"
#include "widgets/QvEvents.h"

namespace {

constexpr int kButtonSize = 38;
constexpr int kIconOffset = 4;
// The least width of the palette, whose column of buttons is narrower: the
// title bar a window manager puts over a window as wide as a button is
// taken up by its window-menu icon and buttons (kwin, icewm, openbox,
// xfwm4 draw them there), leaving nothing to take the window by, and kwin
// moves a window only as long as a stretch of 100 pixels of its title bar
// stays on the screen, which a narrower one never shows. At this width the
// title between the icon and the buttons is some 50 pixels wide under each.
constexpr int kLeastWidth = 120;
const wxColour kNormal(110, 110, 110);
const wxColour kHover(130, 130, 130);
const wxColour kChecked(190, 190, 190);
const wxColour kBackground(120, 120, 120);

wxBitmap LoadIcon(const std::string& path) {
  wxBitmap bitmap;
  if (wxFileExists(path)) bitmap.LoadFile(path, wxBITMAP_TYPE_ANY);
  return bitmap;
}

}  // namespace

QvToolButton::QvToolButton(QvToolPalette* parent, int id, const wxBitmap& icon,
                           const wxBitmap& hoverIcon, const wxString& toolName)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(kButtonSize, kButtonSize), wxBORDER_NONE,
               "activetool_" + toolName),
      m_toolName(toolName),
      m_icon(icon),
      m_hoverIcon(hoverIcon) {
  SetMinSize(wxSize(kButtonSize, kButtonSize));
  SetBackgroundColour(kBackground);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetToolTip(toolName);
  Bind(wxEVT_PAINT, &QvToolButton::OnPaint, this);
  Bind(wxEVT_ERASE_BACKGROUND, &QvToolButton::OnEraseBackground, this);
  Bind(wxEVT_LEFT_DOWN, &QvToolButton::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &QvToolButton::OnLeftUp, this);
  Bind(wxEVT_ENTER_WINDOW, &QvToolButton::OnEnter, this);
  Bind(wxEVT_LEAVE_WINDOW, &QvToolButton::OnLeave, this);
}

void QvToolButton::OnPaint(wxPaintEvent& event) {
  wxPaintDC dc(this);
  wxColour colour = kNormal;
  if (m_hover) colour = kHover;
  if (m_checked) colour = kChecked;  // the checked state wins over hover
  dc.SetBrush(wxBrush(colour));
  dc.SetPen(wxPen(colour, 1));
  const wxSize size = GetClientSize();
  dc.DrawRectangle(0, 0, size.x, size.y);
  const wxBitmap& icon = m_hover ? m_hoverIcon : m_icon;
  if (icon.IsOk()) dc.DrawBitmap(icon, kIconOffset, kIconOffset, true);
  event.Skip();
}

void QvToolButton::OnEraseBackground(wxEraseEvent& event) { event.Skip(); }

void QvToolButton::OnLeftDown(wxMouseEvent& event) {
  m_pressed = 1;
  Refresh();
  event.Skip();
}

void QvToolButton::OnLeftUp(wxMouseEvent& event) {
  m_pressed = 0;
  // Travels up to the palette, after this handler.
  wxCommandEvent* click = new wxCommandEvent(wxEVT_BUTTON, GetId());
  click->SetEventObject(this);
  wxQueueEvent(this, click);
  Refresh();
  event.Skip();
}

void QvToolButton::OnEnter(wxMouseEvent& event) {
  PostTip(GetName());
  m_hover = 1;
  Refresh();
  if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(event);
  event.Skip();
}

void QvToolButton::OnLeave(wxMouseEvent& event) {
  m_hover = 0;
  Refresh();
  if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(event);
  event.Skip();
}

QvToolPalette::QvToolPalette(wxWindow* parent, QvToolOptionsFrame* optionsFrame, int id,
                             const wxString& title, const wxPoint& pos, const wxSize& size,
                             long style)
    : wxFrame(parent, id, title, pos, size, style), m_optionsFrame(optionsFrame) {
  m_sizer = new wxFlexGridSizer(100, 1, 0, 0);
  // The column takes the palette's width, its buttons in the middle.
  m_sizer->AddGrowableCol(0);
  m_sizer->SetMinSize(wxSize(kLeastWidth, 0));
  SetSizer(m_sizer);
  SetAutoLayout(true);
  SetWindowStyleFlag(GetWindowStyleFlag() & ~wxTAB_TRAVERSAL);
  SetBackgroundColour(kBackground);
  Bind(wxEVT_BUTTON, &QvToolPalette::OnButtonClicked, this);
  Bind(wxEVT_CLOSE_WINDOW, &QvToolPalette::OnClose, this);
#if defined(__WXGTK__) && defined(QV_HAVE_GTK3)
  // The palette is only ever moved: told so before it is mapped, the
  // managers that draw buttons for what a window may do (openbox, xfwm4)
  // put none in its title bar, which leaves the whole bar to take it by.
  // (Once its X window is made: made now, before its buttons are in, the
  // palette would keep the sliver it is at first.)
  if (GtkWidget* widget = GetHandle())
    g_signal_connect_after(widget, "realize", G_CALLBACK(+[](GtkWidget* realized, gpointer) {
                             if (GdkWindow* gdk = gtk_widget_get_window(realized))
                               gdk_window_set_functions(gdk, GDK_FUNC_MOVE);
                           }),
                           nullptr);
#endif
}

QvToolButton* QvToolPalette::GetButton(int i) const {
  if (i < 0 || i >= static_cast<int>(m_buttons.size())) return nullptr;
  return m_buttons[static_cast<size_t>(i)];
}

void QvToolPalette::UpdateLayout() {
  // As large as its buttons make it, and no larger: a window manager gives
  // a window of one size no maximise button or resize border.
  SetMaxSize(wxDefaultSize);
  m_sizer->Fit(this);
  m_sizer->SetSizeHints(this);
  SetMaxSize(GetMinSize());
}

void QvToolPalette::ToolAdded(const std::string& name, QvTool* tool) {
  const std::string folder = tool ? tool->GetToolDir() : "Data/Tools/" + name + "/";
  auto* button =
      new QvToolButton(this, kQvToolPaletteId + static_cast<int>(m_buttons.size()),
                       LoadIcon(folder + "icon.png"), LoadIcon(folder + "icon_c.png"), name);
  m_buttons.push_back(button);
  // The first tool's button starts checked, until the first choice.
  m_buttons.front()->Check();
  m_sizer->Add(button, 0, wxALIGN_CENTER_HORIZONTAL, 0);
  m_sizer->Layout();
  UpdateLayout();
  Refresh();
}

void QvToolPalette::ToolChosen(int index) {
  QvTool* tool = GetTool(index);
  for (QvToolButton* button : m_buttons) {
    button->Uncheck();
    if (index >= 0 && button == GetButton(index)) button->Check();
    button->Refresh();
  }
  if (tool && m_optionsFrame) m_optionsFrame->SetPanel(QvGetToolPanel(*tool, m_optionsFrame));
}

void QvToolPalette::ToolSelectionDone() {
  if (GetParent()) GetParent()->SetFocus();
  Refresh();
}

void QvToolPalette::OnButtonClicked(wxCommandEvent& event) {
  const int index = event.GetId() - kQvToolPaletteId;
  QvToolButton* button = GetButton(index);
  if (!button) return;
  // Clicking the active tool's button changes nothing: it stays checked.
  SelectTool(button->GetToolName().ToStdString());
}

void QvToolPalette::OnClose(wxCloseEvent& event) {
  // The palette lives as long as the main frame.
  if (!event.CanVeto()) {
    event.Skip();
    return;
  }
  event.Veto();
}
