// Draw's stages for line and loft strokes: loft patches between the line
// strokes a loft stroke crosses, chains of vertices at the crossings of the
// other line strokes, and evenly sampled chains along uncrossed strokes.
#include <cmath>
#include <vector>

#include "scene/QvEditStep.h"
#include "tools/Draw.h"
#include "tools/QvSeenSurface.h"
#include "view/QvView.h"

namespace {

int Percent(int i, int count) {
  return count > 0 ? static_cast<int>(static_cast<float>(i) * 100.0f / static_cast<float>(count))
                   : 0;
}

float Fraction(int k, int count) { return static_cast<float>(k) / static_cast<float>(count - 1); }

void DeselectAll(QvSketch& sketch) {
  for (int i = 0; i < sketch.GetCount(); ++i) sketch.GetLine(i)->selected = 0;
}

// Whether the seen point lies straight out from the sample along the
// surface's normal there (within 30 degrees), and within `spacing` of it:
// the sample sagged below the surface rather than ran over a hole.
bool StraightOut(const QvVertex& sample, const QvVertex& seen, float spacing) {
  const float dx = seen.x - sample.x, dy = seen.y - sample.y, dz = seen.z - sample.z;
  const float d2 = dx * dx + dy * dy + dz * dz;
  const float n2 = seen.nx * seen.nx + seen.ny * seen.ny + seen.nz * seen.nz;
  if (!(d2 <= spacing * spacing) || !(n2 > 0.0f)) return false;
  const float along = dx * seen.nx + dy * seen.ny + dz * seen.nz;
  return along * along >= 0.75f * d2 * n2;
}

}  // namespace

int Draw::AddVertex(float x, float y, float z, float nx, float ny, float nz) {
  QvView& v = *m_view;
  QvVertex& at = v.m_brushHit;
  at.x = x, at.y = y, at.z = z;
  at.nx = nx, at.ny = ny, at.nz = nz;
  v.AddVertexAtPick(1);
  return v.m_numVertices - 1;
}

void Draw::AddEdge(int a, int b) { m_view->AddEdge(a, b, 1); }

void Draw::DetectAndLoft(int commit) {
  QvEditStep step(*m_view);
  Progress(0, "Detecting Lofts...");
  Log("Detecting Lofts\n");
  // Fewer than two points give no spacing to sample rows at.
  if (m_strokes.GetCount() == 0 || m_numPoints < 2) {
    Progress(100, "Detecting Lofts...");
    return;
  }
  m_loftPoints.Clear();
  // Cleared once for all loft strokes: a line stroke crossed by any of them
  // is a loft row and takes no part in the later stages.
  for (int i = 0; i < m_strokes.GetCount(); ++i) SetLineValue(i, kValueCrossed, 0);
  const float limit = m_treshold * m_treshold;
  const int count = m_strokes.GetCount();
  for (int i = 0; i < count; ++i) {
    Progress(Percent(i, count), "Detecting Lofts...");
    if (KindOf(i) == kLine) LineGradient(m_strokes.GetLine(i));
    if (KindOf(i) != kLoft) continue;
    m_loftPoints.AddLine(5.0f, 0, nullptr);
    QvSketchLine* out = m_loftPoints.GetCurrentLine();
    for (int j = 0; j < count; ++j) {
      if (KindOf(j) != kLine) continue;
      if (m_strokes.GetLine(i)->IntersectLine(m_strokes.GetLine(j), limit, out, 2, j)) {
        SetLineValue(j, kValueCrossed, 1);
        CrossedGradient(m_strokes.GetLine(j));
      }
    }
  }
  Progress(100, "Detecting Lofts...");
  Log("Lofting\n");
  Progress(0, "Lofting...");
  const int patches = m_loftPoints.GetCount();
  const int verticesBefore = m_view->m_numVertices;
  for (int p = 0; p < patches; ++p) {
    Progress(Percent(p, patches), "Lofting...");
    Log("Start Loft Patch\n");
    QvSketchLine* line = m_loftPoints.GetLine(p);
    line->SortAlongLine();
    int previous = -1;
    const int n = line->GetCount();
    for (int k = 0; k < n; ++k) {
      const int s = line->points[k].GetInt(2);
      QvSketchLine* row = m_strokes.GetLine(s);
      if (!row) continue;
      if (m_autoInvert && previous != -1) {
        // Every row after the first starts on the side the row before it
        // started on.
        const QvSketchPoint& start = m_strokes.GetLine(previous)->points.front();
        int end = -1;
        row->NearestEnd(start.x, start.y, start.z, end);
        if (end != 0) {
          row->Reverse();
          CrossedGradient(row);
        }
      }
      if (commit && s != previous) LoftBetween(previous, s);
      // A stroke crossed by several consecutive segments counts once.
      while (k + 1 < n && line->points[k + 1].GetInt(2) == s) ++k;
      previous = s;
    }
    Log("End Loft Patch\n");
  }
  // One display rebuild for all the rows, not one per row.
  if (m_view->m_numVertices != verticesBefore) step.Changed(kQvEditRecords);
  Log("Done Lofting\n");
  Progress(100, "Lofting...");
  DeselectAll(m_loftPoints);
}

