/*
 * Runs the stroke tool's settings side: options, panel buttons, hotkeys, activation and the sample
 * preview. Mode hotkeys set a radio option and button hotkeys call OnOptionChanged directly, so
 * the work of both is done there. Stroke edits end in RefreshPreview, which throws away the last
 * evaluation's results and samples the strokes again into m_preview. The stroke kind sits in a
 * line value of each stroke and decides its colour and whether it gets a preview line. Init must
 * run before Activate or Deactivate, because it saves the default cursor they put back.
 */
#include "tools/Draw.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "tools/QvToolCatalog.h"
#include "view/QvView.h"

namespace {

struct ModeKey {
  const char* hotkey;
  const char* radio;
};
// Pairs each hotkey with the radio option it switches on; OnOptionChanged matches the option
// names, not the hotkeys.
const ModeKey kModeKeys[] = {
    {"drawline", "draw"}, {"drawloft", "loft"}, {"drawsweep", "sweep"}, {"eraser", "eraser"}};

// Hotkeys that press the panel button of their own name, in the order they
// are tested.
const char* const kButtonKeys[] = {"clearlast", "clearsel", "clearall", "toggleloft",
                                   "invert",    "preview",  "evaluate"};

struct CountStep {
  const char* hotkey;
  const char* option;
  int delta;
};
const CountStep kCountSteps[] = {{"increasepoints", "numpoints", 1},
                                 {"decreasepoints", "numpoints", -1},
                                 {"increasesweepsteps", "sweepsteps", 1},
                                 {"decreasesweepsteps", "sweepsteps", -1}};

// Stroke colours.
const float kLineFirst[3] = {0.2f, 1.0f, 0.5f};
const float kLineLast[3] = {0.2f, 0.5f, 1.0f};
const float kCrossedFirst[3] = {0.0f, 0.5f, 0.0f};
const float kCrossedLast[3] = {0.0f, 0.0f, 0.5f};
const float kLoftColour[3] = {1.0f, 0.2f, 1.0f};
const float kSweepColour[3] = {1.0f, 0.3f, 0.0f};
const float kPreviewColour[3] = {0.4f, 0.2f, 0.4f};

const int kNotifyReferenceLoaded = 20;

}  // namespace

Draw::Draw() {
  QvAddDescHotkeys(*this, "Draw");
  m_strokes.SetLog([this](const std::string& text) { Log(text); });
}

// Text beyond 255 characters is cut off, not overrun.
void Draw::LogF(const char* format, ...) const {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Log(text);
}

void Draw::Redraw() const {
  if (m_api) m_api->Redraw();
}

void Draw::Progress(int percent, const char* text) const {
  if (m_api) m_api->SetProgress(percent, text);
}

// The sketch gives the current stroke as a pointer, so its index is found by comparing addresses.
int Draw::CurrentStroke() const {
  const QvSketchLine* current = m_strokes.GetCurrentLine();
  for (int i = 0; current && i < m_strokes.GetCount(); ++i)
    if (m_strokes.GetLine(i) == current) return i;
  return -1;
}

// A missing stroke gives -1, which equals no kind. LineValue would give 0 there, the same as
// kLine.
int Draw::KindOf(int stroke) const {
  const QvSketchLine* l = m_strokes.GetLine(stroke);
  return l ? static_cast<int>(l->lineValues[kValueKind]) : -1;
}

void Draw::SetKind(int stroke, int kind) { SetLineValue(stroke, kValueKind, kind); }

// k indexes the line values unchecked, so the caller must keep it in range.
int Draw::LineValue(int stroke, int k) const {
  const QvSketchLine* l = m_strokes.GetLine(stroke);
  return l ? static_cast<int>(l->lineValues[k]) : 0;
}

void Draw::SetLineValue(int stroke, int k, int value) {
  if (QvSketchLine* l = m_strokes.GetLine(stroke)) l->lineValues[k] = static_cast<float>(value);
}

void Draw::LineGradient(QvSketchLine* line) const {
  line->SetColourGradient(kLineLast[0], kLineLast[1], kLineLast[2], kLineFirst[0], kLineFirst[1],
                          kLineFirst[2]);
}

void Draw::CrossedGradient(QvSketchLine* line) const {
  line->SetColourGradient(kCrossedLast[0], kCrossedLast[1], kCrossedLast[2], kCrossedFirst[0],
                          kCrossedFirst[1], kCrossedFirst[2]);
}

// Lines get a gradient, lofts and sweeps one flat colour; an unknown kind keeps the colours it
// has.
void Draw::ColourByKind(int stroke) {
  QvSketchLine* l = m_strokes.GetLine(stroke);
  if (!l) return;
  switch (KindOf(stroke)) {
    case kLine:
      LineGradient(l);
      break;
    case kLoft:
      l->SetPointColour(kLoftColour[0], kLoftColour[1], kLoftColour[2]);
      break;
    case kSweep:
      l->SetPointColour(kSweepColour[0], kSweepColour[1], kSweepColour[2]);
      break;
    default:
      break;
  }
}

