// SimpleEdit's marquees: rectangle, circle and lasso applied at the release,
// the brush applied on every motion of a stroke. Every element is reduced to
// one window pixel (a vertex to its projection, a face to its centre's, an
// edge to its two ends') and that pixel is tested against the shape.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "geometry/QvGeom.h"
#include "scene/QvEditStep.h"
#include "scene/QvSceneIndex.h"
#include "tools/SimpleEdit.h"
#include "view/QvCamera.h"
#include "view/QvView.h"

namespace {

enum Shape { kRect = 1, kCircle = 2, kLasso = 3, kBrush = 4 };

// The view ray through a pixel, as QvView::PixelRayDirection gives it, with
// the matrices inverted once for the whole marquee instead of per element.
class PixelRays {
 public:
  explicit PixelRays(const QvView& view) {
    QvCamera camera = view.Camera();
    m_height = camera.m_viewportHeight;
    const QvCameraFrame frame = camera.Frame(QvCamera::kFarPick);
    for (int i = 0; i < 4; ++i) m_viewport[i] = frame.viewport[i];
    double mv[16], pr[16], both[16];
    for (int i = 0; i < 16; ++i) mv[i] = frame.modelview[i], pr[i] = frame.projection[i];
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) {
        double s = 0.0;
        for (int k = 0; k < 4; ++k) s += pr[4 * k + r] * mv[4 * c + k];
        both[4 * c + r] = s;
      }
    m_valid = m_viewport[2] != 0 && m_viewport[3] != 0 && QvCamera::Invert(both, m_inverse);
    m_target = camera.m_target;
    QvVertex up;
    QvGeom::CameraFromMatrix(frame.modelview, m_eye, up);
  }

  QvVertex Direction(int x, int y) const {
    QvVertex far = m_target;  // an empty view looks along the viewing axis
    if (m_valid) {
      const double wx = static_cast<float>(x);
      const double wy = static_cast<double>(m_height) - static_cast<float>(y);
      const double in[4] = {(wx - m_viewport[0]) / m_viewport[2] * 2.0 - 1.0,
                            (wy - m_viewport[1]) / m_viewport[3] * 2.0 - 1.0, 1.0, 1.0};
      double o[4];
      for (int r = 0; r < 4; ++r)
        o[r] = m_inverse[r] * in[0] + m_inverse[4 + r] * in[1] + m_inverse[8 + r] * in[2] +
               m_inverse[12 + r] * in[3];
      if (o[3] != 0.0) {
        far.x = static_cast<float>(o[0] / o[3]);
        far.y = static_cast<float>(o[1] / o[3]);
        far.z = static_cast<float>(o[2] / o[3]);
      }
    }
    QvVertex dir;
    QvGeom::Sub(dir, far, m_eye);
    QvGeom::Normalize(dir);
    return dir;
  }

  // A product of exactly 0 counts as facing the viewer.
  bool Faces(int x, int y, float nx, float ny, float nz) const {
    QvVertex n(nx, ny, nz);
    return QvVertex::Dot(Direction(x, y), n) <= 0.0f;
  }

 private:
  int m_height = 0;
  int m_viewport[4] = {0, 0, 0, 0};
  double m_inverse[16] = {};
  bool m_valid = false;
  QvVertex m_target, m_eye;
};

// The lasso test of PointInLasso for many pixels: per pixel row, the x of
// every side the even-odd rule counts in that row (the same expression),
// sorted, so a pixel is inside when an odd number of them lie right of it.
class LassoRows {
 public:
  LassoRows(const QvSketchLine* line, int height) : m_height(height) {
    if (line && line->points.size() > 5) m_points = &line->points;
  }

  bool Inside(int x, int y) {
    if (!m_points) return false;
    const int row = m_height - y;
    auto it = m_rows.find(row);
    if (it == m_rows.end()) it = m_rows.emplace(row, Crossings(static_cast<float>(row))).first;
    const std::vector<float>& xs = it->second;
    const float px = static_cast<float>(x);
    const size_t right = xs.end() - std::upper_bound(xs.begin(), xs.end(), px);
    return (right & 1) != 0;
  }

