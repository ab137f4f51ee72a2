#include "tools/Tubes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geometry/QvObjModel.h"
#include "geometry/QvOctree.h"
#include "geometry/QvRingWall.h"
#include "scene/QvEditStep.h"
#include "scene/QvNotifyCodes.h"
#include "tools/QvToolCatalog.h"
#include "view/QvView.h"

namespace {

// A ring needs three vertices to close; fewer would divide the circle by
// zero or join the ring to an unrelated vertex.
constexpr int kMinDivisions = 3;
constexpr int kMaxDivisions = 50;
constexpr int kSampleStep = 10;
constexpr float kDegrees = 0.017453277f;

QvVertex Add(const QvVertex& a, const QvVertex& b) {
  return QvVertex(a.x + b.x, a.y + b.y, a.z + b.z);
}
QvVertex Sub(const QvVertex& a, const QvVertex& b) {
  return QvVertex(a.x - b.x, a.y - b.y, a.z - b.z);
}
QvVertex Scale(const QvVertex& a, float s) { return QvVertex(a.x * s, a.y * s, a.z * s); }
QvVertex Cross(const QvVertex& a, const QvVertex& b) {
  return QvVertex(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
QvVertex Normalize(const QvVertex& a) {
  const float len = QvVertex::Length(a);
  return len > 0.0f ? Scale(a, 1.0f / len) : a;
}
QvVertex Point(const QvVertex& a) { return QvVertex(a.x, a.y, a.z); }

// One row of the modelview's rotation (column-major storage), normalised.
QvVertex ModelviewRow(const QvView& view, int row) {
  float mv[16];
  view.Camera().ModelviewMatrix(mv);
  return Normalize(QvVertex(mv[row], mv[row + 4], mv[row + 8]));
}

// Where the ray from `from` along the unit direction crosses the reference
// beyond `skip`, nearest first; back faces count, so that a ray leaving a
// part from inside sees its surface. A ray through an edge or a corner meets
// every triangle there at one place: that crossing is listed once.
std::vector<QvOctreeHit> Crossings(const QvOctree& octree, const QvVertex& from,
                                   const QvVertex& dir, float skip) {
  QvRaySettings settings = octree.Settings();
  settings.rayMode = RAYMODE_AHEAD;
  settings.cull = 0;
  const float origin[3] = {from.x, from.y, from.z};
  const float along[3] = {dir.x, dir.y, dir.z};
  std::vector<QvOctreeHit> hits;
  octree.RayCastAll(settings, origin, along, hits);
  hits.erase(std::remove_if(hits.begin(), hits.end(),
                            [skip](const QvOctreeHit& h) { return !(h.t > skip); }),
             hits.end());
  std::sort(hits.begin(), hits.end(),
            [](const QvOctreeHit& a, const QvOctreeHit& b) { return a.t < b.t; });
  std::vector<QvOctreeHit> crossings;
  for (QvOctreeHit& h : hits) {
    if (!crossings.empty() && h.t - crossings.back().t <= skip) continue;
    h.hit = 1;
    crossings.push_back(h);
  }
  return crossings;
}

// The first of the crossings; the hit flag is 0 when nothing lies ahead.
QvOctreeHit FirstCrossing(const QvOctree& octree, const QvVertex& from, const QvVertex& dir,
                          float skip) {
  const std::vector<QvOctreeHit> crossings = Crossings(octree, from, dir, skip);
  return crossings.empty() ? QvOctreeHit() : crossings.front();
}

QvVertex HitPoint(const QvOctreeHit& h) { return QvVertex(h.point[0], h.point[1], h.point[2]); }

// The surface's normal at the hit, turned to the side `outward` names. Which
// way a triangle is wound says nothing here (references come inside out or
// wound every which way): the corner normals mixed there, each turned to
// the facet's side, and the facet's own for a corner whose normal strays far
// from it (averaged over triangles wound against each other). Not
// renormalised; the facet's alone when the model has no corner normals.
QvVertex OutwardNormalAt(const QvObjModel& model, const QvOctreeHit& h, const QvVertex& outward) {
  const QvObjTriangle& tri = model.triangles[static_cast<size_t>(h.triangle)];
  QvVertex corner[3];
  for (int k = 0; k < 3; ++k) {
    const size_t at = 3 * static_cast<size_t>(tri.vertexIndices[k]);
    if (at + 2 < model.vertices.size())
      corner[k] = QvVertex(model.vertices[at], model.vertices[at + 1], model.vertices[at + 2]);
  }
  QvVertex facet = Normalize(Cross(Sub(corner[1], corner[0]), Sub(corner[2], corner[0])));
  if (QvVertex::Dot(facet, outward) < 0.0f) facet = Scale(facet, -1.0f);
  const float w[3] = {1.0f - h.u - h.v, h.u, h.v};
  QvVertex mix;
  for (int k = 0; k < 3; ++k) {
    const size_t at = 3 * static_cast<size_t>(tri.vertexIndices[k]);
    if (at + 2 >= model.normals.size()) return facet;
    QvVertex n(model.normals[at], model.normals[at + 1], model.normals[at + 2]);
    const float along = QvVertex::Dot(n, facet);
    if (along < 0.0f) n = Scale(n, -1.0f);
    if (!(std::fabs(along) >= 0.8f * QvVertex::Length(n))) n = facet;
    mix = Add(mix, Scale(n, w[k]));
  }
  return mix;
}

std::string Format(const char* format, int a) {
  char text[64];
  std::snprintf(text, sizeof text, format, a);
  return text;
}

}  // namespace

Tubes::Tubes() { QvAddDescHotkeys(*this, "Tubes"); }

void Tubes::OnOptionChanged(const std::string& name) {
  if (name == "tubes_reset") {
    Clear();
    Redraw();
  } else if (name == "tubes_undo") {
    UndoSection();
    Redraw();
  }
}

int Tubes::OnOptionCommand(const std::string& name) {
  (void)name;
  return 0;
}

int Tubes::OnHotkeyDown(const std::string& name) {
  if (IsHotkeyRepeat(name.c_str())) return 1;
  const int divisions = GetInt("tubes_divisions");
  if (name == "divinc" && divisions < kMaxDivisions) SetInt("tubes_divisions", divisions + 1);
  if (name == "divdec" && divisions > kMinDivisions) SetInt("tubes_divisions", divisions - 1);
  if (name == "divundo") {
    UndoSection();
    Redraw();
  }
  if (name == "reset") {
    Clear();
    Redraw();
  }
  return 1;
}

int Tubes::OnHotkeyUp(const std::string& name) {
  (void)name;
  return 1;
}

void Tubes::Init() { QvTool::Init(); }

void Tubes::Cleanup() {
  Clear();
  QvTool::Cleanup();
}

void Tubes::Activate() {
  m_buttonState = 0;
  if (m_view) m_view->EnsureReferenceOctree();
}

void Tubes::Deactivate() { Clear(); }

void Tubes::Render(int pass) {
  if (pass == 5 && m_render) m_render(*this, pass);
}

void Tubes::OnNotify(int code) {
  if (code != NOTIFY_REFERENCE_LOADED) return;
  Clear();
  m_strokeState = 0;
  m_buttonState = 0;
  if (m_view) m_view->EnsureReferenceOctree();
}

bool Tubes::ReferenceLoaded() const { return m_view && m_view->m_referenceLoaded; }

void Tubes::Clear() {
  m_sections.clear();
  m_rings.clear();
}

void Tubes::UndoSection() {
  if (!m_sections.empty()) m_sections.pop_back();
}

void Tubes::Redraw() {
  if (m_api) m_api->Redraw();
}

void Tubes::OnLMouseDown(int x, int y) {
  QvTool::OnLMouseDown(x, y);
  m_strokeState = 0;
  if (!AltHeld() && ReferenceLoaded()) {
    Log("First point...\n");
    m_strokeState = 1;
    m_strokeStart = {x, m_view->m_viewportHeight - y};
    // Until the pointer moves the stroke is a point, not the last stroke's end.
    m_strokeEnd = m_strokeStart;
    Redraw();
  }
  m_buttonState = 1;
}

void Tubes::OnMouseMove(int x, int y) {
  QvTool::OnMouseMove(x, y);
  if (!m_view) return;
  m_view->PickSurfaceUnderCursor(x, y);
  if (AltHeld() || m_buttonState != 1 || !ReferenceLoaded() || m_strokeState != 1) return;
  m_strokeEnd = {x, m_view->m_viewportHeight - y};
  Redraw();
}

void Tubes::OnLMouseUp(int x, int y) {
  QvTool::OnLMouseUp(x, y);
  m_buttonState = 0;
  if (AltHeld()) return;
  if (!ReferenceLoaded() || m_strokeState != 1) return;
  FinishStroke(x, y);
  Redraw();
}

void Tubes::FinishStroke(int x, int y) {
  Log("Second point...\n");
  m_strokeState = 2;
  m_strokeEnd = {x, m_view->m_viewportHeight - y};
  if (m_strokeEnd.x == m_strokeStart.x && m_strokeEnd.y == m_strokeStart.y) {
    Log("Overlapping points...\n");
    return;
  }
  if (!SampleStroke()) {
    Log("Section failed...\n");
    return;
  }
  Log("Valid section...\n");
  TubeSection s;
  s.r = ComputeRadius();
  s.start = m_strokeStart;
  s.end = m_strokeEnd;
  s.c = m_centre;
  s.v1 = m_v1;
  s.v2 = m_v2;
  s.mean = m_mean;
  s.samples = m_samples;
  s.hits = m_hits;
  s.a = m_a;
  s.b = m_b;
  s.d = m_d;
  m_sections.push_back(s);
}

void Tubes::OnMMouseDown(int x, int y) {
  QvTool::OnMMouseDown(x, y);
  m_buttonState = 3;
}

void Tubes::OnMMouseUp(int x, int y) {
  QvTool::OnMMouseUp(x, y);
  m_buttonState = 0;
  Redraw();
}

void Tubes::OnRMouseDown(int x, int y) {
  QvTool::OnRMouseDown(x, y);
  m_buttonState = 2;
}

void Tubes::OnRMouseUp(int x, int y) {
  QvTool::OnRMouseUp(x, y);
  m_buttonState = 0;
  if (!AltHeld() && ReferenceLoaded()) BuildTubes();
  Redraw();
}

int Tubes::SampleStroke() {
  m_samples.clear();
  m_hits.clear();
  const TubePixel s = m_strokeStart, e = m_strokeEnd;
  const int dx = e.x - s.x, dy = e.y - s.y;
  const bool alongX = std::abs(dy) < std::abs(dx);
  const TubePixel lo = alongX ? (s.x <= e.x ? s : e) : (s.y <= e.y ? s : e);
  const TubePixel hi = alongX ? (s.x <= e.x ? e : s) : (s.y <= e.y ? e : s);
  if (alongX ? lo.x == hi.x : lo.y == hi.y) return 0;
  std::vector<QvVertex> midpoints;
  std::vector<float> depths;
  for (int t = alongX ? lo.x : lo.y; t < (alongX ? hi.x : hi.y); t += kSampleStep) {
    TubePixel p;
    if (alongX) {
      p.x = t;
      p.y = (t - lo.x) * dy / dx + lo.y;
    } else {
      p.y = t;
      p.x = dx * (t - lo.y) / dy + lo.x;
    }
    m_samples.push_back(p);
    QvVertex point;
    float depth = 0.0f;
    m_hits.push_back(PickSurfaceAt(p.x, p.y, point, &depth));
    midpoints.push_back(point);
    depths.push_back(depth);
  }
  // The hit nearest the stroke's middle shows the part drawn across. A
  // sample that looked in through a hole in the part's surface has its
  // midpoint between the inside of the part's back and whatever lies
  // behind, outside every part: a hit whose midpoint lies inside a part
  // comes first.
  auto along = [alongX](const TubePixel& p) { return static_cast<float>(alongX ? p.x : p.y); };
  const float middle = 0.5f * (along(lo) + along(hi));
  std::vector<int> order;
  for (size_t i = 0; i < m_samples.size(); ++i)
    if (m_hits[i]) order.push_back(static_cast<int>(i));
  if (order.empty()) return 0;
  std::stable_sort(order.begin(), order.end(), [&](int i, int j) {
    return std::fabs(along(m_samples[static_cast<size_t>(i)]) - middle) <
           std::fabs(along(m_samples[static_cast<size_t>(j)]) - middle);
  });
  int seed = order.front();
  bool seedInside = false;
  for (const int i : order) {
    const size_t at = static_cast<size_t>(i);
    if (depths[at] > 0.0f && InsidePart(midpoints[at], depths[at])) {
      seed = i;
      seedInside = true;
      break;
    }
  }
  int first = seed, last = seed;
  std::vector<char> passed(m_samples.size(), 0);
  PartRun(midpoints, depths, seedInside, first, last, passed);
  QvVertex sum;
  long sumX = 0, sumY = 0;
  int count = 0;
  for (int i = first; i <= last; ++i) {
    const size_t at = static_cast<size_t>(i);
    if (passed[at]) continue;
    sum = Add(sum, midpoints[at]);
    sumX += m_samples[at].x;
    sumY += m_samples[at].y;
    ++count;
  }
  m_centre = Scale(sum, 1.0f / static_cast<float>(count));
  m_mean = {static_cast<int>(sumX / count), static_cast<int>(sumY / count)};
  return 1;
}

void Tubes::PartRun(const std::vector<QvVertex>& midpoints, const std::vector<float>& depths,
                    bool seedInside, int& first, int& last, std::vector<char>& passed) const {
  const float depth = depths[static_cast<size_t>(first)];
  // A sample on another part beside or behind this one shows as a jump in
  // depth; its midpoint would pull the centre off this part's axis. A jump
  // is more than the section's radius, and more than half the part's depth
  // at the seed unless the part slopes that much from one sample to the
  // next (twice the step across the view).
  QvVertex v1, v2, toViewer;
  StrokeOnPlane(midpoints[static_cast<size_t>(first)], v1, v2, toViewer);
  const float radius = 0.5f * std::sqrt(QvVertex::Distance2(v1, v2));
  auto samePart = [&](int from, int to) {
    if (!m_hits[static_cast<size_t>(to)]) return false;
    const QvVertex step =
        Sub(midpoints[static_cast<size_t>(to)], midpoints[static_cast<size_t>(from)]);
    const float along = QvVertex::Dot(step, toViewer);
    const float across = QvVertex::Length(Sub(step, Scale(toViewer, along)));
    float jump = radius;
    if (depth > 0.0f) jump = std::min(jump, std::max(0.5f * depth, 2.0f * across));
    if (std::fabs(along) > jump) return false;
    // A gap narrower than the step shows in no sample; at one depth (the
    // next finger seen from behind the hand) only the surface between the
    // two tells the parts apart.
    return !SurfaceBetween(midpoints[static_cast<size_t>(from)],
                           midpoints[static_cast<size_t>(to)]);
  };
  // Inside a part, a sample that looked in through a hole in its surface
  // (no back behind the inside of the part's back, or a midpoint outside
  // every part) is passed over: the run goes on to the part beyond it.
  const int count = static_cast<int>(m_samples.size());
  for (const int step : {-1, 1}) {
    int& end = step < 0 ? first : last;
    for (int to = end + step; to >= 0 && to < count; to += step) {
      const size_t i = static_cast<size_t>(to);
      if (seedInside && m_hits[i] && !(depths[i] > 0.0f)) {
        passed[i] = 1;
        continue;
      }
      if (samePart(end, to)) {
        end = to;
        continue;
      }
      if (!seedInside || !m_hits[i] || InsidePart(midpoints[i], depths[i])) break;
      passed[i] = 1;
    }
  }
}

bool Tubes::InsidePart(const QvVertex& p, float depth) const {
  const QvOctree* octree = m_view->m_octree;
  if (!octree) return false;
  // From inside a closed part a ray crosses its surface an odd number of
  // times; a ray out through a hole or grazing an edge may miscount: the
  // six axis directions vote.
  const QvVertex axes[6] = {QvVertex(1, 0, 0),  QvVertex(-1, 0, 0), QvVertex(0, 1, 0),
                            QvVertex(0, -1, 0), QvVertex(0, 0, 1),  QvVertex(0, 0, -1)};
  int odd = 0;
  for (const QvVertex& dir : axes) odd += Crossings(*octree, p, dir, 1e-4f * depth).size() % 2;
  return odd > 3;
}

bool Tubes::SurfaceBetween(const QvVertex& from, const QvVertex& to) const {
  const QvOctree* octree = m_view->m_octree;
  const float length = std::sqrt(QvVertex::Distance2(from, to));
  if (!octree || !(length > 0.0f)) return false;
  // Either end may lie on the surface itself (a part without a back).
  const float skip = 1e-3f * length;
  const QvOctreeHit next = FirstCrossing(*octree, from, Scale(Sub(to, from), 1.0f / length), skip);
  return next.hit && next.t < length - skip;
}

int Tubes::PickSurfaceAt(int x, int y, QvVertex& point, float* depth) {
  point = QvVertex();
  if (depth) *depth = 0.0f;
  QvView& v = *m_view;
  // The part's front is the nearest surface whichever way its triangles
  // are wound: culled, an inside-out reference would show its back.
  const int culling = v.m_backfaceCulling;
  v.m_backfaceCulling = 0;
  v.PickSurfaceUnderCursor(x, v.m_viewportHeight - y);
  v.m_backfaceCulling = culling;
  if (!v.m_brushHitValid) return 0;
  const QvVertex nearest = Point(v.m_brushHit);
  QvVertex back;
  if (!BackOfPart(nearest, back)) {
    point = nearest;
    return 1;
  }
  point = Scale(Add(nearest, back), 0.5f);
  if (depth) *depth = std::sqrt(QvVertex::Distance2(nearest, back));
  return 1;
}

bool Tubes::BackOfPart(const QvVertex& front, QvVertex& back) {
  QvView& v = *m_view;
  if (!v.m_octree) return false;
  QvVertex eye;
  v.GetCameraPosition(eye);
  const QvVertex sight = Sub(front, Point(eye));
  const float distance = QvVertex::Length(sight);
  if (!(distance > 0.0f)) return false;
  const QvVertex dir = Scale(sight, 1.0f / distance);
  // The ray starts on the front triangle, which may answer at t = 0 again.
  // Past the part's back it goes into and out of whatever lies behind: an
  // even number of crossings beyond the front, none included, means the
  // ray left through a hole in the back (or saw the inside of the back
  // through a hole in the front), and the part shows no back there.
  const std::vector<QvOctreeHit> beyond = Crossings(*v.m_octree, front, dir, 1e-5f * distance);
  if (beyond.size() % 2 == 0) return false;
  const QvOctreeHit& next = beyond.front();
  back = Add(front, Scale(dir, next.t));
  return true;
}

void Tubes::StrokeOnPlane(const QvVertex& through, QvVertex& v1, QvVertex& v2,
                          QvVertex& toViewer) const {
  const QvView& v = *m_view;
  // up x right looks into the scene; d points back at the viewer.
  const QvVertex forward = Normalize(Cross(ModelviewRow(v, 1), ModelviewRow(v, 0)));
  toViewer = Scale(forward, -1.0f);
  const QvCameraFrame frame = v.Camera().Frame(QvCamera::kFarDraw);
  auto onPlane = [&](const TubePixel& p, QvVertex& out) {
    QvVertex nearPoint, farPoint;
    if (!QvCamera::UnprojectGL(frame, p.x, p.y, 0.0, nearPoint) ||
        !QvCamera::UnprojectGL(frame, p.x, p.y, 1.0, farPoint))
      return;
    const QvVertex dir = Normalize(Sub(Point(farPoint), Point(nearPoint)));
    const float denom = QvVertex::Dot(dir, toViewer);
    if (std::fabs(denom) < 1e-12f) return;
    const float t = QvVertex::Dot(Sub(through, Point(nearPoint)), toViewer) / denom;
    out = Add(Point(nearPoint), Scale(dir, t));
  };
  v1 = v2 = through;
  onPlane(m_strokeStart, v1);
  onPlane(m_strokeEnd, v2);
}

float Tubes::ComputeRadius() {
  QvView& v = *m_view;
  v.GetCameraPosition(m_eye);
  m_eye = Point(m_eye);
  StrokeOnPlane(m_centre, m_v1, m_v2, m_d);
  const float r = std::sqrt(QvVertex::Distance2(m_v1, m_v2)) * 0.5f;
  m_a = Normalize(Sub(m_v1, m_v2));
  m_b = Normalize(Cross(m_a, m_d));
  char text[256];
  std::snprintf(text, sizeof text, "Radius: %f\nv1: %f %f %f\nv2: %f %f %f\n", r, m_v1.x, m_v1.y,
                m_v1.z, m_v2.x, m_v2.y, m_v2.z);
  Log(text);
  return r;
}

float Tubes::DepthAt(const QvVertex& c, const QvVertex& d, float r) const {
  const QvOctree* octree = m_view->m_octree;
  if (!octree) return 0.0f;
  const float skip = 1e-5f * r;
  const QvOctreeHit front = FirstCrossing(*octree, c, d, skip);
  const QvOctreeHit back = FirstCrossing(*octree, c, Scale(d, -1.0f), skip);
  return front.hit && back.hit ? front.t + back.t : 0.0f;
}

bool Tubes::CentreInside(const std::vector<std::vector<QvOctreeHit>>& crossings) {
  // From inside a closed part a ray crosses the surface an odd number of
  // times. A ray grazing an edge or leaving through a hole in the surface
  // may miscount: the ring's directions vote.
  size_t odd = 0;
  for (const std::vector<QvOctreeHit>& along : crossings) odd += along.size() % 2;
  return 2 * odd > crossings.size();
}

bool Tubes::CastFromCentre(const QvVertex& c, const QvVertex& u, const QvOctreeHit& exit,
                           float reach, float limit, const QvVertex& d, float side, QvVertex& p,
                           QvVertex& n) const {
  const QvView& v = *m_view;
  const QvOctree* octree = v.m_octree;
  const QvObjModel* model = v.m_reference;
  if (!octree || !model || !exit.hit) return false;
  if (exit.t <= limit) {
    p = HitPoint(exit);
    n = OutwardNormalAt(*model, exit, u);
    return true;
  }
  // The part runs on far beyond the stroke: the circle point lies inside it,
  // and the vertex goes to the nearer of its front and back, on the side of
  // the angle where the angle picks one.
  const float skip = 1e-5f * reach;
  const QvVertex q = Add(c, Scale(u, reach));
  const QvVertex away = Scale(d, -1.0f);
  const QvOctreeHit front = FirstCrossing(*octree, q, d, skip);
  const QvOctreeHit back = FirstCrossing(*octree, q, away, skip);
  const bool toBack =
      !front.hit || (back.hit && (side < -0.01f || (side <= 0.01f && back.t < front.t)));
  const QvOctreeHit& out = toBack ? back : front;
  if (!out.hit) return false;
  p = HitPoint(out);
  n = OutwardNormalAt(*model, out, toBack ? away : d);
  return true;
}

void Tubes::CastRingVertex(QvVertex& p, QvVertex& n) {
  QvView& v = *m_view;
  QvOctree* octree = v.m_octree;
  const QvObjModel* model = v.m_reference;
  auto cast = [&](int mode) {
    if (!octree || !model) return 0;
    octree->rayMode = mode;
    const float from[3] = {p.x, p.y, p.z};
    const float along[3] = {n.x, n.y, n.z};
    return octree->RayCast(from, along);
  };
  auto land = [&] {
    const QvVertex from = p, toward = n;
    p = HitPoint(octree->lastHit);
    // The surface faces the circle point the cast came from.
    QvVertex outward = Sub(from, p);
    if (!(QvVertex::Length(outward) > 0.0f)) outward = Scale(toward, -1.0f);
    n = OutwardNormalAt(*model, octree->lastHit, outward);
  };
  int hit = cast(RAYMODE_AHEAD);
  Log(Format("Raytrace outside:%d\n", hit));
  if (hit) {
    land();
    return;
  }
  hit = cast(RAYMODE_EITHER);
  Log(Format("Raytrace bothsides:%d\n", hit));
  if (hit) {
    land();
    return;
  }
  Log("Raytrace failed, conforming vert...\n");
  QvVertex conformed = p;
  if (v.ConformVertex(p, &conformed) >= 0) p = Point(conformed);
}

std::vector<QvVertex> Tubes::PlaceRing(const TubeSection& s,
                                       const std::vector<QvVertex>& directions,
                                       const std::vector<std::vector<QvOctreeHit>>& crossings,
                                       int divisions, int step) {
  // How far out from the centre a vertex may lie: the stroke's half length
  // and the part's depth there.
  const float limit = s.r + DepthAt(s.c, s.d, s.r);
  const bool inside = CentreInside(crossings);
  const size_t count = static_cast<size_t>(divisions);
  std::vector<QvVertex> points(count);
  std::vector<float> angles(count), distances(count, 0.0f);
  std::vector<char> onWall(count, 0);
  for (int k = 0, angle = 0; angle <= 360; ++k, angle += step) {
    Log(Format("Preparing vertex %d\n", k));
    if (k >= divisions) continue;
    const size_t at = static_cast<size_t>(k);
    const float radians = static_cast<float>(angle) * kDegrees;
    const QvVertex& u = directions[at];
    const std::vector<QvOctreeHit>& along = crossings[at];
    QvVertex p = Add(s.c, Scale(u, s.r));
    QvVertex n = Normalize(Sub(s.c, p));
    if (!inside) {
      CastRingVertex(p, n);
      // Cast from outside toward the centre, a ray that finds no surface on
      // its own side (a hole there) lands across the centre.
      onWall[at] = QvVertex::Dot(Sub(p, s.c), u) > 0.0f;
    } else if (along.size() % 2 == 1) {
      // From inside, a ray that leaves through the wall crosses the surface
      // an odd number of times: the wall, then into and out of whatever
      // lies beyond. An even number, none included, left through a hole.
      if (CastFromCentre(s.c, u, along.front(), s.r, limit, s.d, std::sin(radians), p, n))
        Log("Raytrace outside:1\n");
      else
        CastRingVertex(p, n);
      onWall[at] = QvVertex::Dot(Sub(p, s.c), u) > 0.0f;
    }
    p.nx = n.x, p.ny = n.y, p.nz = n.z;
    points[at] = p;
    angles[at] = radians;
    if (onWall[at]) distances[at] = std::sqrt(QvVertex::Distance2(p, s.c));
  }
  FillWallGaps(s, directions, crossings, angles, distances, onWall, points);
  return points;
}

void Tubes::FillWallGaps(const TubeSection& s, const std::vector<QvVertex>& directions,
                         const std::vector<std::vector<QvOctreeHit>>& crossings,
                         const std::vector<float>& angles, std::vector<float>& distances,
                         const std::vector<char>& onWall, std::vector<QvVertex>& points) const {
  const QvObjModel* model = m_view->m_reference;
  const bool walled = QvFillRingWall(angles, distances, onWall);
  for (size_t k = 0; k < points.size(); ++k) {
    if (onWall[k]) continue;
    const QvVertex& u = directions[k];
    QvVertex p, n;
    if (!walled) {
      // No direction met the wall: the section's circle.
      p = Add(s.c, Scale(u, s.r));
      n = u;
    } else {
      const float t = distances[k];
      const std::vector<QvOctreeHit>& along = crossings[k];
      if (model && !along.empty() && std::fabs(along.front().t - t) <= 0.05f * t) {
        // A surface where the wall would be is the wall: beyond it lies an
        // open sheet, or the ray grazed an edge and miscounted.
        p = HitPoint(along.front());
        n = OutwardNormalAt(*model, along.front(), u);
      } else {
        p = Add(s.c, Scale(u, t));
        int before = 0, after = 0;
        float wb = 0.0f, wa = 0.0f;
        QvRingNeighbours(angles, onWall, static_cast<int>(k), before, after, wb, wa);
        auto normal = [&points](int j) {
          const QvVertex& q = points[static_cast<size_t>(j)];
          return QvVertex(q.nx, q.ny, q.nz);
        };
        n = Normalize(Add(Scale(normal(before), wb), Scale(normal(after), wa)));
        if (!(QvVertex::Dot(n, u) > 0.0f)) n = u;
      }
    }
    p.nx = n.x, p.ny = n.y, p.nz = n.z;
    points[k] = p;
  }
}

void Tubes::AddRingVertex(const QvVertex& p, const QvVertex& n) {
  QvView& v = *m_view;
  v.m_brushHit.x = p.x;
  v.m_brushHit.y = p.y;
  v.m_brushHit.z = p.z;
  v.m_brushHit.nx = n.x;
  v.m_brushHit.ny = n.y;
  v.m_brushHit.nz = n.z;
  v.AddVertexAtPick(1);
}

void Tubes::BuildTubes() {
  QvView& v = *m_view;
  m_rings.clear();
  const int divisions = GetInt("tubes_divisions");
  if (divisions < kMinDivisions) {
    Log(Format("Tubes need at least %d divisions\n", kMinDivisions));
    return;
  }
  // One undo step for the build, when it had a section.
  QvEditStep edit(v, "tubes", 1);
  v.EnsureReferenceOctree();
  Log("Octree setup...\n");
  if (v.m_octree) {
    v.m_octree->maxDistance = 1000.0f;
    v.m_octree->rayMode = RAYMODE_AHEAD;
  }
  Log("Evaluating lines...\n");
  const int sym = v.m_symmetryOn;
  const int step = 360 / divisions;
  for (size_t i = 0; i < m_sections.size(); ++i) {
    const TubeSection& s = m_sections[i];
    Log(Format("Line %d\n", static_cast<int>(i)));
    TubeRing ring;
    ring.c = s.c;
    ring.v1 = s.v1;
    ring.v2 = s.v2;
    ring.r = s.r;
    // Angle 0 lies on v1's side, 90 on the viewer's side of the centre.
    std::vector<QvVertex> directions;
    for (int angle = 0; angle <= 360; angle += step) {
      const float radians = static_cast<float>(angle) * kDegrees;
      directions.push_back(Add(Scale(s.a, std::cos(radians)), Scale(s.d, std::sin(radians))));
    }
    // A ray through an edge meets both triangles there; one at the centre
    // itself (a part without a back) tells nothing.
    std::vector<std::vector<QvOctreeHit>> crossings;
    for (const QvVertex& u : directions)
      crossings.push_back(v.m_octree ? Crossings(*v.m_octree, s.c, u, 1e-5f * s.r)
                                     : std::vector<QvOctreeHit>());
    const std::vector<QvVertex> points = PlaceRing(s, directions, crossings, divisions, step);
    for (int k = 0, angle = 0; angle <= 360; ++k, angle += step) {
      QvVertex p, n;
      if (k < divisions) {
        p = points[static_cast<size_t>(k)];
        n = QvVertex(p.nx, p.ny, p.nz);
        ring.points.push_back(p);
      }
      if (!sym) {
        if (k < divisions) {
          AddRingVertex(p, n);
          if (k == 0) ring.first = v.m_numVertices - 1;
        }
        const int last = v.m_numVertices - 1;
        if (k > 0 && k < divisions) v.AddEdge(last - 1, last, 1);
        if (k == divisions) v.AddEdge(last, ring.first, 1);
      } else {
        if (k < divisions) {
          AddRingVertex(p, n);
          float mp[3], mn[3];
          v.MirrorPointSnap(mp, p.x, p.y, p.z, -1);
          // The on-plane flag tells of the position, not of the normal.
          const int onPlane = v.m_onPlane;
          v.MirrorDirection(mn, n.x, n.y, n.z, -1);
          v.m_onPlane = onPlane;
          AddRingVertex(QvVertex(mp[0], mp[1], mp[2]), QvVertex(mn[0], mn[1], mn[2]));
          if (k == 0) {
            ring.first = v.m_numVertices - 2;
            ring.firstMirror = v.m_numVertices - 1;
          }
        }
        // Ring and mirrored vertices alternate.
        const int last = v.m_numVertices - 2, lastMirror = v.m_numVertices - 1;
        if (k > 0 && k < divisions) {
          v.AddEdge(last - 2, last, 1);
          v.AddEdge(lastMirror - 2, lastMirror, 1);
        }
        if (k == divisions) {
          v.AddEdge(last, ring.first, 1);
          v.AddEdge(lastMirror, ring.firstMirror, 1);
        }
      }
    }
    m_rings.push_back(ring);
  }
  const int stride = sym ? 2 : 1;
  for (size_t j = 1; j < m_rings.size(); ++j) {
    const TubeRing& a = m_rings[j - 1];
    const TubeRing& b = m_rings[j];
    for (int m = 0; m < divisions; ++m) {
      v.AddEdge(a.first + stride * m, b.first + stride * m, 1);
      if (sym) v.AddEdge(a.firstMirror + stride * m, b.firstMirror + stride * m, 1);
    }
  }
  if (!m_sections.empty()) edit.Changed(kQvEditRecords);
  Clear();
  m_strokeState = 0;
  edit.Redraw();
}
