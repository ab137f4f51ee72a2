// Draw's mouse input: starting, extending and merging strokes, Shift
// snapping to vertices and samples, the eraser, selecting a stroke, the
// eraser-size drag and the start of a section line off the surface.
#include <algorithm>
#include <cmath>

#include "tools/Draw.h"
#include "tools/QvSeenSurface.h"
#include "view/QvView.h"

namespace {

// The point colour of each stroke kind.
const float kKindColour[3][3] = {{0.2f, 0.5f, 1.0f}, {1.0f, 0.2f, 1.0f}, {1.0f, 0.3f, 0.0f}};

bool DrawsStrokes(int mode) {
  return mode == Draw::kModeLine || mode == Draw::kModeLoft || mode == Draw::kModeSweep;
}

int KindOfMode(int mode) {
  if (mode == Draw::kModeLoft) return Draw::kLoft;
  if (mode == Draw::kModeSweep) return Draw::kSweep;
  return Draw::kLine;
}

void AppendHit(QvSketch& sketch, const QvVertex& hit, int kind) {
  const float* c = kKindColour[kind >= 0 && kind <= 2 ? kind : 0];
  sketch.AddPoint(hit.x, hit.y, hit.z, hit.nx, hit.ny, hit.nz, c[0], c[1], c[2], 0, nullptr);
}

float Distance(const QvVertex& a, const QvVertex& b) {
  return std::sqrt(QvVertex::Distance2(a, b));
}

// A point this many pixels off the wall is off it: the facets' sag under a
// smooth wall is less.
constexpr double kWallPixels = 3.0;

// The size of a window pixel at point p seen along the ray through (x, y).
double PixelAt(QvView& view, const QvVertex& p, int x, int y) {
  QvVertex eye, ray, beside;
  view.GetCameraPosition(eye);
  view.PointRayDirection(static_cast<float>(x), static_cast<float>(y), ray);
  view.PointRayDirection(static_cast<float>(x + 1), static_cast<float>(y), beside);
  return std::sqrt(QvVertex::Distance2(eye, p)) *
         std::sqrt(QvVertex::Distance2(ray, beside) / QvVertex::Dot(ray, ray));
}

// Whether the hit picked at (x, y) lies behind the wall a line stroke runs
// on. Over a slot in a hollow limb the pick shows what lies inside, an
// inner wall, the far wall's inside, each seen from outside; a line dragged
// across keeps to the outer wall. A hit straight in from the stroke's last
// point, along that point's normal (within 30 degrees) and by more than a
// few pixels, lies behind it: the line takes no point there and crosses the
// opening where the wall would be. Along a wall the pointer's steps run
// across the normal, however the wall bends.
bool BehindTheLine(QvView& view, const QvSketchLine& stroke, const QvVertex& hit, int x, int y) {
  if (stroke.points.empty() || stroke.lineValues[Draw::kValueKind] != Draw::kLine) return false;
  const QvSketchPoint& last = stroke.points.back();
  QvVertex from(last.x, last.y, last.z);
  from.nx = last.nx, from.ny = last.ny, from.nz = last.nz;
  const double in = -QvOffSeenSurface(hit, from);
  return in > kWallPixels * PixelAt(view, hit, x, y) &&
         in * in >= 0.75 * QvVertex::Distance2(hit, from);
}

// Whether the hit where a line stroke resumes past an opening lies in it:
// a wall joining the stroke's last point to it leaves each along its
// tangent plane, the chord below one plane as far as it is above the other
// (round a limb as in a dent). A chord well below both, by more than a few
// pixels, steps down into the opening onto what shows through it (an
// inner wall, the far wall's inside); the line takes no point there.
bool InTheOpening(QvView& view, const QvSketchLine& stroke, const QvVertex& hit, int x, int y) {
  if (stroke.points.empty()) return false;
  const QvSketchPoint& last = stroke.points.back();
  const double chord[3] = {hit.x - last.x, hit.y - last.y, hit.z - last.z};
  const double length = std::sqrt(chord[0] * chord[0] + chord[1] * chord[1] + chord[2] * chord[2]);
  const double n0 = std::sqrt(last.nx * last.nx + last.ny * last.ny + last.nz * last.nz);
  const double n1 = std::sqrt(hit.nx * hit.nx + hit.ny * hit.ny + hit.nz * hit.nz);
  if (!(n0 > 0.0) || !(n1 > 0.0)) return false;
  const double up = (chord[0] * last.nx + chord[1] * last.ny + chord[2] * last.nz) / n0 +
                    (chord[0] * hit.nx + chord[1] * hit.ny + chord[2] * hit.nz) / n1;
  return -up > 0.5 * length + kWallPixels * PixelAt(view, hit, x, y);
}

// Points of a line stroke across an opening it took none over, from its
// last point to the hit where it resumes. A straight chord there cuts
// into the part by the wall's sag, and the stroke's samples with it; a
// curve leaving each end along the wall's tangent plane (a cubic Hermite
// whose tangents are the chord turned into those planes) keeps to the bend
// the wall has on either side, round a limb where the wall would be. One
// point every few pixels.
void BridgeTheOpening(QvView& view, QvSketch& sketch, const QvVertex& hit, int x, int y) {
  QvSketchLine* stroke = sketch.GetCurrentLine();
  if (!stroke || stroke->points.empty()) return;
  const QvSketchPoint& last = stroke->points.back();
  const QvVertex from(last.x, last.y, last.z);
  const double chord[3] = {hit.x - from.x, hit.y - from.y, hit.z - from.z};
  const double length = std::sqrt(chord[0] * chord[0] + chord[1] * chord[1] + chord[2] * chord[2]);
  const int count = static_cast<int>(length / (4.0 * PixelAt(view, hit, x, y)));
  if (count < 2) return;
  const double n0[3] = {last.nx, last.ny, last.nz}, n1[3] = {hit.nx, hit.ny, hit.nz};
  // The chord turned into the tangent plane of normal n, as long as the chord.
  auto tangent = [&](const double* n, double* t) {
    const double nn = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (!(nn > 0.0)) return false;
    const double along = (chord[0] * n[0] + chord[1] * n[1] + chord[2] * n[2]) / nn;
    for (int i = 0; i < 3; ++i) t[i] = chord[i] - along * n[i];
    const double tl = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    if (!(tl > 1e-6 * length)) return false;
    for (int i = 0; i < 3; ++i) t[i] *= length / tl;
    return true;
  };
  double t0[3], t1[3];
  if (!tangent(n0, t0) || !tangent(n1, t1)) return;
  const double p0[3] = {from.x, from.y, from.z}, p1[3] = {hit.x, hit.y, hit.z};
  for (int k = 1; k < count; ++k) {
    const double s = static_cast<double>(k) / count, s2 = s * s, s3 = s2 * s;
    const double h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2,
                 h11 = s3 - s2;
    QvVertex at;
    double n[3];
    for (int i = 0; i < 3; ++i) n[i] = (1.0 - s) * n0[i] + s * n1[i];
    const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    at.x = static_cast<float>(h00 * p0[0] + h10 * t0[0] + h01 * p1[0] + h11 * t1[0]);
    at.y = static_cast<float>(h00 * p0[1] + h10 * t0[1] + h01 * p1[1] + h11 * t1[1]);
    at.z = static_cast<float>(h00 * p0[2] + h10 * t0[2] + h01 * p1[2] + h11 * t1[2]);
    at.nx = static_cast<float>(nl > 0.0 ? n[0] / nl : n0[0]);
    at.ny = static_cast<float>(nl > 0.0 ? n[1] / nl : n0[1]);
    at.nz = static_cast<float>(nl > 0.0 ? n[2] / nl : n0[2]);
    AppendHit(sketch, at, Draw::kLine);
  }
}

}  // namespace

