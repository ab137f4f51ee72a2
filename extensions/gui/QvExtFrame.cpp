#include "extensions/gui/QvExtFrame.h"

#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/ctrlsub.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "view/QvExtension.h"
#include "view/QvPanelFile.h"
#include "widgets/QvButton.h"
#include "widgets/QvCheckBox.h"
#include "widgets/QvColorButton.h"
#include "widgets/QvControlTips.h"
#include "widgets/QvControlValues.h"
#include "widgets/QvEscapeCloses.h"
#include "widgets/QvEvents.h"
#include "widgets/QvFalloff.h"
#include "widgets/QvRadioButton.h"
#include "widgets/QvSlider.h"
#include "widgets/QvSpinCtrl.h"
#include "widgets/QvStandInPanel.h"
#include "widgets/QvStaticText.h"
#include "widgets/QvTextFit.h"
#include "widgets/QvWindowPlacement.h"
#include "widgets/wxFloatSpinCtrl.h"

namespace {

std::string ToUtf8(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

long FrameStyle(int style) {
  long flags = 0;
  if (style & kQvExtCaption) flags |= wxCAPTION;
  if (style & kQvExtFloatOnParent) flags |= wxFRAME_FLOAT_ON_PARENT;
  if (style & kQvExtToolWindow) flags |= wxFRAME_TOOL_WINDOW;
  if (style & kQvExtNoTaskbar) flags |= wxFRAME_NO_TASKBAR;
  if (style & kQvExtResizeBorder) flags |= wxRESIZE_BORDER;
  return flags;
}

// The controls that post their own tips when the pointer enters them.
bool PostsOwnTips(wxWindow* w) {
  return dynamic_cast<QvButton*>(w) || dynamic_cast<QvCheckBox*>(w) ||
         dynamic_cast<QvColorButton*>(w) || dynamic_cast<QvFalloff*>(w) ||
         dynamic_cast<QvRadioButton*>(w) || dynamic_cast<QvSlider*>(w) ||
         dynamic_cast<QvSpinCtrl*>(w) || dynamic_cast<QvStaticText*>(w) ||
         dynamic_cast<QvTextCtrl*>(w) || dynamic_cast<wxFloatSpinCtrl*>(w);
}

// The toolkit's own controls (drop-down lists, lists, text fields, check
// boxes, spin controls, labels...), whose tips the window posts for them;
// not the notebooks and boxes that hold controls.
bool IsToolkitControl(wxWindow* w) {
  return dynamic_cast<wxControl*>(w) && !dynamic_cast<wxBookCtrlBase*>(w) &&
         !dynamic_cast<wxStaticBox*>(w) && !dynamic_cast<wxFloatSpinCtrl*>(w);
}

QvExtWindowSpec WithScrolling(QvExtWindowSpec spec, bool scrolled) {
  spec.scrolled = scrolled;
  return spec;
}

// The pixels an arrow key moves a scrolled panel, and each of the three
// lines of a wheel notch: about a row of controls, as far as a list of the
// desktop moves.
constexpr int kScrollLinePixels = 20;

// Pixels between a window opened beside another and that one, and the step
// down and right of one opened over another where there is no room beside.
constexpr int kStepAsideGap = 8;
constexpr int kCascadeStep = 30;

// Whether the focused window takes the arrow and page keys itself (text,
// choices and lists, spin buttons and sliders); elsewhere on a scrolled
// panel they scroll it.
bool TakesArrowKeys(wxWindow* w) {
  return dynamic_cast<wxTextEntry*>(w) || dynamic_cast<wxItemContainer*>(w) ||
         dynamic_cast<wxSpinButton*>(w) || dynamic_cast<wxSlider*>(w) ||
         dynamic_cast<wxSpinCtrl*>(w);
}

// The toolkit's controls whose value the wheel turns (choices, spin buttons,
// sliders). On a scrolled panel a notch over one of them scrolls the panel
// instead, so scrolling through the panel never changes a setting that
// happens to pass under the pointer.
bool WheelTurnsValue(wxWindow* w) {
  return dynamic_cast<wxChoice*>(w) || dynamic_cast<wxSpinButton*>(w) ||
         dynamic_cast<wxSlider*>(w) || dynamic_cast<wxSpinCtrl*>(w) ||
         dynamic_cast<wxSpinCtrlDouble*>(w);
}

// Choices, list boxes and combo boxes.
wxItemContainer* Items(wxWindow* w) { return dynamic_cast<wxItemContainer*>(w); }

}  // namespace

// ---- construction ------------------------------------------------------------------

QvExtFrameBase::QvExtFrameBase(wxWindow* parent, QvExtension* owner, const QvExtWindowSpec& spec)
    : wxFrame(parent, wxID_ANY, wxString::FromUTF8(spec.title), wxDefaultPosition, wxDefaultSize,
              FrameStyle(spec.style)),
      QvExtWindow(owner, spec),
      m_xrcFile(spec.xrcFile),
      m_panelName(spec.panelName) {
  QvMapWherePlaced(*this, spec.scrolled ? kQvShrinkHeight : kQvKeepSize,
                   /*fromShownPlace=*/true);
  if (spec.scrolled) {
    m_scrolledWindow =
        new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL, "panel");
    m_scrollX = m_scrollY = 1;
  }
  for (wxEventType type :
       {wxEVT_BUTTON, wxEVT_TOGGLEBUTTON, wxEVT_CHECKBOX, wxEVT_CHOICE, wxEVT_COMBOBOX,
        wxEVT_LISTBOX, wxEVT_RADIOBOX, wxEVT_RADIOBUTTON, wxEVT_TEXT, wxEVT_SLIDER})
    Bind(wxEventTypeTag<wxCommandEvent>(type), &QvExtFrameBase::OnControlEvent, this);
  Bind(wxEVT_SPINCTRL, &QvExtFrameBase::OnControlEvent, this);
  Bind(wxEVT_TEXT_ENTER, &QvExtFrameBase::OnTextEntered, this);
  Bind(wxEVT_CLOSE_WINDOW, &QvExtFrameBase::OnClose, this);
  QvCloseOnEscape(*this);
  if (m_scrolledWindow) {
    Bind(wxEVT_CHAR_HOOK, &QvExtFrameBase::OnCharHook, this);
    m_scrolledWindow->Bind(wxEVT_MOUSEWHEEL, &QvExtFrameBase::OnWheel, this);
  }
  Bind(wxEVT_ENTER_WINDOW, &QvExtFrameBase::OnEnterControl, this);
  Bind(wxEVT_LEAVE_WINDOW, &QvExtFrameBase::OnLeave, this);
  Bind(wxEVT_MOTION, &QvExtFrameBase::OnMotion, this);