void Draw::LoftBetween(int previous, int stroke) {
  QvView& v = *m_view;
  const int base = v.m_numVertices;
  std::vector<QvVertex> samples;
  for (int k = 0; k < m_numPoints; ++k) {
    QvSketchPoint sample;
    m_strokes.SampleLine(stroke, Fraction(k, m_numPoints), sample, 0);
    QvVertex point(sample.x, sample.y, sample.z);
    point.nx = sample.nx, point.ny = sample.ny, point.nz = sample.nz;
    samples.push_back(point);
  }
  // The row's points lie on the surface seen where it was drawn, a chord's
  // sag off it between them: a sample goes to the nearest seen point
  // within a quarter of the row's spacing, and up to a whole spacing where
  // that point lies straight out from it along the surface's normal (a
  // thin or flattened part sags deeper). Farther off, or off to the side,
  // the row crosses a hole of the scan, and the sample stays where the
  // wall would be rather than bunch up on the hole's rim.
  float spacing = 0.0f;
  for (size_t k = 1; k < samples.size(); ++k)
    spacing += std::sqrt(QvVertex::Distance2(samples[k], samples[k - 1]));
  if (samples.size() > 1) spacing /= static_cast<float>(samples.size() - 1);
  const float reach2 = 0.0625f * spacing * spacing;
  for (int k = 0; k < m_numPoints; ++k) {
    const QvVertex& point = samples[static_cast<size_t>(k)];
    // Where no surface is in reach the sample stays where it is.
    QvVertex onSurface = point;
    if (QvConformSeen(v, point, &onSurface) >= 0 &&
        QvVertex::Distance2(onSurface, point) > reach2 && !StraightOut(point, onSurface, spacing))
      onSurface = point;
    AddVertex(onSurface.x, onSurface.y, onSurface.z, onSurface.nx, onSurface.ny, onSurface.nz);
    if (k > 0) AddEdge(base + k, base + k - 1);
  }
  if (previous != -1)
    for (int k = 0; k < m_numPoints; ++k) AddEdge(base - m_numPoints + k, base + k);
}

