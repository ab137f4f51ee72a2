#include "tools/QvSketch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "geometry/QvGeom.h"

namespace {

float Dist2(const QvSketchPoint& a, float x, float y, float z) {
  float dx = a.x - x, dy = a.y - y, dz = a.z - z;
  return dx * dx + dy * dy + dz * dz;
}

float Dist2(const QvSketchPoint& a, const QvSketchPoint& b) { return Dist2(a, b.x, b.y, b.z); }

QvVertex AsVertex(const QvSketchPoint& p) {
  QvVertex v;
  v.x = p.x, v.y = p.y, v.z = p.z;
  return v;
}

// The key index of the running sort (GUI thread only).
int g_sortKey = 0;

}  // namespace

int QvSketchPoint::GetInt(int k) const {
  int v;
  std::memcpy(&v, &values[k], sizeof v);
  return v;
}

void QvSketchPoint::SetInt(int k, int v) { std::memcpy(&values[k], &v, sizeof v); }

QvSketchLine::QvSketchLine(QvAPI* api, int prim, const float* values)
    : owner(api), primitive(prim) {
  if (values) std::copy(values, values + 10, lineValues);
}

void QvSketchLine::AddPoint(const QvSketchPoint& p) { points.push_back(p); }

void QvSketchLine::InsertPoint(int index, const QvSketchPoint& p) {
  points.insert(points.begin() + index, p);
}

void QvSketchLine::RemovePoint(int index) { points.erase(points.begin() + index); }

void QvSketchLine::Truncate(int n) {
  while (GetCount() > n && GetCount() > 0) points.pop_back();
}

void QvSketchLine::RemoveFirstPoints(int n) {
  for (int i = 0; i < n && !points.empty(); ++i) points.erase(points.begin());
}

int QvSketchLine::GetPoint(int index, QvSketchPoint& out) const {
  if (index < 0 || index >= GetCount()) return 0;
  out = points[index];
  return 1;
}

void QvSketchLine::SetPoint(int index, const QvSketchPoint& p) {
  if (index >= 0 && index < GetCount()) points[index] = p;
}

void QvSketchLine::Reverse() { std::reverse(points.begin(), points.end()); }

void QvSketchLine::SortByParam(int k) {
  g_sortKey = k;
  std::sort(points.begin(), points.end(), [](const QvSketchPoint& a, const QvSketchPoint& b) {
    return a.GetInt(g_sortKey) < b.GetInt(g_sortKey);
  });
}

void QvSketchLine::SetPointColour(float r, float g, float b) {
  for (QvSketchPoint& p : points) p.r = r, p.g = g, p.b = b;
}

void QvSketchLine::SetColourGradient(float r0, float g0, float b0, float r1, float g1, float b1) {
  const int n = GetCount();
  for (int j = 0; j < n; ++j) {
    const float t = static_cast<float>(j) / static_cast<float>(n);
    points[j].r = r0 * t + r1 * (1.0f - t);
    points[j].g = g0 * t + g1 * (1.0f - t);
    points[j].b = b0 * t + b1 * (1.0f - t);
  }
}

void QvSketchLine::SetLineColour(float r, float g, float b) {
  lineColour[0] = r, lineColour[1] = g, lineColour[2] = b;
}

float QvSketchLine::GetLength() const {
  float len = 0.0f;
  for (int i = 1; i < GetCount(); ++i) len += std::sqrt(Dist2(points[i], points[i - 1]));
  return len;
}

float QvSketchLine::GetSquaredLengthSum() const {
  float sum = 0.0f;
  for (int i = 1; i < GetCount(); ++i) sum += Dist2(points[i], points[i - 1]);
  return sum;
}