 private:
  std::vector<float> Crossings(float py) const {
    const std::vector<QvSketchPoint>& p = *m_points;
    const int n = static_cast<int>(p.size());
    std::vector<float> xs;
    for (int i = 0, j = n - 1; i < n; j = i++) {
      const float xi = p[i].x, yi = p[i].y, xj = p[j].x, yj = p[j].y;
      if ((yi <= py && py < yj) || (yj <= py && py < yi))
        xs.push_back(xi + (xj - xi) * (py - yi) / (yj - yi));
    }
    std::sort(xs.begin(), xs.end());
    return xs;
  }

  const std::vector<QvSketchPoint>* m_points = nullptr;
  int m_height;
  std::unordered_map<int, std::vector<float>> m_rows;
};

// Squared distances just above the tolerance's square: every element within
// the tolerance lies strictly below it.
float ToleranceBound(float tolerance) {
  const float t2 = tolerance * tolerance;
  return std::nextafter(t2 * 1.0001f + 1e-30f, 1e30f);
}

// The mirror partners of a marquee: the answers of FindMirrorElement, with
// the nearest-vertex and nearest-centre searches done through the scene's
// spatial index, so a marquee over many elements does not scan the scene
// per element.
class QvMarqueePartners {
 public:
  QvMarqueePartners(QvView& view, float tolerance)
      : m_view(view), m_tolerance(tolerance), m_bound(ToleranceBound(tolerance)) {}

  int Find(int index, int type) {
    int found = -1;
    if (type == 1 && index >= 0 && index < m_view.m_numVertices) {
      found = MirrorOf(index);
    } else if (type == 2 && index >= 0 && index < m_view.m_numEdges) {
      const QvEdge& e = m_view.m_edges[index];
      const int u = MirrorOf(e.v1);
      const int w = MirrorOf(e.v2);
      if (u >= 0 && w >= 0 && u != w) found = m_view.FindEdge(u, w);
    } else if (type == 3 && index >= 0 && index < m_view.m_numFaces) {
      const QvFace& f = m_view.m_faces[index];
      const QvVertex q = Mirror(QvVertex(f.cx, f.cy, f.cz));
      // Every face takes part, shown or not.
      const int g = m_view.SpatialIndex().NearestFace(q, m_bound, QvIndexMetric::kSquared, true);
      if (g >= 0) {
        const QvFace& face = m_view.m_faces[g];
        if (std::sqrt(QvVertex::Distance2(q, QvVertex(face.cx, face.cy, face.cz))) <= m_tolerance)
          found = g;
      }
    }
    return found == index ? -1 : found;
  }

 private:
  QvVertex Mirror(const QvVertex& v) const {
    if (m_view.GetActiveSymPlane() < 0) return QvVertex(v.x, v.y, v.z);
    const QvVertex m = m_view.MirrorVertex(QvVertex(v.x, v.y, v.z), -1);
    return QvVertex(m.x, m.y, m.z);
  }
  // The vertex found at a vertex's mirror image. Positions and visibility
  // stay put through a marquee (it changes flags only), so each vertex is
  // looked up once: an edge's ends are mostly vertices already caught.
  int MirrorOf(int vertex) {
    if (vertex < 0 || vertex >= static_cast<int>(m_view.m_vertices.size()))
      return VertexAt(Mirror(m_view.m_vertices[vertex]));
    if (m_mirrorOf.empty()) m_mirrorOf.assign(m_view.m_vertices.size(), kUnknown);
    int& known = m_mirrorOf[static_cast<size_t>(vertex)];
    if (known == kUnknown) known = VertexAt(Mirror(m_view.m_vertices[vertex]));
    return known;
  }
  // The nearest shown vertex when it lies within the tolerance, else -1.
  int VertexAt(const QvVertex& q) {
    const int v = m_view.SpatialIndex().NearestVertex(q, m_bound, QvIndexMetric::kSquared);
    if (v < 0) return -1;
    const QvVertex& p = m_view.m_vertices[v];
    return std::sqrt(QvVertex::Distance2(q, p)) <= m_tolerance ? v : -1;
  }