void Draw::Intersect(int commit) {
  Progress(0, "Intersecting...");
  Log("Intersecting\n");
  const float limit = m_treshold * m_treshold;
  const int count = m_strokes.GetCount();
  for (int i = 0; i < count; ++i) {
    Progress(Percent(i, count), "Intersecting...");
    SetLineValue(i, kValueHasCrossings, 0);
    if (KindOf(i) != kLine || LineValue(i, kValueCrossed) != 0) continue;
    QvSketchLine* stroke = m_strokes.GetLine(i);
    m_intersectionPoints.AddLine(5.0f, 0, nullptr);
    QvSketchLine* out = m_intersectionPoints.GetCurrentLine();
    out->lineValues[kValueStroke] = static_cast<float>(i);
    LineGradient(stroke);
    for (int j = 0; j < count; ++j) {
      if (j == i || KindOf(j) != kLine || LineValue(j, kValueCrossed) != 0) continue;
      if (stroke->IntersectLine(m_strokes.GetLine(j), limit, out, 2, j)) {
        CrossedGradient(stroke);
        SetLineValue(i, kValueHasCrossings, 1);
      }
    }
    // A closed stroke (a cross-section) has no ends: its start is only where
    // the loop was begun.
    if (m_forceEnds && LineValue(i, kValueHasCrossings) && stroke->GetCount() > 0 &&
        !stroke->IsClosed()) {
      // Sorted along the stroke, the ends come first and last.
      QvSketchPoint first = stroke->points.front();
      first.SetInt(8, -1);
      out->AddPoint(first);
      QvSketchPoint last = stroke->points.back();
      last.SetInt(8, stroke->GetCount() + 1000);
      out->AddPoint(last);
    }
  }
  Progress(100, "Intersecting...");
  DeselectAll(m_intersectionPoints);
  Log("Done Intersecting\n");
  if (commit) IntersectionLines();
}

void Draw::IntersectionLines() {
  if (m_intersectionPoints.GetCount() == 0) return;
  QvEditStep step(*m_view);
  Log("Intersection Lines\n");
  Progress(0, "Intersection Lines...");
  const int count = m_intersectionPoints.GetCount();
  for (int l = 0; l < count; ++l) {
    Progress(Percent(l, count), "Intersection Lines...");
    QvSketchLine* line = m_intersectionPoints.GetLine(l);
    // The crossings of a closed stroke follow its loop, wherever the loop
    // was begun: they open where the loop runs longest without one, or
    // close into a ring where they go all the way round.
    const QvSketchLine* stroke =
        m_strokes.GetLine(static_cast<int>(line->lineValues[kValueStroke]));
    int ring = 0;
    if (stroke && stroke->IsClosed())
      ring = line->SortRoundLoop(*stroke);
    else
      line->SortAlongLine();
    const int base = m_view->m_numVertices;
    const int n = line->GetCount();
    for (int k = 0; k < n; ++k) {
      const QvSketchPoint& p = line->points[k];
      AddVertex(p.x, p.y, p.z, p.nx, p.ny, p.nz);
      if (k > 0) AddEdge(base + k, base + k - 1);
    }
    if (ring) AddEdge(base, base + n - 1);
  }
  Progress(100, "Intersection Lines...");
  Log("Done Intersection Lines\n");
  step.Changed(kQvEditRecords);
}

void Draw::DirectLines(int commit) {
  if (m_numPoints < 2 || m_strokes.GetCount() == 0) return;
  QvEditStep step(*m_view);
  Log("Direct Lines\n");
  Progress(0, "Direct Lines...");
  const int count = m_strokes.GetCount();
  for (int i = 0; i < count; ++i) {
    if (KindOf(i) != kLine || LineValue(i, kValueCrossed) || LineValue(i, kValueHasCrossings))
      continue;
    Progress(Percent(i, count), "Direct Lines...");
    const int base = m_view->m_numVertices;
    for (int k = 0; k < m_numPoints; ++k) {
      QvSketchPoint sample;
      m_strokes.SampleLine(i, Fraction(k, m_numPoints), sample, 0);
      if (!commit) continue;
      AddVertex(sample.x, sample.y, sample.z, sample.nx, sample.ny, sample.nz);
      if (k > 0) AddEdge(base + k, base + k - 1);
    }
  }
  Progress(100, "Direct Lines...");
  Log("Done Direct Lines\n");
  step.Changed(kQvEditRecords);
}