int QvSketchLine::SamplePoint(float t, QvSketchPoint& out, int slot) const {
  if (!(t >= 0.0f && t <= 1.0f) || points.empty()) return 0;
  const QvSketchPoint* end = nullptr;
  if (t == 0.0f) end = &points.front();
  if (t == 1.0f) end = &points.back();
  if (end) {
    out.x = end->x, out.y = end->y, out.z = end->z;
    out.nx = end->nx, out.ny = end->ny, out.nz = end->nz;
    return 1;
  }
  if (GetCount() < 2) return 0;
  const float target = t * GetLength();
  float acc = 0.0f;
  int i = 1;
  float seg = 0.0f;
  for (; i < GetCount(); ++i) {
    seg = std::sqrt(Dist2(points[i], points[i - 1]));
    if (target <= acc + seg) break;
    acc += seg;
  }
  if (i >= GetCount()) {  // rounding left the target past the end: the last segment
    i = GetCount() - 1;
    seg = std::sqrt(Dist2(points[i], points[i - 1]));
    acc -= seg;
  }
  const float f = seg > 0.0f ? (target - acc) / seg : 0.0f;
  const QvSketchPoint& a = points[i - 1];
  const QvSketchPoint& b = points[i];
  out.x = a.x + f * (b.x - a.x), out.y = a.y + f * (b.y - a.y), out.z = a.z + f * (b.z - a.z);
  out.nx = a.nx + f * (b.nx - a.nx), out.ny = a.ny + f * (b.ny - a.ny);
  out.nz = a.nz + f * (b.nz - a.nz);
  out.SetInt(slot, i - 1);
  return 1;
}

float QvSketchLine::NearestPoint(float x, float y, float z, int& index) const {
  float best = 1000.0f;
  index = -1;
  for (int i = 0; i < GetCount(); ++i) {
    const float d = Dist2(points[i], x, y, z);
    if (d < best) best = d, index = i;
  }
  return best;
}

float QvSketchLine::NearestEnd(float x, float y, float z, int& index) const {
  if (points.empty()) {
    index = -1;
    return 1000.0f;
  }
  const float d0 = Dist2(points[0], x, y, z);
  const float best = d0 < 1000.0f ? d0 : 1000.0f;
  if (GetCount() > 1) {
    const float dn = Dist2(points.back(), x, y, z);
    if (dn < best) {
      index = GetCount() - 1;
      return dn;
    }
  }
  index = d0 < 1000.0f ? 0 : -1;
  return best;
}

float QvSketchLine::NearestInteriorPoint(float x, float y, float z, int& index) const {
  float best = 1000.0f;
  index = -1;
  for (int i = 1; i + 1 < GetCount(); ++i) {
    const float d = Dist2(points[i], x, y, z);
    if (d < best) best = d, index = i;
  }
  return best;
}

int QvSketchLine::IntersectLine(const QvSketchLine* other, float limit, QvSketchLine* out, int slot,
                                int value) const {
  int result = 0;
  for (int a = 0; a + 1 < GetCount(); ++a) {
    for (int b = 0; b + 1 < other->GetCount(); ++b) {
      float closest[3];
      const float d = QvGeom::SegmentSegmentDistance2(AsVertex(points[a]), AsVertex(points[a + 1]),
                                                      AsVertex(other->points[b]),
                                                      AsVertex(other->points[b + 1]), closest);
      if (!(d < limit)) continue;
      QvSketchPoint p = other->points[b + 1];
      p.x = closest[0], p.y = closest[1], p.z = closest[2];
      p.nx = points[a + 1].nx, p.ny = points[a + 1].ny, p.nz = points[a + 1].nz;
      p.r = 1.0f, p.g = 0.0f, p.b = 0.0f;
      p.SetInt(slot, value);
      p.SetInt(8, a);
      p.SetInt(9, b);
      out->AddPoint(p);
      result = 1;
    }
  }
  return result;
}

QvVertex QvSketchLine::GetDirection(int start, int step) const {
  QvVertex dir;
  dir.x = 1.0f;
  const int n = GetCount();
  if (step > n || n == 0) return dir;
  const int s = std::max(0, start < n - step ? start : n - step);
  // The first point from s + step on that lies 0.01 away, but never past the
  // last point (which stands in when none does).
  int partner = std::min(s + step, n - 1);
  while (partner < n - 1 && Dist2(points[partner], points[s]) < 0.0001f) ++partner;
  if (Dist2(points[partner], points[s]) <= 0.0f) return dir;
  dir.x = points[partner].x - points[s].x;
  dir.y = points[partner].y - points[s].y;
  dir.z = points[partner].z - points[s].z;
  QvGeom::Normalize(dir);
  return dir;
}