  ++m_programSetting;
  CreateControls();
  --m_programSetting;
  Hide();
  PlaceAsAsked(spec);
  Built();
}

QvExtFrame::QvExtFrame(wxWindow* parent, QvExtension* owner, QvExtWindowSpec spec)
    : QvExtFrameBase(parent, owner, WithScrolling(std::move(spec), false)) {}

QvScrolledExtFrame::QvScrolledExtFrame(wxWindow* parent, QvExtension* owner, QvExtWindowSpec spec)
    : QvExtFrameBase(parent, owner, WithScrolling(std::move(spec), true)) {}

QvExtFrameBase* QvCreateExtFrame(wxWindow* parent, QvExtension& owner,
                                 const QvExtWindowSpec& spec) {
  if (spec.scrolled) return new QvScrolledExtFrame(parent, &owner, spec);
  return new QvExtFrame(parent, &owner, spec);
}

wxWindow* QvExtFrameBase::PanelHost() {
  return m_scrolledWindow ? static_cast<wxWindow*>(m_scrolledWindow) : this;
}

void QvExtFrameBase::CreateControls() {
  m_sizer = new wxFlexGridSizer(1, 1, 0, 0);
  PanelHost()->SetSizer(m_sizer);
  if (m_scrolledWindow)
    SetSize(8, 8, 192, 215);
  else
    SetSize(8, 8, 10, 10);
  Centre(wxBOTH);
  SetIcon(wxNullIcon);
  SetWindowStyleFlag(GetWindowStyleFlag() & ~wxTAB_TRAVERSAL);
  if (m_panel) return;

  m_panel = LoadPanel(PanelHost());
  QvFitPanelToText(m_panel);
  m_panel->Show();
  m_sizer->Add(m_panel, 0, 0, 0);
  m_sizer->Layout();
  if (wxSizer* own = m_panel->GetSizer()) {
    own->SetSizeHints(PanelHost());
  } else if (m_scrolledWindow) {
    // A panel without a sizer of its own keeps the size its file gives.
    m_scrolledWindow->SetMinSize(m_panel->GetSize());
    m_scrolledWindow->SetVirtualSize(m_panel->GetSize());
  } else {
    SetClientSize(m_panel->GetSize());
  }
  m_panel->Show();
  m_panel->Update();
  Update();
  ConnectTips();
  ConnectTextFields(m_panel);
  if (m_scrolledWindow) {
    const std::function<void(wxWindow*)> scrollOverValues = [&](wxWindow* parent) {
      for (wxWindow* child : parent->GetChildren()) {
        if (WheelTurnsValue(child)) child->Bind(wxEVT_MOUSEWHEEL, &QvExtFrameBase::OnWheel, this);
        scrollOverValues(child);
      }
    };
    scrollOverValues(m_panel);
  }
}

