#include "tools/Tubes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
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

QvVertex HitPoint(const QvOctreeHit& h) { return QvVertex(h.point[0], h.point[1], h.point[2]); }

// Directions round a point in a plane that tell whether the space there is
// open to the outside; 15 degrees apart, so that a gap between two parts
// that nearly touch still shows between them.
constexpr int kOpenDirections = 24;
// The kOpenDirections directions round the plane of the unit directions e1
// and e2, from e1 toward e2.
std::vector<QvVertex> OpenDirections(const QvVertex& e1, const QvVertex& e2) {
  std::vector<QvVertex> directions;
  for (int k = 0; k < kOpenDirections; ++k) {
    const float angle = 360.0f * kDegrees * static_cast<float>(k) / kOpenDirections;
    directions.push_back(Add(Scale(e1, std::cos(angle)), Scale(e2, std::sin(angle))));
  }
  return directions;
}
// Points along a ray that tell whether it crosses open space: a gap between
// two parts narrower than one in this many of the ray's length may go
// unseen.
constexpr int kBackProbes = 64;

// Where between the two crossings a ray out of a part's back looks for the
// open space before a part behind, as parts of the way.
constexpr float kGapProbes[] = {0.02f, 0.06f, 0.15f, 0.3f, 0.5f};

// How far the fronts of two neighbouring samples must turn toward each
// other to show a valley between two parts: the cosines of their normals
// with the line between them differ by this much (over a round part's
// front they grow along the line).
constexpr float kValley = 0.8f;

// A wall met past the circle drawn across lies on another part when it is
// more than kPastSection times as far as the section the other directions'
// walls trace puts it, or more than kPastSectionCrossed times as far and the
// ray crossed the surface just where that section puts the wall. The
// section tells only when kSectionDirections other directions met the wall.
constexpr float kPastSection = 2.25f;
constexpr float kPastSectionCrossed = 1.5f;
constexpr int kSectionDirections = 5;
// How near where the wall would be a surface the ray crosses is the wall,
// as a part of that distance.
constexpr float kWallWouldBe = 0.05f;

// Takes off the wall (`onWall`, `distances` from the centre) each direction
// whose wall lies past the radius r and far outside the section the others
// trace, farthest out first, and marks it in the result. Out through a hole
// into a part beside that the drawn one touches or passes into, a ray meets
// no open space on its way to that part's far wall, and nothing along the
// ray tells that wall from the drawn part's own; the walls round it do.
std::vector<char> WallsPastSection(float r, const std::vector<float>& angles,
                                   const std::vector<float>& distances,
                                   const std::vector<std::vector<QvOctreeHit>>& crossings,
                                   std::vector<char>& onWall) {
  std::vector<char> past(onWall.size(), 0);
  for (;;) {
    const int met = static_cast<int>(std::count(onWall.begin(), onWall.end(), 1));
    if (met - 1 < kSectionDirections) break;
    int farthest = -1;
    float most = 0.0f;
    for (size_t k = 0; k < onWall.size(); ++k) {
      if (!onWall[k] || !(distances[k] > r)) continue;
      std::vector<char> others = onWall;
      others[k] = 0;
      std::vector<float> section = distances;
      if (!QvFillRingWall(angles, section, others) || !(section[k] > 0.0f)) continue;
      const float out = distances[k] / section[k];
      bool crossed = false;
      for (const QvOctreeHit& h : crossings[k])
        crossed = crossed || std::fabs(h.t - section[k]) <= kWallWouldBe * section[k];
      if (out > most && (out > kPastSection || (crossed && out > kPastSectionCrossed))) {
        most = out;
        farthest = static_cast<int>(k);
      }
    }
    if (farthest < 0) break;
    onWall[static_cast<size_t>(farthest)] = 0;
    past[static_cast<size_t>(farthest)] = 1;
  }
  return past;
}