void QvSketchLine::RemoveClosePoints(float minDistance) {
  bool removed = true;
  while (removed) {
    removed = false;
    for (int i = 0; i + 1 < GetCount(); ++i) {
      if (std::sqrt(Dist2(points[i], points[i + 1])) < minDistance) {
        RemovePoint(i + 1);
        removed = true;
        break;
      }
    }
  }
}

QvSketch::~QvSketch() { Clear(); }

void QvSketch::ClearSelection() {
  for (QvSketchLine* l : m_lines) l->selected = 0;
}

void QvSketch::Erase(int index) {
  delete m_lines[index];
  m_lines.erase(m_lines.begin() + index);
}

int QvSketch::IndexOf(const QvSketchLine* l) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_lines[i] == l) return i;
  return -1;
}

int QvSketch::AddLine(float width, int primitive, const float* values) {
  ClearSelection();
  auto* line = new QvSketchLine(m_owner, primitive, values);
  line->width = width;
  m_lines.push_back(line);
  m_current = line;
  return GetCount();
}

void QvSketch::AddPoint(float x, float y, float z, float nx, float ny, float nz, float r, float g,
                        float b, int hasValues, const float* values) {
  QvSketchPoint p{x, y, z, nx, ny, nz, r, g, b, {}};
  if (hasValues && values) std::copy(values, values + 10, p.values);
  AddPointFull(p);
}

void QvSketch::AddPointFull(const QvSketchPoint& p) {
  if (m_current) m_current->AddPoint(p);
}

void QvSketch::InsertPoint(int index, float x, float y, float z, float nx, float ny, float nz,
                           float r, float g, float b, int hasValues, const float* values) {
  QvSketchPoint p{x, y, z, nx, ny, nz, r, g, b, {}};
  if (hasValues && values) std::copy(values, values + 10, p.values);
  if (m_current) m_current->InsertPoint(index, p);
}

void QvSketch::RemovePoint(int point, int line) {
  QvSketchLine* l = line == -1 ? m_current : GetLine(line);
  if (l && point >= 0 && point < l->GetCount()) l->RemovePoint(point);
}

void QvSketch::Clear() {
  for (QvSketchLine* l : m_lines) delete l;
  m_lines.clear();
  m_current = nullptr;
}

void QvSketch::RemoveLine(int index) {
  if (index < 0 || index >= GetCount()) return;
  if (GetCount() == 1) {
    Clear();
    return;
  }
  const bool wasSelected = m_lines[index]->selected != 0;
  Erase(index);
  if (wasSelected) {
    m_current = m_lines.back();
    m_current->selected = 1;
    return;
  }
  const int sel = FindSelected();
  if (sel < GetCount()) {
    m_current = m_lines[sel];
  } else {  // no selection to follow: none selected, the last line current
    m_current = m_lines.back();
  }
}

void QvSketch::RemoveSelectedLine() {
  const int sel = FindSelected();
  if (sel >= GetCount()) return;  // nothing selected: nothing removed
  if (GetCount() == 1) {
    Clear();
    return;
  }
  Erase(sel);
  m_current = m_lines.back();
  m_current->selected = 1;
}

void QvSketch::RemoveLastLine() {
  ClearSelection();
  if (m_lines.empty()) return;
  if (GetCount() == 1) {
    Clear();
    return;
  }
  Erase(GetCount() - 1);
  m_current = m_lines.back();
  m_current->selected = 1;
}