wxWindow* QvExtFrameBase::LoadPanel(wxWindow* parent) {
  QvExtension* owner = GetOwner();
  const std::string path = (owner ? owner->GetDataFolder() : std::string()) + m_xrcFile;
  const wxString file = wxString::FromUTF8(path);
  wxWindow* panel = nullptr;
  std::string missing, refused;
  if (!wxFileExists(file)) {
    missing = "No panel file " + path;
  } else {
    // What is wrong is told once, in the log, rather than by the toolkit.
    wxLogNull quiet;
    wxXmlResource* resources = wxXmlResource::Get();
    // A damaged file is refused before the toolkit's loader, which a deeply
    // nested one would crash.
    refused = QvCheckPanelFile(path);
    if (refused.empty() && resources->Load(file)) {
      panel = resources->LoadPanel(parent, wxString::FromUTF8(m_panelName));
      resources->Unload(file);
    }
    if (!panel) missing = "No panel " + m_panelName + " in " + path;
  }
  if (panel) return panel;
  const std::string notice = missing + (owner ? " for " + owner->GetName() : std::string()) +
                             (refused.empty() ? "" : ": " + refused);
  if (owner) owner->Log(notice + "\n");
  m_standInPanel = true;
  return QvMakeStandInPanel(parent, wxString::FromUTF8(m_panelName), notice, 300);
}

void QvExtFrameBase::ConnectTips() {
  // The pointer over the panel's background clears the tip; entering a
  // control shows its own.
  m_panel->Bind(wxEVT_MOTION, &QvExtFrameBase::OnLeave, this);
  for (wxWindow* child : m_panel->GetChildren()) {
    if (!IsToolkitControl(child))
      child->Bind(wxEVT_ENTER_WINDOW, &QvExtFrameBase::OnEnterControl, this);
    auto* book = dynamic_cast<wxBookCtrlBase*>(child);
    if (!book) continue;
    for (size_t page = 0; page < book->GetPageCount(); ++page)
      for (wxWindow* control : book->GetPage(page)->GetChildren())
        if (!PostsOwnTips(control) && !IsToolkitControl(control))
          control->Bind(wxEVT_ENTER_WINDOW, &QvExtFrameBase::OnEnterControl, this);
  }
  // The toolkit's controls, wherever they stand on the panel, post their
  // tips as the program's own controls do: on entering, on moving and on
  // leaving.
  const std::function<void(wxWindow*)> connect = [&](wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
      if (IsToolkitControl(child))
        QvPostTipsOver(*child, *child);
      else if (!PostsOwnTips(child))
        connect(child);
    }
  };
  connect(m_panel);
}

// ---- events ----------------------------------------------------------------------------