  QvView& m_view;
  float m_tolerance;
  float m_bound;  // squared, just above the tolerance's square
  static constexpr int kUnknown = -2;
  std::vector<int> m_mirrorOf;  // per vertex: MirrorOf, kUnknown before the first look
};

}  // namespace

bool SimpleEdit::PointInLasso(int x, int y) const {
  const QvSketchLine* line = m_lasso.GetCurrentLine();
  if (!line || !m_view) return false;
  const std::vector<QvSketchPoint>& p = line->points;
  const int n = static_cast<int>(p.size());
  if (n <= 5) return false;
  const float px = static_cast<float>(x);
  const float py = static_cast<float>(m_view->m_viewportHeight - y);
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const float xi = p[i].x, yi = p[i].y, xj = p[j].x, yj = p[j].y;
    // Half-open in y: a side owns its lower end, so horizontal sides never count.
    if (((yi <= py && py < yj) || (yj <= py && py < yi)) &&
        px < xi + (xj - xi) * (py - yi) / (yj - yi))
      inside = !inside;
  }
  return inside;
}

void SimpleEdit::SelectRect(int shift) { ApplyMarquee(kRect, shift); }
void SimpleEdit::SelectCircle(int shift) { ApplyMarquee(kCircle, shift); }
void SimpleEdit::SelectLasso(int shift) { ApplyMarquee(kLasso, shift); }
void SimpleEdit::SelectBrush(int shift) { ApplyMarquee(kBrush, shift); }