void QvSketch::CleanupLines() {
  for (int i = 0; i < GetCount();) {
    if (m_lines[i]->GetCount() >= 2) {
      ++i;
      continue;
    }
    if (m_log) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "Cleanup line %d from %d lines\n", i, GetCount());
      m_log(buf);
    }
    if (m_lines[i]->selected) {
      m_current = nullptr;
      QvSketchLine* next = nullptr;
      if (i > 0) {
        next = m_lines[i - 1];
      } else if (GetCount() > 1) {
        next = m_lines[1];
      }
      if (next) next->selected = 1, m_current = next;
    } else if (m_current == m_lines[i]) {
      m_current = nullptr;
    }
    Erase(i);
  }
}

QvSketchLine* QvSketch::GetLine(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_lines[index];
}

int QvSketch::FindSelected() const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_lines[i]->selected) return i;
  return GetCount();
}

void QvSketch::SelectLine(int index) {
  ClearSelection();
  if (index < 0 || index >= GetCount()) return;
  m_lines[index]->selected = 1;
  m_current = m_lines[index];
}

void QvSketch::SetCurrentLineWidth(float width) {
  if (m_current) m_current->width = width;
}

int QvSketch::GetScaledPointCount(int line, float factor) const {
  return static_cast<int>(static_cast<float>(m_lines[line]->GetCount()) * factor);
}

void QvSketch::DuplicateCurrentLine() {
  if (!m_current) return;
  QvSketchLine* src = m_current;
  AddLine(src->width, 3, nullptr);
  m_current->points = src->points;
}

void QvSketch::SplitLine(int point, int line) {
  QvSketchLine* l = line == -1 ? m_current : GetLine(line);
  if (!l || !m_current) return;
  DuplicateCurrentLine();
  m_current->Truncate(point);
  l->RemoveFirstPoints(point);
}

void QvSketch::SelectNearestLine(float x, float y, float z) {
  float best = 10000.0f;
  int found = -1;
  for (int i = 0; i < GetCount(); ++i) {
    int idx;
    const float d = m_lines[i]->NearestPoint(x, y, z, idx);
    if (d < best) best = d, found = i;
  }
  if (found >= 0) SelectLine(found);
}

float QvSketch::FindNearestPoint(float x, float y, float z, int& line, int& point, int allLines,
                                 int excludedCount, const int* excluded) const {
  return FindNearestByMode(&QvSketchLine::NearestPoint, 1000000.0f, x, y, z, line, point,
                           allLines ? 1 : 0, excludedCount, excluded);
}

float QvSketch::FindNearestLineEnd(float x, float y, float z, int& line, int& point, int mode,
                                   int excludedCount, const int* excluded) const {
  return FindNearestByMode(&QvSketchLine::NearestEnd, 100000.0f, x, y, z, line, point, mode,
                           excludedCount, excluded);
}

float QvSketch::FindNearestInteriorPoint(float x, float y, float z, int& line, int& point, int mode,
                                         int excludedCount, const int* excluded) const {
  return FindNearestByMode(&QvSketchLine::NearestInteriorPoint, 10000.0f, x, y, z, line, point,
                           mode, excludedCount, excluded);
}

float QvSketch::FindNearestByMode(LineQuery query, float excludedValue, float x, float y, float z,
                                  int& line, int& point, int mode, int excludedCount,
                                  const int* excluded) const {
  float best = 10000.0f;
  if (mode == 1 || mode == -1) {
    for (int i = 0; i < GetCount(); ++i) {
      if (mode == -1 && m_lines[i]->selected) continue;
      if (IsInList(i, excludedCount, excluded)) break;
      int idx;
      const float d = (m_lines[i]->*query)(x, y, z, idx);
      if (d < best) best = d, line = i, point = idx;
    }
  } else if (mode == 0 && m_current && GetCount() > 0) {
    const int cur = IndexOf(m_current);
    int idx;
    float d = (m_current->*query)(x, y, z, idx);
    if (IsInList(cur, excludedCount, excluded)) d = excludedValue;
    if (d < best) best = d, point = idx, line = cur;
  }
  return std::sqrt(best);
}

int IsInList(int key, int count, const int* values) {
  for (int i = 0; i < count; ++i)
    if (values && values[i] == key) return 1;
  return 0;
}