// ---- options, buttons and hotkeys ------------------------------------------------

void Draw::OnOptionChanged(const std::string& name) {
  const int current = CurrentStroke();
  // The refresh comes first, so the frame drawn shows the changed strokes without stale results.
  auto finishButton = [this] {
    RefreshPreview();
    Redraw();
  };
  if (name == "treshold") {
    // The option counts ten-thousandths: 200 gives 0.02.
    m_treshold = static_cast<float>(GetInt("treshold")) / 10000.0f;
    LogF("Treshold=%f\n", m_treshold);
  }
  if (name == "mergetreshold") {
    m_mergeTreshold = static_cast<float>(GetInt("mergetreshold")) / 10000.0f;
    LogF("Merge treshold=%f\n", m_mergeTreshold);
  }
  if (name == "loft") m_mode = kModeLoft;
  if (name == "sweep") m_mode = kModeSweep;
  if (name == "invert") {
    if (m_strokes.GetCount() > 0 && m_strokes.GetCurrentLine())
      m_strokes.GetCurrentLine()->Reverse();
    finishButton();
  }
  if (name == "clearall") {
    m_strokes.Clear();
    m_preview.Clear();
    m_loftPoints.Clear();
    m_intersectionPoints.Clear();
    m_sweepStarts.Clear();
    m_sweepDirections.Clear();
    m_walkers.clear();
    finishButton();
  }
  if (name == "clearsel") {
    m_strokes.RemoveSelectedLine();
    finishButton();
  }
  if (name == "clearlast") {
    m_strokes.RemoveLastLine();
    finishButton();
  }
  if (name == "evaluate") {
    RefreshPreview();
    // finishButton is not used after an evaluation: its RefreshPreview would clear the results
    // just made before they could be drawn.
    Evaluate(1);
    Redraw();
  }
  if (name == "preview") {
    RefreshPreview();
    Evaluate(0);
    Redraw();
  }
  if (name == "toggleloft") {
    // A sweep stroke is no line or loft to toggle; 1 - kind would leave it
    // with a kind no stage handles.
    const int kind = KindOf(current);
    if (current >= 0 && (kind == kLine || kind == kLoft)) {
      SetKind(current, 1 - kind);
      // RefreshPreview recolours only lines and sweeps, so a line that has just become a loft
      // needs its colour set here.
      ColourByKind(current);
    }
    finishButton();
  }
  if (name == "draw") m_mode = kModeLine;
  if (name == "eraser") m_mode = kModeEraser;
  if (name == "numpoints") {
    m_numPoints = GetInt("numpoints");
    LogF("Numpoints is %d\n", m_numPoints);
    RefreshPreview();
    // The hook may be unset, and calling an empty std::function throws.
    if (m_refreshWindow) m_refreshWindow();
  }
  if (name == "sweepsteps") {
    m_sweepSteps = GetInt("sweepsteps");
    LogF("Sweepsteps is %d\n", m_sweepSteps);
  }
  if (name == "eraseonlyactive") {
    m_eraseOnlyActive = GetBool("eraseonlyactive") ? 1 : 0;
    LogF("onlyactive=%d\n", m_eraseOnlyActive);
  }
  if (name == "forceends") {
    m_forceEnds = GetBool("forceends") ? 1 : 0;
    LogF("forceends=%d\n", m_forceEnds);
  }
  if (name == "autoinvert") {
    m_autoInvert = GetBool("autoinvert") ? 1 : 0;
    LogF("autoinvert=%d\n", m_autoInvert);
  }
  // Runs after every option, so the cursor follows the mode whichever option changed it.
  m_cursor = m_mode == kModeEraser ? m_eraserCursor : m_defaultCursor;
}

int Draw::OnOptionCommand(const std::string& name) {
  (void)name;
  return 0;
}

int Draw::OnHotkeyDown(const std::string& name) {
  for (const ModeKey& k : kModeKeys) {
    if (name != k.hotkey) continue;
    if (IsHotkeyRepeat(k.hotkey)) return 0;
    SetBool(k.radio, true);
    return 1;
  }
  for (const char* button : kButtonKeys) {
    if (name != button) continue;
    // A repeat is turned down; otherwise holding toggleloft would flip the stroke back and forth.
    if (IsHotkeyRepeat(button)) return 0;
    OnOptionChanged(name);
    return 1;
  }
  if (name == "brushsize") {
    if (IsHotkeyRepeat("brushsize")) return 0;
    // A key event brings no position, so the drag starts from the last mouse move. OnMouseMove
    // adds the distance travelled to the starting size: 60 at x 400 becomes 90 at x 430.
    m_sizeDragStartX = m_lastMouseX;
    m_sizeDragStartSize = GetInt("erasersize");
    // Releasing the key without moving then writes back the size unchanged.
    m_draggedSize = m_sizeDragStartSize;
    m_sizeDragActive = 1;
    return 1;
  }
  return 0;
}