int Draw::Pick(int x, int y) {
  const int seen = m_view->PickSeenSurfaceUnderCursor(x, y);
  if (seen == QvView::kSeenOpening) return kOverOpening;
  if (m_view->m_brushHitValid && OffTheWall(m_view->m_brushHit, x, y)) return kOverOpening;
  return m_view->m_brushHitValid;
}

// Across an opening the pick makes up where the wall runs from the wall
// round it: beside the opening's rim, in the wall's run, off the surface
// mostly sideways. A point made up straight out from the nearest wall (or
// straight in), by more than half its way from it and by more than a few
// pixels, is no wall the user sees: rings round a pointer near the part's
// silhouette, over a slot, take the wall in front for one bent across the
// ray.
bool Draw::OffTheWall(const QvVertex& hit, int x, int y) {
  if (!m_view->Exposure()) return false;
  QvVertex nearest;
  if (QvConformSeen(*m_view, hit, &nearest) < 0) return false;
  const double toWall = std::sqrt(QvVertex::Distance2(hit, nearest));
  if (!(toWall > kWallPixels * PixelAt(*m_view, hit, x, y))) return false;
  return std::fabs(QvOffSeenSurface(hit, nearest)) > 0.5 * toWall;
}

float Draw::NearestPreviewSample(const QvVertex& hit, int excludeSelected, int& line,
                                 int& point) const {
  line = point = -1;
  const int excluded = m_selectedPreview;
  const float d = m_preview.FindNearestPoint(hit.x, hit.y, hit.z, line, point, 1,
                                             excludeSelected ? 1 : 0, &excluded);
  if (line < 0 || point < 0) {
    line = point = -1;
    return 1000.0f;
  }
  return d;
}