void SimpleEdit::ApplyMarquee(int shape, int shift) {
  if (!m_view) return;
  QvView& view = *m_view;
  QvEditStep step(view);
  const bool ctrl = Keys().ctrl;
  const bool brush = shape == kBrush;
  const bool replace = !brush && !shift && !ctrl;
  const int height = view.m_viewportHeight;

  // The shape, in window pixels (rectangle, lasso) or upward ones (circles).
  float cx = 0.0f, cy = 0.0f, radius = 0.0f;
  if (shape == kRect) {
    if (m_marqueeStartX > m_marqueeX) std::swap(m_marqueeStartX, m_marqueeX);
    if (m_marqueeStartY > m_marqueeY) std::swap(m_marqueeStartY, m_marqueeY);
  } else if (shape == kCircle) {
    cx = static_cast<float>(m_marqueeStartX);
    cy = static_cast<float>(height - m_marqueeStartY);
    const float dx = static_cast<float>(m_marqueeX) - cx;
    const float dy = static_cast<float>(height - m_marqueeY) - cy;
    radius = std::sqrt(dx * dx + dy * dy);
  } else if (brush) {
    cx = static_cast<float>(m_marqueeStartX);
    cy = static_cast<float>(m_marqueeStartY);
    radius = static_cast<float>(m_brushRadius);
  }
  LassoRows lassoRows(shape == kLasso ? m_lasso.GetCurrentLine() : nullptr, height);
  // edgeEnd: an edge's end must lie strictly within a circle.
  auto inside = [&](int sx, int sy, bool edgeEnd) {
    switch (shape) {
      case kRect:
        return m_marqueeStartX < sx && sx < m_marqueeX && m_marqueeStartY < sy && sy < m_marqueeY;
      case kLasso:
        return lassoRows.Inside(sx, sy);
      default: {
        const float dx = static_cast<float>(sx) - cx;
        const float dy = static_cast<float>(height - sy) - cy;
        const float d = std::sqrt(dx * dx + dy * dy);
        return edgeEnd ? d < radius : d <= radius;
      }
    }
  };

  const PixelRays rays(view);
  // A vertex faces the viewer or not alike for itself and as the end of its
  // edges (same pixel, same normal): one ray per vertex at most.
  std::vector<signed char> vertexFacing(m_backfaces ? 0 : static_cast<size_t>(view.m_numVertices),
                                        -1);
  auto vertexFaces = [&](int i, int sx, int sy) {
    if (m_backfaces) return true;
    signed char& known = vertexFacing[i];
    if (known < 0) {
      const QvVertex& v = view.m_vertices[i];
      known = rays.Faces(sx, sy, v.nx, v.ny, v.nz) ? 1 : 0;
    }
    return known == 1;
  };
  const bool symmetric = view.m_symmetryOn && m_symSelect;
  QvMarqueePartners partners(view, SymmetricTolerance());

  // The modifier table: the inside element's new flag and the mark its
  // partner gets. In the brush an element changes once per stroke (its mark
  // then -1); a partner already changed keeps that, and is selected at once
  // when the table selects it.
  bool found = false;
  auto flagOf = [&view](int type, int i) -> int {
    if (type == 1) return view.m_vertices[i].selected;
    if (type == 2) return view.m_edges[i].selected;
    return view.m_faces[i].selected;
  };
  auto setFlag = [&view](int type, int i, int value) {
    if (type == 1)
      view.SetVertexSelected(i, value);
    else if (type == 2)
      view.SetEdgeSelected(i, value);
    else
      view.SetFaceSelected(i, value);
  };
  auto apply = [&](int type, int index, int& mark) {
    found = true;
    const int partner = symmetric ? partners.Find(index, type) : -1;
    int selected = flagOf(type, index);
    if (!brush || mark != -1) {
      if (shift && !ctrl) {
        selected = 1 - selected;
      } else {
        selected = ctrl && !shift ? 0 : 1;
      }
      setFlag(type, index, selected);
      if (brush) mark = -1;
    }
    if (partner < 0) return;
    const int given = ctrl && !shift ? 0 : selected;
    int* partnerMark = nullptr;
    if (type == 1)
      partnerMark = &view.m_vertices[partner].mark;
    else if (type == 2)
      partnerMark = &view.m_edges[partner].mark;
    else
      partnerMark = &view.m_faces[partner].visited;
    if (brush && *partnerMark == -1) {
      if (given == 1) setFlag(type, partner, 1);
      return;
    }
    *partnerMark = given;
  };
  // After a pass: the marked valid elements become selected.
  auto marked = [&](int mark) { return brush ? mark == 1 : mark != 0; };

  view.ProjectVertices(1);
  auto pixel = [](float sx, float sy, int& x, int& y) {
    x = static_cast<int>(sx);
    y = static_cast<int>(sy);
  };
  // A vertex or a face centre: the back-face rule, the replace clearing, the
  // shape test and the table, in that order.
  auto visitPoint = [&](int type, int i, float screenX, float screenY, auto facing, int& mark) {
    int sx, sy;
    pixel(screenX, screenY, sx, sy);
    if (replace) {
      if (!facing(sx, sy)) return;
      setFlag(type, i, 0);
      if (!inside(sx, sy, false)) return;
    } else if (!inside(sx, sy, false) || !facing(sx, sy)) {
      return;
    }
    apply(type, i, mark);
  };

  if (m_selVerts) {
    if (!brush)
      for (int i = 0; i < view.m_numVertices; ++i) view.m_vertices[i].mark = 0;
    for (int i = 0; i < view.m_numVertices; ++i) {
      QvVertex& v = view.m_vertices[i];
      if (!v.visible) continue;
      visitPoint(
          1, i, v.screenX, v.screenY, [&](int sx, int sy) { return vertexFaces(i, sx, sy); },
          v.mark);
    }
    for (int i = 0; i < view.m_numVertices; ++i) {
      const QvVertex& v = view.m_vertices[i];
      if (v.visible && marked(v.mark)) view.SelectVertex(i);
    }
  }

  if (m_selEdges) {
    if (!brush)
      for (int i = 0; i < view.m_numEdges; ++i) view.m_edges[i].mark = 0;
    for (int i = 0; i < view.m_numEdges; ++i) {
      QvEdge& e = view.m_edges[i];
      if (!e.visible) continue;
      if (e.v1 < 0 || e.v2 < 0 || e.v1 >= view.m_numVertices || e.v2 >= view.m_numVertices)
        continue;
      const QvVertex& a = view.m_vertices[e.v1];
      const QvVertex& b = view.m_vertices[e.v2];
      int ax, ay, bx, by;
      pixel(a.screenX, a.screenY, ax, ay);
      pixel(b.screenX, b.screenY, bx, by);
      // Facing is only needed where it decides something: always when the
      // replace clearing may act, else only for ends inside the shape.
      bool in = false;
      if (replace) {
        if (!vertexFaces(e.v1, ax, ay)) continue;
        view.DeselectEdge(i);
        if (!inside(ax, ay, true) || !vertexFaces(e.v2, bx, by)) continue;
        view.DeselectEdge(i);
        in = inside(bx, by, true);
      } else {
        in = inside(ax, ay, true) && inside(bx, by, true) && vertexFaces(e.v1, ax, ay) &&
             vertexFaces(e.v2, bx, by);
      }
      if (in) apply(2, i, e.mark);
    }
    for (int i = 0; i < view.m_numEdges; ++i) {
      const QvEdge& e = view.m_edges[i];
      if (e.visible && marked(e.mark)) view.SelectEdge(i);
    }
  }

  if (m_selFaces && view.m_viewMesh) {
    view.ProjectFaceCentres();
    if (!brush)
      for (int i = 0; i < view.m_numFaces; ++i) view.m_faces[i].visited = 0;
    for (int i = 0; i < view.m_numFaces; ++i) {
      QvFace& f = view.m_faces[i];
      if (!f.visible) continue;
      const float* n = f.normal;
      visitPoint(
          3, i, f.screenX, f.screenY,
          [&](int sx, int sy) { return m_backfaces || rays.Faces(sx, sy, n[0], n[1], n[2]); },
          f.visited);
    }
    for (int i = 0; i < view.m_numFaces; ++i) {
      const QvFace& f = view.m_faces[i];
      if (f.visible && marked(f.visited)) view.SelectFace(i);
    }
  }

  if (brush) {
    m_brushHit = found ? 1 : 0;
  } else if (found) {
    RecordSelectionStep("change selection");
  }
  step.Changed(kQvEditSelection);
}