int Draw::OnHotkeyUp(const std::string& name) {
  // Counts step on release, so one press gives one step however long it is held.
  for (const CountStep& s : kCountSteps) {
    if (name != s.hotkey) continue;
    SetInt(s.option, GetInt(s.option) + s.delta);
    return 1;
  }
  if (name == "brushsize") {
    // During the drag only m_draggedSize and the eraser radius change; the option is written once,
    // here.
    SetInt("erasersize", m_draggedSize);
    m_sizeDragActive = 0;
    return 1;
  }
  return 0;
}

// ---- life cycle -------------------------------------------------------------------

void Draw::Init() {
  for (QvSketch* s : {&m_strokes, &m_preview, &m_loftPoints, &m_intersectionPoints})
    s->SetOwner(m_api);
  m_eraserCursor = LoadCursor("eraser_cursor.png", 11, 11);
  m_eraseOnlyActive = 0;
  m_mode = kModeLine;
  // Must be saved before the eraser cursor can replace m_cursor.
  m_defaultCursor = m_cursor;
  QvTool::Init();
}

void Draw::Cleanup() { QvTool::Cleanup(); }

void Draw::Activate() {
  if (m_view) m_view->m_toolChainMode = 1;
  m_cursor = GetBool("eraser") ? m_eraserCursor : m_defaultCursor;
  m_treshold = static_cast<float>(GetInt("treshold")) / 10000.0f;
  m_mergeTreshold = static_cast<float>(GetInt("mergetreshold")) / 10000.0f;
  if (m_view) m_view->EnsureReferenceOctree();
}

void Draw::Deactivate() { m_cursor = m_defaultCursor; }

void Draw::OnNotify(int code) {
  if (code != kNotifyReferenceLoaded) return;
  // Ends a drag in progress, since OnMouseMove draws strokes only while this is 1.
  m_buttonState = 0;
  if (m_view) m_view->EnsureReferenceOctree();
}

void Draw::Render(int pass) {
  if (m_busy || !m_render) return;
  m_render(*this, pass);
}

// ---- the sample preview -------------------------------------------------------------

void Draw::RefreshPreview() {
  m_sweepStarts.Clear();
  m_sweepDirections.Clear();
  m_walkers.clear();
  m_preview.Clear();
  m_loftPoints.Clear();
  m_intersectionPoints.Clear();
  // Done before the early return below, so lines regain their gradient even when nothing is
  // sampled.
  for (int i = 0; i < m_strokes.GetCount(); ++i)
    if (KindOf(i) == kLine) LineGradient(m_strokes.GetLine(i));
  if (m_numPoints == 0 || m_strokes.GetCount() == 0) return;
  int count = 0;
  for (int i = 0; i < m_strokes.GetCount(); ++i) {
    const int kind = KindOf(i);
    if (kind != kLine && kind != kSweep) continue;
    // Lofts get no preview line, so preview indexes differ from stroke indexes: with a line, a
    // loft and a selected sweep, this becomes 1, not 2. NearestPreviewSample uses it to leave out
    // the stroke being drawn.
    if (m_strokes.IsLineSelected(i)) m_selectedPreview = count;
    ++count;
    ColourByKind(i);
    // Added even when no samples follow, to keep the preview lines in step with count.
    m_preview.AddLine(3.0f, 0, nullptr);
    QvSketchLine* line = m_preview.GetCurrentLine();
    line->SetLineColour(kPreviewColour[0], kPreviewColour[1], kPreviewColour[2]);
    // Only where the samples fall is shown; fewer than two points have no
    // spacing to sample at.
    if (m_numPoints < 2) continue;
    auto addSample = [&](float t) {
      QvSketchPoint p;
      m_strokes.SampleLine(i, t, p, 0);
      p.r = kPreviewColour[0], p.g = kPreviewColour[1], p.b = kPreviewColour[2];
      line->AddPoint(p);
    };
    // The stroke's end comes first, then the rest from the start: five points fall at 1, 0, 0.25,
    // 0.5 and 0.75.
    addSample(1.0f);
    for (int k = 0; k + 1 < m_numPoints; ++k)
      addSample(static_cast<float>(k) / static_cast<float>(m_numPoints - 1));
  }
}

std::vector<DrawPoint> Draw::CirclePoints(float z, float r) {
  std::vector<DrawPoint> out;
  out.reserve(362);
  for (int i = 0; i < 360; ++i) {
    // Degrees to radians, one vertex per degree.
    const float a = static_cast<float>(i) * 0.01745327748f;
    DrawPoint p;
    p.x = r * std::cos(a), p.y = r * std::sin(a), p.z = z;
    out.push_back(p);
  }
  // The rounded full turn may miss the first vertex slightly, so the exact start point is added
  // after it to close the outline, making 362 in all.
  DrawPoint closing;
  closing.x = r * std::cos(6.28317976f), closing.y = r * std::sin(6.28317976f), closing.z = z;
  out.push_back(closing);
  DrawPoint start;
  start.x = r, start.z = z;
  out.push_back(start);
  return out;
}