void Draw::OnLMouseDown(int x, int y) {
  QvTool::OnLMouseDown(x, y);
  const QvHeldKeys keys = KeysNow();
  m_buttonState = 1;
  m_altDuringStroke = keys.alt ? 1 : 0;
  m_strokeGap = 0;
  if (!keys.alt && IsHotkeyDown("brushsize")) {
    m_sizeDragStartX = x;
    m_sizeDragStartSize = GetInt("erasersize");
    return;
  }
  if (keys.alt || !m_view || !m_view->m_referenceLoaded) return;
  QvView& v = *m_view;
  const int picked = Pick(x, y);
  if (picked == 0) {
    m_sectionDrag = 1;
    m_sectionStart[0] = m_sectionEnd[0] = x;
    m_sectionStart[1] = m_sectionEnd[1] = v.m_viewportHeight - y;
    m_sectionStarted = 1;
    Log("Drawing start section...\n");
    Redraw();
    return;
  }
  if (m_mode == kModeEraser) {
    if (picked < 0) return;
    v.SnapBrushToMirror();
    EraseAt(v.m_brushHit.x, v.m_brushHit.y, v.m_brushHit.z);
    Redraw();
    return;
  }
  if (!DrawsStrokes(m_mode)) return;
  const int extending = keys.ctrl && m_extendTarget;
  int add = 0;
  if (extending && m_strokes.GetCount() > 0) LogF("Extend line %d\n", m_strokes.FindSelected());
  if (m_strokes.GetCount() > 0 && m_strokes.GetCurrentLine()) add = 1;
  const int fromFirst = extending && m_targetEnd == 1 && m_strokes.GetCount() > 0;
  if (m_mode == kModeLine || m_mode == kModeSweep) {
    if (fromFirst && m_strokes.GetCurrentLine()) m_strokes.GetCurrentLine()->Reverse();
    if (!keys.ctrl && !m_extendTarget) {
      if (m_mode == kModeLine) {
        m_strokes.AddLine(1.5f, 3, nullptr);
        LogF("Start line %d\n", m_strokes.FindSelected());
      } else {
        const float values[10] = {static_cast<float>(kSweep)};
        m_strokes.AddLine(1.5f, 3, values);
        LogF("Start sweep line %d\n", m_strokes.FindSelected());
      }
      add = 1;
    }
    if (m_snap) {
      v.m_brushHit.x = m_snapPoint.x;
      v.m_brushHit.y = m_snapPoint.y;
      v.m_brushHit.z = m_snapPoint.z;
    }
  } else {
    if (fromFirst && m_strokes.GetCurrentLine()) {
      m_strokes.GetCurrentLine()->Reverse();
      RefreshPreview();
    }
    if (!keys.ctrl && !m_extendTarget) {
      const float values[10] = {static_cast<float>(kLoft)};
      m_strokes.AddLine(1.5f, 3, values);
      LogF("Start loft line %d\n", m_strokes.FindSelected());
    }
  }
  // A press over an opening of the scan starts its stroke as on the wall,
  // with no point of what shows through; the motions add the first.
  if (add && picked > 0) {
    v.SnapBrushToMirror();
    AppendHit(m_strokes, v.m_brushHit, KindOfMode(m_mode));
    ColourByKind(CurrentStroke());
  }
  Redraw();
}