void SimpleEdit::TakeBrushStartSelection() {
  const QvView& v = *m_view;
  m_brushStartSelection.clear();
  m_brushStartSelection.reserve(static_cast<size_t>(v.m_numVertices + v.m_numEdges + v.m_numFaces));
  for (int i = 0; i < v.m_numVertices; ++i)
    m_brushStartSelection.push_back(static_cast<char>(v.m_vertices[i].selected != 0));
  for (int i = 0; i < v.m_numEdges; ++i)
    m_brushStartSelection.push_back(static_cast<char>(v.m_edges[i].selected != 0));
  for (int i = 0; i < v.m_numFaces; ++i)
    m_brushStartSelection.push_back(static_cast<char>(v.m_faces[i].selected != 0));
}

bool SimpleEdit::SelectionDiffersFromBrushStart() const {
  const QvView& v = *m_view;
  const size_t n = static_cast<size_t>(v.m_numVertices + v.m_numEdges + v.m_numFaces);
  // Elements added or removed during the stroke: the selection changed shape.
  if (m_brushStartSelection.size() != n) return true;
  size_t k = 0;
  for (int i = 0; i < v.m_numVertices; ++i)
    if (m_brushStartSelection[k++] != (v.m_vertices[i].selected != 0)) return true;
  for (int i = 0; i < v.m_numEdges; ++i)
    if (m_brushStartSelection[k++] != (v.m_edges[i].selected != 0)) return true;
  for (int i = 0; i < v.m_numFaces; ++i)
    if (m_brushStartSelection[k++] != (v.m_faces[i].selected != 0)) return true;
  return false;
}

int SketchPointOrientation(QvSketchPoint p1, QvSketchPoint p2, QvSketchPoint p3) {
  return static_cast<int>((p2.x - p1.x) * (p3.y - p1.y) - (p2.y - p1.y) * (p3.x - p1.x));
}