void QvExtFrameBase::OnControlEvent(wxCommandEvent& event) {
  const wxWindow* control = dynamic_cast<wxWindow*>(event.GetEventObject());
  ControlChanged(control ? ToUtf8(control->GetName()) : std::string(),
                 QvSetByProgram(event) || m_programSetting > 0 ? QvControlChange::kByProgram
                                                               : QvControlChange::kByUser);
}

void QvExtFrameBase::ConnectTextFields(wxWindow* parent) {
  // A text field's entry is done on Enter or when the focus leaves it; the
  // owner hears of both (OnControlCommitted).
  for (wxWindow* child : parent->GetChildren()) {
    auto* text = dynamic_cast<wxTextCtrl*>(child);
    if (text && !text->IsMultiLine()) {
      text->SetWindowStyleFlag(text->GetWindowStyleFlag() | wxTE_PROCESS_ENTER);
      text->Bind(wxEVT_KILL_FOCUS, &QvExtFrameBase::OnTextFocusLost, this);
    }
    ConnectTextFields(child);
  }
}

void QvExtFrameBase::OnTextEntered(wxCommandEvent& event) {
  const wxWindow* control = dynamic_cast<wxWindow*>(event.GetEventObject());
  if (control) ControlCommitted(ToUtf8(control->GetName()));
}

void QvExtFrameBase::OnTextFocusLost(wxFocusEvent& event) {
  // The focus moves on whatever is done with it here.
  event.Skip();
  const wxWindow* control = dynamic_cast<wxWindow*>(event.GetEventObject());
  if (control) ControlCommitted(ToUtf8(control->GetName()));
}

void QvExtFrameBase::OnClose(wxCloseEvent& event) {
  // The window manager's close box, Alt+F4 and Escape come here. The
  // extension decides whether the window goes (its dismiss button, when it
  // named one); only a close that cannot be refused goes on.
  CloseRequested();
  if (event.CanVeto())
    event.Veto();
  else
    event.Skip();
}

void QvExtFrameBase::OnCharHook(wxKeyEvent& event) {
  // The scroll helper's own keys would move a unit, and only while the
  // scrolled window itself has the focus; these move lines and pages from
  // anywhere on the panel that does not take the keys itself.
  wxWindow* focus = wxWindow::FindFocus();
  if (!m_scrolledWindow || event.HasAnyModifiers() || TakesArrowKeys(focus) ||
      (focus != m_scrolledWindow && !m_scrolledWindow->IsDescendant(focus))) {
    event.Skip();
    return;
  }
  const int page =
      std::max(kScrollLinePixels, m_scrolledWindow->GetClientSize().y - kScrollLinePixels);
  int pixels = 0;
  switch (event.GetKeyCode()) {
    case WXK_UP:
      pixels = -kScrollLinePixels;
      break;
    case WXK_DOWN:
      pixels = kScrollLinePixels;
      break;
    case WXK_PAGEUP:
      pixels = -page;
      break;
    case WXK_PAGEDOWN:
      pixels = page;
      break;
    default:
      break;
  }
  if (pixels == 0 || !ScrollDown(pixels)) event.Skip();
}

void QvExtFrameBase::OnWheel(wxMouseEvent& event) {
  // The toolkit would move three scroll units a notch, three pixels for
  // the unit the extensions ask; here a notch moves its lines of controls.
  const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
  if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) {
    event.Skip();
    return;
  }
  m_wheelRotation += event.GetWheelRotation();
  const int notches = m_wheelRotation / delta;
  m_wheelRotation -= notches * delta;
  if (!ScrollDown(-notches * std::max(1, event.GetLinesPerAction()) * kScrollLinePixels))
    event.Skip();
}

bool QvExtFrameBase::ScrollDown(int pixels) {
  int unitX = 0, unitY = 0, x = 0, y = 0;
  m_scrolledWindow->GetScrollPixelsPerUnit(&unitX, &unitY);
  if (!m_scrollY || unitY <= 0) return false;
  m_scrolledWindow->GetViewStart(&x, &y);
  m_scrolledWindow->Scroll(x, std::max(0, y + pixels / unitY));
  return true;
}

void QvExtFrameBase::OnEnterControl(wxMouseEvent& event) {
  wxWindow* window = dynamic_cast<wxWindow*>(event.GetEventObject());
  if (window) PostTip(window->GetName());
  event.Skip();
  if (window) window->Refresh();
}