void Draw::OnMouseMove(int x, int y) {
  m_extendTarget = m_mergeTarget = m_snap = 0;
  m_lastMouseX = x;
  m_lastMouseY = y;
  if (!m_view) return;
  QvView& v = *m_view;
  const QvHeldKeys keys = KeysNow();
  const int loaded = v.m_referenceLoaded;
  const int left = m_buttonState == 1;
  if (!keys.alt && !keys.shift && loaded && left && m_sectionStarted && m_sectionDrag == 1) {
    m_sectionEnd[0] = x;
    m_sectionEnd[1] = v.m_viewportHeight - y;
    return;
  }
  int picked = 0;
  if (loaded && !m_api->IsNavigating()) picked = Pick(x, y);
  const int hit = picked > 0;
  if (!keys.alt && m_sizeDragActive && m_buttonState == 0) {
    const int size = x + m_sizeDragStartSize - m_sizeDragStartX;
    if (size >= 1 && size <= 1000) {
      m_draggedSize = size;
      m_eraserRadius = static_cast<float>(size) / 3000.0f;
      Redraw();
    }
    return;
  }
  if (keys.alt) m_altDuringStroke = 1;
  const int strokes = m_strokes.GetCount();
  QvSketchLine* current = m_strokes.GetCurrentLine();

  // Shift snapping while a line is drawn: the nearer of the nearest vertex
  // and the nearest sample of the strokes before this one.
  if (!keys.alt && keys.shift && loaded && !m_sectionStarted && left && m_mode == kModeLine) {
    if (hit) {
      if (!m_altDuringStroke && current) {
        AppendHit(m_strokes, v.m_brushHit, kLine);
        RefreshPreview();
      }
      float previewDistance = 1000.0f;
      int line = -1, point = -1;
      if (m_numPoints > 1 && strokes > 1)
        previewDistance = NearestPreviewSample(v.m_brushHit, 1, line, point);
      float vertexDistance = 1000.0f;
      const int nearest = v.NearestVertexToPoint(v.m_brushHit);
      if (nearest != -1) {
        const QvVertex& q = v.m_vertices[nearest];
        vertexDistance = Distance(v.m_brushHit, q);
        m_snap = 1;
        m_snapPoint.x = q.x, m_snapPoint.y = q.y, m_snapPoint.z = q.z;
      }
      if (m_numPoints > 1 && strokes > 1 && vertexDistance > previewDistance && line >= 0)
        m_preview.GetPoint(line, point, m_snapPoint);
    }
    Redraw();
  }

  // Shift snapping while hovering.
  if (!keys.alt && keys.shift && loaded && m_buttonState == 0 && m_mode == kModeLine) {
    int snapped = 0;
    if (hit) {
      float previewDistance = 1000.0f;
      int line = -1, point = -1;
      if (m_numPoints > 1 && strokes >= 1)
        previewDistance = NearestPreviewSample(v.m_brushHit, 0, line, point);
      if (current && m_numPoints > 1 && line >= 0) {
        m_preview.GetPoint(line, point, m_snapPoint);
        snapped = 1;
      } else if (line < 0) {
        snapped = 0;
        previewDistance = 1000.0f;
      }
      const int nearest = v.NearestVertexToPoint(v.m_brushHit);
      if (nearest != -1) {
        const QvVertex& q = v.m_vertices[nearest];
        if (!snapped || previewDistance > Distance(v.m_brushHit, q)) {
          m_snapPoint.x = q.x, m_snapPoint.y = q.y, m_snapPoint.z = q.z;
          snapped = 1;
        }
      }
    }
    m_snap = snapped;
  }

  // The end of the current stroke a Ctrl press would continue from.
  const int ctrlOnly = !keys.alt && keys.ctrl && !keys.shift && loaded && DrawsStrokes(m_mode);
  if (ctrlOnly && strokes > 0 && current && m_buttonState == 0 && hit) {
    int line = -1, point = -1;
    m_strokes.FindNearestLineEnd(v.m_brushHit.x, v.m_brushHit.y, v.m_brushHit.z, line, point, 0, 0,
                                 nullptr);
    if (line >= 0 && point >= 0) {
      m_extendTarget = 1;
      m_targetEnd = point == 0 ? 1 : 2;
      m_strokes.GetPoint(line, point, m_targetPoint);
    }
  }
  // The end of another stroke a Ctrl release would merge.
  if (ctrlOnly && strokes > 1 && current && left && hit) {
    int line = -1, point = -1;
    m_strokes.FindNearestLineEnd(v.m_brushHit.x, v.m_brushHit.y, v.m_brushHit.z, line, point, -1, 0,
                                 nullptr);
    if (line >= 0 && point >= 0) {
      m_mergeTarget = 1;
      m_targetEnd = point == 0 ? 1 : 2;
      m_strokes.GetPoint(line, point, m_targetPoint);
    }
  }

  // Drawing and erasing.
  if (keys.alt || keys.shift || !loaded || !(left || m_mode == kModeEraser)) return;
  if (picked < 0 && DrawsStrokes(m_mode) && !m_altDuringStroke && current) m_strokeGap = 1;
  if (hit && DrawsStrokes(m_mode) && !m_altDuringStroke) {
    v.SnapBrushToMirror();
    const bool line = current && current->lineValues[kValueKind] == kLine;
    if (current && (BehindTheLine(v, *current, v.m_brushHit, x, y) ||
                    (line && m_strokeGap && InTheOpening(v, *current, v.m_brushHit, x, y)))) {
      m_strokeGap = 1;
    } else if (current) {
      const int kind = static_cast<int>(current->lineValues[kValueKind]);
      if (m_strokeGap && kind == kLine) BridgeTheOpening(v, m_strokes, v.m_brushHit, x, y);
      m_strokeGap = 0;
      AppendHit(m_strokes, v.m_brushHit, kind);
      RefreshPreview();
    }
  }
  if (hit && m_mode == kModeEraser && !m_sizeDragActive) {
    m_eraserRadius = static_cast<float>(GetInt("erasersize")) / 3000.0f;
    v.SnapBrushToMirror();
    if (left) EraseAt(v.m_brushHit.x, v.m_brushHit.y, v.m_brushHit.z);
    m_eraserCentre[0] = v.m_brushHit.x;
    m_eraserCentre[1] = v.m_brushHit.y;
    m_eraserCentre[2] = v.m_brushHit.z;
  }
  Redraw();
}