// The surface's normal at the hit, turned to the side `outward` names. Which
// way a triangle is wound says nothing here (references come inside out or
// wound every which way): the corner normals mixed there, each turned to
// the facet's side, and the facet's own for a corner whose normal strays far
// from it (averaged over triangles wound against each other). Not
// renormalised; the facet's alone when the model has no corner normals.
QvVertex OutwardNormalAt(const QvObjModel& model, const QvOctreeHit& h, const QvVertex& outward,
                         bool facetOnly = false) {
  const QvObjTriangle& tri = model.triangles[static_cast<size_t>(h.triangle)];
  QvVertex corner[3];
  for (int k = 0; k < 3; ++k) {
    const size_t at = 3 * static_cast<size_t>(tri.vertexIndices[k]);
    if (at + 2 < model.vertices.size())
      corner[k] = QvVertex(model.vertices[at], model.vertices[at + 1], model.vertices[at + 2]);
  }
  QvVertex facet = Normalize(Cross(Sub(corner[1], corner[0]), Sub(corner[2], corner[0])));
  if (QvVertex::Dot(facet, outward) < 0.0f) facet = Scale(facet, -1.0f);
  if (facetOnly) return facet;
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
  SeenOutline(s);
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
  m_fronts.clear();
  m_frontNormals.clear();
  const TubePixel s = m_strokeStart, e = m_strokeEnd;
  const int dx = e.x - s.x, dy = e.y - s.y;
  const bool alongX = std::abs(dy) < std::abs(dx);
  const TubePixel lo = alongX ? (s.x <= e.x ? s : e) : (s.y <= e.y ? s : e);
  const TubePixel hi = alongX ? (s.x <= e.x ? e : s) : (s.y <= e.y ? e : s);
  if (alongX ? lo.x == hi.x : lo.y == hi.y) return 0;
  // The plane the part's section lies in, for telling its outer wall from
  // an inner one: across the view along the stroke, and into the view.
  const QvVertex right = ModelviewRow(*m_view, 0), up = ModelviewRow(*m_view, 1);
  m_sampleAcross =
      Normalize(Add(Scale(right, static_cast<float>(dx)), Scale(up, static_cast<float>(dy))));
  m_sampleSight = Normalize(Cross(up, right));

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
    QvVertex front;
    m_hits.push_back(PickSurfaceAt(p.x, p.y, point, &depth, &front));
    m_frontNormals.push_back(QvVertex(front.nx, front.ny, front.nz));
    midpoints.push_back(point);
    depths.push_back(depth);
    m_fronts.push_back(front);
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
  m_seen.clear();
  float thickest = 0.0f;
  for (int i = first; i <= last; ++i)
    if (!passed[static_cast<size_t>(i)])
      thickest = std::max(thickest, depths[static_cast<size_t>(i)]);
  // The last sample lies up to a step short of the stroke's far end (the
  // first is its near end): past the stroke the part runs on only where it
  // still lies under that end, as thick.
  QvVertex endPoint;
  float endDepth = 0.0f;
  const bool endOnPart =
      PickSurfaceAt(hi.x, hi.y, endPoint, &endDepth) && !(endDepth < 0.75f * thickest);
  // Samples past the run's ends that looked in through a hole in the part
  // (a slot along its side) still lie across it, though the run stopped at
  // the part beyond them: the part's outline runs on over them.
  // So do samples that met the part's own front and went out through a hole
  // in its back (a slot facing the part beside): no back, and the part's
  // front runs on to them from the run's with no surface between.
  auto frontRunsOn = [&](int from, int to) {
    const size_t i = static_cast<size_t>(to);
    return passed[i] && m_hits[i] && !(depths[i] > 0.0f) &&
           !SurfaceBetween(m_fronts[static_cast<size_t>(from)], m_fronts[i], true);
  };
  int seenFirst = first, seenLast = last;
  const int samples = static_cast<int>(m_samples.size());
  while (seenFirst > 0 &&
         (LookedIntoPart(seenFirst - 1, passed) || frontRunsOn(seenFirst, seenFirst - 1)))
    --seenFirst;
  while (seenLast + 1 < samples &&
         (LookedIntoPart(seenLast + 1, passed) || frontRunsOn(seenLast, seenLast + 1)))
    ++seenLast;
  for (int i = seenFirst; i <= seenLast; ++i) {
    const size_t at = static_cast<size_t>(i);
    if (!m_hits[at]) continue;
    // A sample that looked in through a hole still lies across the part.
    SeenSample seen;
    seen.front = m_fronts[at];
    seen.inPart = !passed[at];
    seen.hasBack = seen.inPart && depths[at] > 0.0f;
    seen.back = Add(seen.front, Scale(Sub(midpoints[at], seen.front), 2.0f));
    // The part may run on past the stroke's last sample: where it is as
    // thick there as anywhere under the stroke (a round part thins toward
    // its outline, which the stroke then passed).
    seen.strokeEnd =
        (i == 0 || (i + 1 == samples && endOnPart)) && !(depths[at] < 0.75f * thickest);
    m_seen.push_back(seen);
  }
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

bool Tubes::LookedIntoPart(int sample, const std::vector<char>& passed) const {
  const size_t i = static_cast<size_t>(sample);
  if (!passed[i] || !m_hits[i]) return false;
  // Through a hole the view ray goes on inside the part to the inside of
  // its far wall: just short of the surface it met lies the part, not the
  // open round it.
  const QvVertex front = m_fronts[i];
  QvVertex eye;
  m_view->GetCameraPosition(eye);
  const QvVertex sight = Sub(front, Point(eye));
  const float distance = QvVertex::Length(sight);
  if (!(distance > 0.0f)) return false;
  QvVertex v1, v2, toViewer;
  StrokeOnPlane(front, v1, v2, toViewer);
  const float radius = 0.5f * std::sqrt(QvVertex::Distance2(v1, v2));
  const QvVertex before = Sub(front, Scale(sight, 0.02f * radius / distance));
  return InsidePart(before, radius);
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
    // Two round parts side by side at one depth meet in a valley: the front
    // of the one turns toward the other, the next sample's front back
    // toward the first. Holes facing each other across the gap leave no
    // surface between them to tell.
    const QvVertex fromFront = m_fronts[static_cast<size_t>(from)];
    QvVertex over = Sub(m_fronts[static_cast<size_t>(to)], fromFront);
    over = Sub(over, Scale(toViewer, QvVertex::Dot(over, toViewer)));
    if (QvVertex::Length(over) > 0.0f) {
      over = Normalize(over);
      if (QvVertex::Dot(m_frontNormals[static_cast<size_t>(from)], over) -
              QvVertex::Dot(m_frontNormals[static_cast<size_t>(to)], over) >
          kValley)
        return false;
    }
    // A gap narrower than the step shows in no sample; at one depth (the
    // next finger seen from behind the hand) only the surface between the
    // two tells the parts apart.
    return !SurfaceBetween(
        midpoints[static_cast<size_t>(from)], midpoints[static_cast<size_t>(to)],
        !(depths[static_cast<size_t>(from)] > 0.0f) || !(depths[static_cast<size_t>(to)] > 0.0f));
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
      // Seen right through (holes in front and back facing each other), the
      // part shows nothing either: the run goes on past that too.
      if (!seedInside || (m_hits[i] && InsidePart(midpoints[i], depths[i]))) break;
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
  // Behind an inner wall (a shell inside, a garment's thickness) the rays
  // cross it too and the count is even: shut in on every side, the point
  // lies in the part all the same.
  return odd > 3 || !OpenAt(p, m_sampleAcross, m_sampleSight);
}

bool Tubes::OpenAt(const QvVertex& p, const QvVertex& e1, const QvVertex& e2) const {
  const QvOctree* octree = m_view->m_octree;
  if (!octree || !(QvVertex::Length(e1) > 0.0f) || !(QvVertex::Length(e2) > 0.0f)) return true;
  QvRaySettings settings = octree->Settings();
  settings.rayMode = RAYMODE_AHEAD;
  settings.cull = 0;
  settings.maxDistance = 1e7f;
  const float origin[3] = {p.x, p.y, p.z};
  const std::vector<QvVertex> directions = OpenDirections(e1, e2);
  // A line through p clear of the surface both ways.
  std::vector<char> clear(directions.size(), 0);
  for (size_t k = 0; k < directions.size(); ++k) {
    const float along[3] = {directions[k].x, directions[k].y, directions[k].z};
    clear[k] = !octree->RayCastAny(settings, origin, along);
    if (k >= directions.size() / 2 && clear[k] && clear[k - directions.size() / 2]) return true;
  }
  // Or some ray clear, and most crossing the surface an even number of
  // times.
  if (std::find(clear.begin(), clear.end(), 1) == clear.end()) return false;
  int odd = 0;
  for (size_t k = 0; k < directions.size(); ++k)
    if (!clear[k]) odd += Crossings(*octree, p, directions[k], 0.0f).size() % 2;
  return 2 * odd < kOpenDirections;
}

bool Tubes::InPartAt(const QvVertex& p, const QvVertex& e1, const QvVertex& e2) const {
  const QvOctree* octree = m_view->m_octree;
  if (!octree) return false;
  int odd = 0;
  for (const QvVertex& u : OpenDirections(e1, e2))
    odd += static_cast<int>(Crossings(*octree, p, u, 0.0f).size() % 2);
  return 2 * odd > kOpenDirections;
}

int Tubes::OuterWall(const std::vector<QvOctreeHit>& crossings, const QvVertex& from,
                     const QvVertex& u, const QvVertex& e1, const QvVertex& e2) const {
  // Counted from the far end, a crossing followed by an even number of
  // others leads outside: into the open, or into the space round a closed
  // part beyond, or into the cavity behind an inner wall. Only the open
  // space tells which: the cavity is shut in by the outer wall on every
  // side, the space between two parts is not.
  const int count = static_cast<int>(crossings.size());
  for (int i = (count - 1) % 2; i < count; i += 2) {
    if (i == count - 1) return i;
    const float between =
        0.5f * (crossings[static_cast<size_t>(i)].t + crossings[static_cast<size_t>(i + 1)].t);
    if (OpenAt(Add(from, Scale(u, between)), e1, e2)) return i;
  }
  return -1;
}

QvOctreeHit Tubes::WallAlong(const QvVertex& from, const QvVertex& u, float skip,
                             const QvVertex& e1, const QvVertex& e2) const {
  const QvOctree* octree = m_view->m_octree;
  if (!octree) return QvOctreeHit();
  const std::vector<QvOctreeHit> crossings = Crossings(*octree, from, u, skip);
  const int wall = OuterWall(crossings, from, u, e1, e2);
  return wall < 0 ? QvOctreeHit() : crossings[static_cast<size_t>(wall)];
}

bool Tubes::SurfaceBetween(const QvVertex& from, const QvVertex& to, bool endOnSurface) const {
  const QvOctree* octree = m_view->m_octree;
  const float length = std::sqrt(QvVertex::Distance2(from, to));
  if (!octree || !(length > 0.0f)) return false;
  // Either end may lie on the surface itself (a part without a back).
  const float skip = 1e-3f * length;
  const QvVertex dir = Scale(Sub(to, from), 1.0f / length);
  std::vector<QvOctreeHit> crossings = Crossings(*octree, from, dir, skip);
  while (!crossings.empty() && !(crossings.back().t < length - skip)) crossings.pop_back();
  if (crossings.empty()) return false;
  // From a point on a part without a back, any surface leads elsewhere.
  if (endOnSurface) return true;
  // Between two points inside parts, a wall inside one part (between its
  // cavity behind an inner wall and the space round that) parts nothing:
  // only a stretch of open space between two walls tells of two parts, or
  // of one folded back on itself.
  for (size_t k = 1; k < crossings.size(); ++k)
    if (OpenAt(Add(from, Scale(dir, 0.5f * (crossings[k - 1].t + crossings[k].t))), m_sampleAcross,
               m_sampleSight))
      return true;
  return false;
}

int Tubes::PickSurfaceAt(int x, int y, QvVertex& point, float* depth, QvVertex* front) {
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
  if (front) {
    *front = nearest;
    const QvVertex n = FrontFacet(nearest);
    front->nx = n.x, front->ny = n.y, front->nz = n.z;
  }
  QvVertex back;
  if (!BackOfPart(nearest, back)) {
    point = nearest;
    return 1;
  }
  point = Scale(Add(nearest, back), 0.5f);
  if (depth) *depth = std::sqrt(QvVertex::Distance2(nearest, back));
  return 1;
}

QvVertex Tubes::FrontFacet(const QvVertex& front) {
  QvView& v = *m_view;
  if (!v.m_octree || !v.m_reference) return QvVertex();
  QvVertex eye;
  v.GetCameraPosition(eye);
  const QvVertex sight = Sub(front, Point(eye));
  const float distance = QvVertex::Length(sight);
  if (!(distance > 0.0f)) return QvVertex();
  const QvVertex dir = Scale(sight, 1.0f / distance);
  // The triangle the view ray meets there; its corners' normals may stand
  // for triangles wound against each other, its own plane does not.
  QvRaySettings settings = v.m_octree->Settings();
  settings.rayMode = RAYMODE_EITHER;
  settings.cull = 0;
  settings.maxDistance = 1e7f;
  const float origin[3] = {front.x - dir.x * 1e-3f * distance, front.y - dir.y * 1e-3f * distance,
                           front.z - dir.z * 1e-3f * distance};
  const float along[3] = {dir.x, dir.y, dir.z};
  QvOctreeHit hit;
  if (!v.m_octree->RayCastHit(settings, origin, along, &hit) || !hit.hit) return QvVertex();
  return OutwardNormalAt(*v.m_reference, hit, Scale(dir, -1.0f), true);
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
  if (beyond.empty()) return false;
  // The back is the part's outer wall, not an inner wall in front of it.
  int wall = 0;
  if (beyond.size() % 2 == 0) {
    // Unless a part behind has a hole facing this one's back, through which
    // the ray went in: the part lies just before the first crossing and
    // the open just after it, however narrow the gap to the part behind.
    const float t0 = beyond.front().t;
    const float t1 = beyond.size() > 1 ? beyond[1].t : 2.0f * t0;
    if (OpenAt(Add(front, Scale(dir, 0.5f * t0)), m_sampleAcross, dir)) return false;
    bool open = false;
    for (const float f : kGapProbes)
      open = open || OpenAt(Add(front, Scale(dir, t0 + f * (t1 - t0))), m_sampleAcross, dir);
    // Or the part passes into another, whose near wall a hole takes away
    // where the ray goes: out of the part's back it goes on inside that
    // part, and meets no open space from the front to that part's far wall.
    // Past the back it is then in a part, where most rays cross the surface
    // an odd number of times; past an inner wall with a hole in its back (in
    // the cavity it shuts in), or in two parts at once past the near wall of
    // the one the other's hole lets the ray into, most cross it an even
    // number of times, and the back is not known.
    if (!open && (!InPartAt(Add(front, Scale(dir, 0.5f * (t0 + t1))), m_sampleAcross, dir) ||
                  CrossesOpen(front, dir, t0, m_sampleAcross)))
      return false;
  } else {
    wall = OuterWall(beyond, front, dir, m_sampleAcross, dir);
  }
  if (wall < 0) return false;
  const float t = beyond[static_cast<size_t>(wall)].t;
  // A part deeper than the stroke is long is suspect: the ray may have
  // gone out through a hole in its back and in through one of a part
  // behind.
  QvVertex v1, v2, toViewer;
  StrokeOnPlane(front, v1, v2, toViewer);
  if (t * t > QvVertex::Distance2(v1, v2) && CrossesOpen(front, dir, t, m_sampleAcross))
    return false;
  back = Add(front, Scale(dir, t));
  return true;
}

bool Tubes::CrossesOpen(const QvVertex& from, const QvVertex& dir, float length,
                        const QvVertex& side) const {
  const QvOctree* octree = m_view->m_octree;
  if (!octree) return false;
  // Out through a hole in one part and in through a hole of another, a ray
  // meets no surface between them; the open space shows sideways, where
  // the rays either way cross the surface an even number of times and one
  // of them none (a point in a part has its wall on both sides, a hole at
  // most on one; in a cavity behind an inner wall both meet two walls).
  const QvVertex other = Scale(side, -1.0f);
  for (int k = 1; k < kBackProbes; ++k) {
    const QvVertex p = Add(from, Scale(dir, length * static_cast<float>(k) / kBackProbes));
    const size_t one = Crossings(*octree, p, side, 0.0f).size();
    if (one % 2 != 0) continue;
    const size_t two = Crossings(*octree, p, other, 0.0f).size();
    if (two % 2 == 0 && (one == 0 || two == 0)) return true;
    if (OpenAt(p, side, dir)) return true;
  }
  return false;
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

void Tubes::SeenOutline(TubeSection& s) const {
  s.seenLo[0] = s.seenLo[1] = s.seenHi[0] = s.seenHi[1] = 0.0f;
  s.seenAcross = s.seenDepth = false;
  bool back = false, openLo = false, openHi = false;
  for (const SeenSample& seen : m_seen) {
    const QvVertex f = Sub(seen.front, s.c);
    const float x = QvVertex::Dot(f, s.a);
    if (!s.seenAcross || x < s.seenLo[0]) s.seenLo[0] = x, openLo = seen.strokeEnd;
    if (!s.seenAcross || x > s.seenHi[0]) s.seenHi[0] = x, openHi = seen.strokeEnd;
    s.seenAcross = true;
    if (!seen.inPart) continue;
    const float y = QvVertex::Dot(f, s.d);
    s.seenHi[1] = s.seenDepth ? std::max(s.seenHi[1], y) : y;
    s.seenDepth = true;
    if (!seen.hasBack) continue;
    const float yb = QvVertex::Dot(Sub(seen.back, s.c), s.d);
    s.seenLo[1] = back ? std::min(s.seenLo[1], yb) : yb;
    back = true;
  }
  // Without a back the part's depth is not known: no bound behind.
  if (!back) s.seenLo[1] = -1e30f;
  // The samples lie a step apart: the outline runs on up to a step beyond
  // the outermost, and the front and back between them.
  const float pixels =
      static_cast<float>(std::max(std::abs(s.end.x - s.start.x), std::abs(s.end.y - s.start.y)));
  const float step = pixels > 0.0f ? 2.0f * s.r * kSampleStep / pixels : 0.0f;
  s.seenSlack = 1.5f * step + 0.1f * (s.seenHi[0] - s.seenLo[0]);
  s.seenDepthSlack = std::max(
      s.seenSlack, 0.25f * (s.seenHi[1] - std::max(s.seenLo[1], s.seenHi[1] - 4.0f * s.r)));
  // Where the part still lies under the stroke's end it may run on beyond.
  if (openLo) s.seenLo[0] = -1e30f;
  if (openHi) s.seenHi[0] = 1e30f;
}

bool Tubes::RunsOn(const TubeSection& s, float side) const {
  return side > 0.0f ? s.seenHi[0] > 1e29f : side < 0.0f ? s.seenLo[0] < -1e29f : false;
}

bool Tubes::Seen(const TubeSection& s, const QvVertex& p) const {
  const QvVertex q = Sub(p, s.c);
  const float x = QvVertex::Dot(q, s.a), y = QvVertex::Dot(q, s.d);
  if (s.seenAcross && (x < s.seenLo[0] - s.seenSlack || x > s.seenHi[0] + s.seenSlack))
    return false;
  if (s.seenDepth && (y > s.seenHi[1] + s.seenDepthSlack || y < s.seenLo[1] - s.seenDepthSlack))
    return false;
  return true;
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

float Tubes::DepthAt(const QvVertex& c, const QvVertex& a, const QvVertex& d, float r) const {
  const QvOctree* octree = m_view->m_octree;
  if (!octree) return 0.0f;
  const float skip = 1e-5f * r;
  const QvOctreeHit front = WallAlong(c, d, skip, a, d);
  const QvOctreeHit back = WallAlong(c, Scale(d, -1.0f), skip, a, d);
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

bool Tubes::CastFromCentre(const TubeSection& s, const QvVertex& u, const QvOctreeHit& exit,
                           float limit, float side, QvVertex& p, QvVertex& n) const {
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
  const float skip = 1e-5f * s.r;
  const QvVertex q = Add(s.c, Scale(u, s.r));
  const QvVertex& d = s.d;
  const QvVertex away = Scale(d, -1.0f);
  const QvOctreeHit front = WallAlong(q, d, skip, s.a, d);
  const QvOctreeHit back = WallAlong(q, away, skip, s.a, d);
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
  // and the part's depth there. Where the view's line through the centre
  // leaves through a hole, the depth the stroke's samples saw stands for it.
  float depth = DepthAt(s.c, s.a, s.d, s.r);
  if (!(depth > 0.0f) && s.seenDepth && s.seenLo[1] > -1e29f) depth = s.seenHi[1] - s.seenLo[1];
  const float limit = s.r + depth;
  // Most directions cross the surface an odd number of times from inside a
  // part, an even number from its cavity behind an inner wall, which shuts
  // the centre in as the part's wall does; a direction that crosses it the
  // other number of times left through a hole.
  const bool odd = CentreInside(crossings);
  const bool inside = odd || !OpenAt(s.c, s.a, s.d);
  const size_t parity = odd ? 1u : 0u;
  const size_t count = static_cast<size_t>(divisions);
  std::vector<QvVertex> points(count);
  std::vector<float> angles(count), distances(count, 0.0f);
  std::vector<char> onWall(count, 0);
  // Per direction, whether the wall it met lay behind an inner wall.
  std::vector<char> behind(count, 0);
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
      onWall[at] = QvVertex::Dot(Sub(p, s.c), u) > 0.0f && Seen(s, p);
    } else if (!along.empty() && along.size() % 2 == parity) {
      // From inside, a ray that leaves through the wall crosses it, and an
      // inner wall before it, then goes into and out of whatever lies
      // beyond; one of the other parity left through a hole.
      const int wall = OuterWall(along, s.c, u, s.a, s.d);
      // A wall far beyond the stroke where the part ends under it was met
      // past a hole, on another part.
      const bool beyond =
          wall >= 0 &&
          ((along[static_cast<size_t>(wall)].t > limit && !RunsOn(s, QvVertex::Dot(u, s.a))) ||
           LeftThroughHole(s, u, along[static_cast<size_t>(wall)].t));
      if (beyond) {
        Log("Raytrace outside:0\n");
      } else {
        if (wall >= 0 &&
            CastFromCentre(s, u, along[static_cast<size_t>(wall)], limit, std::sin(radians), p, n))
          Log("Raytrace outside:1\n");
        else
          CastRingVertex(p, n);
        onWall[at] = QvVertex::Dot(Sub(p, s.c), u) > 0.0f && Seen(s, p);
        behind[at] = wall > 0;
      }
    }
    p.nx = n.x, p.ny = n.y, p.nz = n.z;
    points[at] = p;
    angles[at] = radians;
    if (onWall[at]) distances[at] = std::sqrt(QvVertex::Distance2(p, s.c));
  }
  // Where the part runs on past the stroke (a plate drawn across its edge)
  // its section does not close round the centre: no wall to measure the
  // others against.
  const std::vector<char> past = RunsOn(s, 1.0f) || RunsOn(s, -1.0f)
                                     ? std::vector<char>(count, 0)
                                     : WallsPastSection(s.r, angles, distances, crossings, onWall);
  // How many directions met the wall behind an inner wall, and how many
  // met it first.
  int behindInner = 0, beforeInner = 0;
  for (size_t k = 0; k < count; ++k)
    if (onWall[k]) (behind[k] ? behindInner : beforeInner) += 1;
  FillWallGaps(s, directions, crossings, angles, distances, onWall, past, behindInner > beforeInner,
               points);
  return points;
}

void Tubes::FillWallGaps(const TubeSection& s, const std::vector<QvVertex>& directions,
                         const std::vector<std::vector<QvOctreeHit>>& crossings,
                         const std::vector<float>& angles, std::vector<float>& distances,
                         const std::vector<char>& onWall, const std::vector<char>& past,
                         bool behindInner, std::vector<QvVertex>& points) const {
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
      // Where the wall lies behind an inner wall, the surface first met
      // across a hole in it is the inner wall, seen through the hole.
      const QvOctreeHit* wall = nullptr;
      if (model && !behindInner && !along.empty() &&
          std::fabs(along.front().t - t) <= kWallWouldBe * t &&
          WallWouldBe(s, directions[k], along))
        wall = &along.front();
      // A ray that went on into a part the drawn one passes into crossed
      // that part's wall first and meets the drawn part's own inside it,
      // with that part, not the open, beyond.
      if (model && !behindInner && !wall && past[k])
        for (const QvOctreeHit& h : along)
          if (std::fabs(h.t - t) <= kWallWouldBe * t && Seen(s, HitPoint(h)) &&
              !OpenAt(Add(s.c, Scale(u, 0.98f * h.t)), s.a, s.d) &&
              (!wall || std::fabs(h.t - t) < std::fabs(wall->t - t)))
            wall = &h;
      if (wall) {
        // A surface where the wall would be is the wall: beyond it lies an
        // open sheet, or the ray grazed an edge and miscounted.
        p = HitPoint(*wall);
        n = OutwardNormalAt(*model, *wall, u);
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

bool Tubes::WallWouldBe(const TubeSection& s, const QvVertex& u,
                        const std::vector<QvOctreeHit>& along) const {
  // Out through a hole, the ray crosses the gap to a part beside before it
  // meets that part's wall: open space just short of the surface. The
  // drawn part's own wall has the part just inside it, and the open, or an
  // open sheet's near side, just outside.
  const float t = along.front().t;
  if (!Seen(s, HitPoint(along.front()))) return false;
  if (OpenAt(Add(s.c, Scale(u, 0.98f * t)), s.a, s.d)) return false;
  return along.size() == 1 || OpenAt(Add(s.c, Scale(u, 0.5f * (t + along[1].t))), s.a, s.d);
}

bool Tubes::LeftThroughHole(const TubeSection& s, const QvVertex& u, float t) const {
  // Within the circle drawn across, the wall is the part's own. Past it, a
  // ray that went out through a hole and in through one of a part beside
  // (facing holes, or a depth misjudged through them) meets no surface on
  // the way; the open space between shows sideways.
  if (!(t > s.r)) return false;
  // Sideways in the section's plane: along d, or along a where u runs
  // along d.
  const QvVertex across = Sub(s.d, Scale(u, QvVertex::Dot(s.d, u)));
  const QvVertex side = QvVertex::Length(across) > 0.5f
                            ? Normalize(across)
                            : Normalize(Sub(s.a, Scale(u, QvVertex::Dot(s.a, u))));
  return CrossesOpen(s.c, u, t, side);
}

void Tubes::OrientStrip(int first, int next, int divisions, int stride) {
  QvView& v = *m_view;
  // The strip's faces, each with the way it runs along the first ring: +1
  // from vertex m to m + 1, -1 back.
  std::vector<std::pair<int, int>> faces;
  double facing = 0.0;
  for (int m = 0; m < divisions; ++m) {
    const int a = first + stride * m, b = first + stride * ((m + 1) % divisions);
    const int c = next + stride * ((m + 1) % divisions);
    for (int f : v.m_vertices[a].faces) {
      if (f < 0 || f >= v.m_numFaces) continue;
      const QvFace& face = v.m_faces[static_cast<size_t>(f)];
      const int n = face.numVerts == 4 ? 4 : 3;
      int runs = 0;
      bool reaches = false;
      for (int k = 0; k < n; ++k) {
        const int here = face.v[k], after = face.v[(k + 1) % n];
        if (here == a && after == b) runs = 1;
        if (here == b && after == a) runs = -1;
        reaches = reaches || here == c;
      }
      if (runs == 0 || !reaches) continue;
      faces.emplace_back(f, runs);
      // How far the face, run forward, faces the way its corners' normals
      // (the reference's, outward) look: its area against their sum.
      const QvVertex& p0 = v.m_vertices[face.v[0]];
      const QvVertex& p1 = v.m_vertices[face.v[1]];
      const QvVertex& p2 = v.m_vertices[face.v[2]];
      const QvVertex& p3 = v.m_vertices[face.v[n - 1]];
      const QvVertex area =
          n == 4 ? Cross(Sub(p2, p0), Sub(p3, p1)) : Cross(Sub(p1, p0), Sub(p2, p0));
      QvVertex normals;
      for (int k = 0; k < n; ++k) {
        const QvVertex& q = v.m_vertices[face.v[k]];
        normals = Add(normals, QvVertex(q.nx, q.ny, q.nz));
      }
      facing += runs * static_cast<double>(QvVertex::Dot(area, normals));
    }
  }
  // Each face was turned to its own corners' normals as it closed; where
  // the tube folds back on a part seen end on, some corners look along the
  // strip and turn one face against the rest. The strip as a whole tells
  // which way it faces.
  const int way = facing < 0.0 ? -1 : 1;
  for (const auto& face : faces)
    if (face.second != way) v.FlipFace(face.first);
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
  for (size_t j = 1; j < m_rings.size(); ++j) {
    OrientStrip(m_rings[j - 1].first, m_rings[j].first, divisions, stride);
    if (sym) OrientStrip(m_rings[j - 1].firstMirror, m_rings[j].firstMirror, divisions, stride);
  }
  if (!m_sections.empty()) edit.Changed(kQvEditRecords);
  Clear();
  m_strokeState = 0;
  edit.Redraw();
}