void QvExtFrameBase::OnLeave(wxMouseEvent& event) {
  PostTip("none");
  if (wxWindow* window = dynamic_cast<wxWindow*>(event.GetEventObject())) window->Refresh();
  event.Skip();
}

void QvExtFrameBase::OnMotion(wxMouseEvent& event) {
  if (wxWindow* window = dynamic_cast<wxWindow*>(event.GetEventObject()))
    PostTip(window->GetName());
}

// ---- controls by name ------------------------------------------------------------------

wxWindow* QvExtFrameBase::FindControlWindow(const std::string& name) const {
  // Below the panel only: never a search of every window of the program.
  return m_panel ? wxWindow::FindWindowByName(wxString::FromUTF8(name), m_panel) : nullptr;
}

void QvExtFrameBase::Repaint() {
  if (!m_panel) return;
  m_panel->Update();
  m_panel->Refresh();
}

bool QvExtFrameBase::FindControl(const std::string& name) {
  return FindControlWindow(name) != nullptr;
}

bool QvExtFrameBase::GetBool(const std::string& name) {
  bool value = false;
  return QvReadBoolControl(FindControlWindow(name), value) && value;
}

void QvExtFrameBase::SetBool(const std::string& name, bool value) {
  if (QvWriteBoolControl(FindControlWindow(name), value)) Echo(name);
}

int QvExtFrameBase::GetInt(const std::string& name) {
  int value = 0;
  return QvReadIntControl(FindControlWindow(name), value) ? value : 0;
}

void QvExtFrameBase::SetInt(const std::string& name, int value) {
  if (QvWriteIntControl(FindControlWindow(name), value)) Echo(name);
  Repaint();
}

float QvExtFrameBase::GetFloat(const std::string& name) {
  if (auto* f = dynamic_cast<wxFloatSpinCtrl*>(FindControlWindow(name))) return f->GetValue();
  return 0.0f;
}

void QvExtFrameBase::SetFloat(const std::string& name, float value) {
  if (auto* f = dynamic_cast<wxFloatSpinCtrl*>(FindControlWindow(name))) {
    f->SetValue(value);
    Echo(name);
  }
  Repaint();
}

QvOptionColour QvExtFrameBase::GetColour(const std::string& name) {
  // wxColorButton is a QvColorButton under its other class name.
  if (auto* b = dynamic_cast<QvColorButton*>(FindControlWindow(name))) {
    const wxColour c = b->GetColour();
    return {c.Red(), c.Green(), c.Blue(), c.Alpha()};
  }
  return QvOptionColour();
}

void QvExtFrameBase::SetColour(const std::string& name, const QvOptionColour& value) {
  auto* b = dynamic_cast<QvColorButton*>(FindControlWindow(name));
  if (!b) return;
  b->SetColour(wxColour(static_cast<unsigned char>(value.r), static_cast<unsigned char>(value.g),
                        static_cast<unsigned char>(value.b), static_cast<unsigned char>(value.a)));
  Echo(name);
}

bool QvExtFrameBase::GetFalloff(const std::string& name, float p1[2], float p2[2]) {
  auto* f = dynamic_cast<QvFalloff*>(FindControlWindow(name));
  if (!f) return false;
  f->GetControlPoints(&p1[0], &p1[1], &p2[0], &p2[1]);
  return true;
}

void QvExtFrameBase::SetFalloff(const std::string& name, const float p1[2], const float p2[2]) {
  if (auto* f = dynamic_cast<QvFalloff*>(FindControlWindow(name)))
    f->SetControlPoints(p1[0], p1[1], p2[0], p2[1]);
}

std::string QvExtFrameBase::GetString(const std::string& name) {
  wxWindow* w = FindControlWindow(name);
  if (!w) return kNoText;
  if (auto* text = dynamic_cast<wxTextEntry*>(w)) return ToUtf8(text->GetValue());
  return ToUtf8(w->GetLabel());
}