void Draw::SnapOnRelease(int x, int y) {
  QvView& v = *m_view;
  if (Pick(x, y) > 0) {
    const QvVertex hit = v.m_brushHit;
    float previewDistance = 1000.0f;
    int line = -1, point = -1;
    if (m_numPoints > 1 && m_strokes.GetCount() > 1)
      previewDistance = NearestPreviewSample(hit, 1, line, point);
    float vertexDistance = 1000.0f;
    int taken = 0;
    const int nearest = v.NearestVertexToPoint(hit);
    if (nearest != -1) {
      const QvVertex& q = v.m_vertices[nearest];
      vertexDistance = Distance(hit, q);
      m_snapPoint.x = q.x, m_snapPoint.y = q.y, m_snapPoint.z = q.z;
      taken = 1;
    }
    if (line >= 0 && previewDistance < vertexDistance) {
      m_preview.GetPoint(line, point, m_snapPoint);
      taken = 1;
    }
    if (taken && m_strokes.GetCurrentLine()) {
      QvVertex at = hit;
      at.x = m_snapPoint.x, at.y = m_snapPoint.y, at.z = m_snapPoint.z;
      AppendHit(m_strokes, at, kLine);
    }
  }
  RefreshPreview();
  Redraw();
}

void Draw::MergeOnRelease(int x, int y) {
  QvView& v = *m_view;
  if (Pick(x, y) <= 0) return;
  int line = -1, point = -1;
  m_strokes.FindNearestLineEnd(v.m_brushHit.x, v.m_brushHit.y, v.m_brushHit.z, line, point, -1, 0,
                               nullptr);
  QvSketchLine* current = m_strokes.GetCurrentLine();
  QvSketchLine* other = m_strokes.GetLine(line);
  // Without a stroke to merge into, the other stroke is left as it is.
  if (!other || point < 0 || !current || other == current) return;
  LogF("Merge line %d with line %d\n", m_strokes.FindSelected(), line);
  std::vector<QvSketchPoint> points = other->points;
  if (point != 0) std::reverse(points.begin(), points.end());
  for (QvSketchPoint p : points) {
    p.r = kKindColour[0][0], p.g = kKindColour[0][1], p.b = kKindColour[0][2];
    current->AddPoint(p);
  }
  m_strokes.RemoveLine(line);
  RefreshPreview();
  ColourByKind(CurrentStroke());
}