void QvExtFrameBase::SetString(const std::string& name, const std::string& value) {
  wxWindow* w = FindControlWindow(name);
  if (!w) return;
  // A text field sends its text-changed event at once; it reaches the owner
  // as the program's change.
  ++m_programSetting;
  if (auto* text = dynamic_cast<wxTextEntry*>(w))
    text->SetValue(wxString::FromUTF8(value));
  else
    w->SetLabel(wxString::FromUTF8(value));
  --m_programSetting;
}

void QvExtFrameBase::EnableControl(const std::string& name, bool enable) {
  if (wxWindow* w = FindControlWindow(name)) w->Enable(enable);
  Repaint();
}

void QvExtFrameBase::ShowControl(const std::string& name, bool show) {
  // A control missing from a panel that is there is told in a box. A panel
  // that is missing as a whole has been told once already, in the log and
  // in the window; its owner would otherwise raise a box for every control
  // it shows or hides, dozens of them at start-up.
  if (wxWindow* w = FindControlWindow(name))
    w->Show(show);
  else if (!m_standInPanel)
    wxMessageBox(wxString::FromUTF8(MissingControlMessage(name)), kMissingControlCaption,
                 wxOK | wxCENTRE, this);
  if (m_sizer) m_sizer->Layout();
  if (m_panel) {
    if (wxSizer* own = m_panel->GetSizer()) {
      own->Layout();
      own->SetSizeHints(PanelHost());
    }
    m_panel->Show();
  }
  if (m_scrolledWindow) m_scrolledWindow->FitInside();
  Repaint();
}

void QvExtFrameBase::SetScrollbars(int ppuX, int ppuY, int unitsX, int unitsY) {
  if (!m_scrolledWindow) return;
  const wxSize virtualSize = m_scrolledWindow->GetVirtualSize();
  const wxSize frameSize = GetSize();
  const QvScrollbarFrame f = QvLayOutScrollbars(ppuX, ppuY, unitsX, unitsY, virtualSize.x,
                                                virtualSize.y, frameSize.x, frameSize.y);
  if (f.fitToPanel)
    if (wxSizer* own = m_panel ? m_panel->GetSizer() : nullptr) own->Fit(this);
  if (f.resize) SetSize(f.width, f.height);
  if (!f.scrollX) m_scrollX = 0;
  if (!f.scrollY) m_scrollY = 0;
  m_scrolledWindow->SetScrollbars(ppuX, ppuY, unitsX, unitsY, 0, 0, false);
  // The scroll bars' setup takes units x pixels per unit as the extent to
  // scroll through (one pixel for "a pixel per unit"); the panel's own
  // extent is what there is to scroll, so all of it stays reachable.
  m_scrolledWindow->FitInside();
  Update();
  m_scrolledWindow->Update();
}

// ---- choices and list boxes ------------------------------------------------------------

int QvExtFrameBase::GetItemCount(const std::string& name) {
  wxItemContainer* items = Items(FindControlWindow(name));
  return items ? static_cast<int>(items->GetCount()) : 0;
}

std::string QvExtFrameBase::GetItemText(const std::string& name, int index) {
  wxItemContainer* items = Items(FindControlWindow(name));
  if (!items || index < 0 || index >= static_cast<int>(items->GetCount())) return std::string();
  return ToUtf8(items->GetString(static_cast<unsigned>(index)));
}

int QvExtFrameBase::GetSelection(const std::string& name) {
  wxItemContainer* items = Items(FindControlWindow(name));
  return items ? items->GetSelection() : -1;
}

std::string QvExtFrameBase::GetSelectionText(const std::string& name) {
  wxItemContainer* items = Items(FindControlWindow(name));
  return items ? ToUtf8(items->GetStringSelection()) : std::string();
}

void QvExtFrameBase::SetSelection(const std::string& name, int index) {
  wxItemContainer* items = Items(FindControlWindow(name));
  if (!items || index >= static_cast<int>(items->GetCount())) return;
  items->SetSelection(index < 0 ? wxNOT_FOUND : index);
}

void QvExtFrameBase::ClearItems(const std::string& name) {
  if (wxItemContainer* items = Items(FindControlWindow(name))) items->Clear();
}