void Draw::SectionRelease(int x, int y) {
  m_sectionDrag = 2;
  m_sectionEnd[0] = x;
  m_sectionEnd[1] = m_view->m_viewportHeight - y;
  if (m_sectionEnd[0] == m_sectionStart[0] && m_sectionEnd[1] == m_sectionStart[1]) {
    Log("Overlapping points...\n");
    m_sectionStarted = 0;
  } else {
    Log("Valid start line...\n");
    FinishSectionLine();
  }
  m_sectionDrag = 0;
}

void Draw::FinishSectionLine() {
  // The section has ended: Shift snapping while drawing runs again.
  m_sectionStarted = 0;
  TraceSectionLine();
}

void Draw::OnLMouseUp(int x, int y) {
  QvTool::OnLMouseUp(x, y);
  m_snap = 0;
  if (m_view) {
    const QvHeldKeys keys = KeysNow();
    const int loaded = m_view->m_referenceLoaded;
    const int left = m_buttonState == 1;
    if (!keys.alt && keys.shift && loaded && left && m_mode == kModeLine) SnapOnRelease(x, y);
    if (m_strokes.GetCount() > 1 && !keys.alt && keys.ctrl && loaded && left &&
        DrawsStrokes(m_mode))
      MergeOnRelease(x, y);
    if (!keys.alt && !keys.shift && loaded && left && m_sectionStarted && m_sectionDrag == 1)
      SectionRelease(x, y);
    // A section the release did not take (a modifier held) ends with the
    // button all the same.
    if (m_sectionDrag == 1) {
      m_sectionDrag = 0;
      m_sectionStarted = 0;
    }
    Redraw();
  }
  m_strokes.CleanupLines();
  m_buttonState = 0;
}

void Draw::OnRMouseDown(int x, int y) {
  QvTool::OnRMouseDown(x, y);
  m_buttonState = 2;
  if (KeysNow().alt || !m_view || !m_view->m_referenceLoaded) return;
  if (Pick(x, y) > 0) {
    const QvVertex& hit = m_view->m_brushHit;
    m_strokes.SelectNearestLine(hit.x, hit.y, hit.z);
    LogF("Select line %d\n", m_strokes.FindSelected());
  }
  Redraw();
}

void Draw::OnRMouseUp(int x, int y) {
  QvTool::OnRMouseUp(x, y);
  m_buttonState = 0;
}

void Draw::OnMMouseDown(int x, int y) {
  QvTool::OnMMouseDown(x, y);
  m_buttonState = 3;
}

void Draw::OnMMouseUp(int x, int y) {
  QvTool::OnMMouseUp(x, y);
  m_buttonState = 0;
}

void Draw::EraseAt(float x, float y, float z) {
  if (m_strokes.GetCount() == 0) return;
  if (m_eraseOnlyActive && !m_strokes.GetCurrentLine()) {
    RefreshPreview();
    return;
  }
  int line = -1, point = -1;
  const float d =
      m_strokes.FindNearestLineEnd(x, y, z, line, point, m_eraseOnlyActive ? 0 : 1, 0, nullptr);
  if (d <= m_eraserRadius && line >= 0 && point >= 0) {
    m_strokes.RemovePoint(point, line);
    m_strokes.CleanupLines();
  }
  RefreshPreview();
}