void QvExtFrameBase::AppendItem(const std::string& name, const std::string& text) {
  wxWindow* control = FindControlWindow(name);
  if (wxItemContainer* items = Items(control)) {
    items->Append(wxString::FromUTF8(text));
    MakeRoomForText(control);
  }
}

void QvExtFrameBase::MakeRoomForText(wxWindow* control) {
  if (!m_panel || !QvNeedsRoomForText(control)) return;
  wxSizer* own = m_panel->GetSizer();
  if (!own) return;
  // A scrolled window keeps its size and scrolls over the taller panel.
  own->SetSizeHints(m_scrolledWindow ? m_panel : PanelHost());
  m_sizer->Layout();
  QvLayOutPanel(m_panel);
  if (m_scrolledWindow) m_scrolledWindow->FitInside();
}

void QvExtFrameBase::RemoveItem(const std::string& name, int index) {
  wxItemContainer* items = Items(FindControlWindow(name));
  if (!items || index < 0 || index >= static_cast<int>(items->GetCount())) return;
  // The selection goes with its entry and stays on any other, which moves
  // up when it came after: the same with every toolkit list.
  const int selected = items->GetSelection();
  items->Delete(static_cast<unsigned>(index));
  if (selected == wxNOT_FOUND || selected == index)
    items->SetSelection(wxNOT_FOUND);
  else
    items->SetSelection(selected > index ? selected - 1 : selected);
}

// ---- the window ----------------------------------------------------------------------------

void QvExtFrameBase::ShowWindow(bool show) {
  if (show && !IsShown()) {
    StepAsideFromShownWindows();
    KeepOnScreen();
  }
  Show(show);
  // Shown again while the main frame has come up over it, the window stays
  // beneath where no window manager brings it up: it comes up itself.
  if (show) Raise();
}

void QvExtFrameBase::StepAsideFromShownWindows() {
  // An extension's windows may all start at one place: one opened there
  // over another that is up goes to its right, or, without room for it on
  // the screen, down and right by a title bar, so that neither hides the
  // other.
  const QvScreenRect area = QvWorkAreaOf(GetParent() ? *GetParent() : *this);
  for (size_t tries = 0; tries < wxTopLevelWindows.size(); ++tries) {
    const wxWindow* under = nullptr;
    for (const wxWindow* w : wxTopLevelWindows)
      if (w != this && w->IsShown() && dynamic_cast<const QvExtFrameBase*>(w) &&
          w->GetPosition() == GetPosition())
        under = w;
    if (!under) return;
    const wxRect taken = under->GetRect();
    if (taken.GetRight() + kStepAsideGap + GetSize().x <= area.x + area.width - 1)
      Move(taken.GetRight() + 1 + kStepAsideGap, taken.y);
    else
      Move(taken.x + kCascadeStep, taken.y + kCascadeStep);
  }
}

void QvExtFrameBase::KeepOnScreen() {
  // A window placed for a large screen (Generate Maps is 820 pixels high)
  // would reach past the foot of a smaller one, its last controls out of
  // the pointer's reach however far the panel scrolls. It moves up and left
  // until it fits, and a scrolled window taller than the screen takes the
  // screen's height and scrolls the rest; a plain one keeps its size, its
  // top on the screen. Where the screen has the room, a window that must
  // move so, or that its place (centred on a short screen, say) puts over
  // the main window's menu bar, starts below that (and a scrolled one
  // shrinks further), so that the menus stay within reach while it is open.
  QvKeepWithinWorkArea(*this, m_scrolledWindow && m_scrollY ? kQvShrinkHeight : kQvKeepSize);
}

bool QvExtFrameBase::IsWindowShown() const { return IsShown(); }

void QvExtFrameBase::CentreWindowOnScreen() { CentreOnScreen(wxBOTH); }

void QvExtFrameBase::MoveWindow(int x, int y) { Move(x, y); }

void QvExtFrameBase::SizeWindow(int width, int height) { SetSize(width, height); }

void QvExtFrameBase::GetWindowPosition(int& x, int& y) const { GetPosition(&x, &y); }

void QvExtFrameBase::GetWindowSize(int& width, int& height) const { GetSize(&width, &height); }
