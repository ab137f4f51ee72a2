/*
 * Cuts the loaded reference model along a line drawn on screen and turns the cut into closed
 * section strokes. TraceLine casts a row of rays through CreateStabs, then BuildSections links
 * hits of neighbouring rays into chains, lets walkers carry the open chain ends on round the
 * surface, and joins, closes, filters and rotates the resulting lines before SectionsToStrokes
 * hands them over. Stabs, chains and walkers refer to one another by index, so stabs and section
 * lines must keep their order until the walk is over and its lines are copied. The plane normal,
 * camera position and m_stabDistance set early on steer the later stages.
 */
#include "tools/DrawSection.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "geometry/QvGeom.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvOctree.h"
#include "geometry/QvSurfaceExposure.h"
#include "tools/Draw.h"
#include "tools/QvGapWalk.h"
#include "tools/QvSeenSurface.h"
#include "view/QvView.h"

namespace {

constexpr int kLineStrip = 3;
constexpr float kSectionWidth = 2.0f;
constexpr float kWalkedWidth = 1.0f;
constexpr int kRingSteps = 20;
// Crossings this close are the same point.
constexpr double kSamePoint = 1e-12;
// Cell size of the duplicate test's grid.
constexpr double kCell = 1e-3;

DrawVec3 Vec(float x, float y, float z) {
  DrawVec3 v;
  v.x = x, v.y = y, v.z = z;
  return v;
}
DrawVec3 Add(const DrawVec3& a, const DrawVec3& b) { return Vec(a.x + b.x, a.y + b.y, a.z + b.z); }
DrawVec3 Sub(const DrawVec3& a, const DrawVec3& b) { return Vec(a.x - b.x, a.y - b.y, a.z - b.z); }
float Dot(const DrawVec3& a, const DrawVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
DrawVec3 Cross(const DrawVec3& a, const DrawVec3& b) {
  return Vec(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// A zero vector comes back unchanged instead of being divided by zero, so callers can get a result
// that is not of unit length.
DrawVec3 Normalize(const DrawVec3& a) {
  const float len = std::sqrt(Dot(a, a));
  return len > 0.0f ? Vec(a.x / len, a.y / len, a.z / len) : a;
}
float Distance(const DrawVec3& a, const DrawVec3& b) {
  const DrawVec3 d = Sub(a, b);
  return std::sqrt(Dot(d, d));
}
QvVertex ToVertex(const DrawVec3& a) { return QvVertex(a.x, a.y, a.z); }
DrawVec3 FromVertex(const QvVertex& a) { return Vec(a.x, a.y, a.z); }
DrawVec3 PointOf(const QvSketchPoint& p) { return Vec(p.x, p.y, p.z); }

QvSketchPoint MakePoint(const DrawVec3& p, const DrawVec3& n) {
  QvSketchPoint s;
  s.x = p.x, s.y = p.y, s.z = p.z;
  s.nx = n.x, s.ny = n.y, s.nz = n.z;
  return s;
}

// Different cells may share a key. That costs a few extra comparisons but gives no wrong answer,
// since StabPointExists compares the stored points themselves. The unsigned casts make negative
// cells and overflow wrap in a defined way.
uint64_t CellKey(int64_t x, int64_t y, int64_t z) {
  uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
  h ^= static_cast<uint64_t>(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
  return h;
}

// Rounds down rather than towards zero: -0.0005 falls in cell -1 and 0.0005 in cell 0, so the
// cells on both sides of zero have the same width.
int64_t CellOf(double v) { return static_cast<int64_t>(std::floor(v / kCell)); }

// The segment test of the collisions: the foot of p inside one of the
// line's segments but its last, closer than limit.
bool NearLineSegments(const QvSketchLine& line, const DrawVec3& p, float limit) {
  const QvVertex at = ToVertex(p);
  for (int k = 0; k + 2 < line.GetCount(); ++k) {
    const QvSketchPoint& a = line.points[static_cast<size_t>(k)];
    const QvSketchPoint& b = line.points[static_cast<size_t>(k) + 1];
    float d = 0.0f;
    if (QvGeom::PointSegmentDistance(at, QvVertex(a.x, a.y, a.z), QvVertex(b.x, b.y, b.z), &d,
                                     nullptr) &&
        d < limit)
      return true;
  }
  return false;
}

// The format may consume at most two ints, and text beyond 95 characters is cut off.
std::string Format(const char* format, int a, int b) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

// The mark is an int whose bits are kept in a float slot. Read it back through here: taken as a
// float, the slot does not hold the mark's number.
int DrawSection::GetLineMark(const QvSketchLine& line) {
  int v;
  std::memcpy(&v, &line.lineValues[9], sizeof v);
  return v;
}

void DrawSection::SetLineMark(QvSketchLine& line, int mark) {
  std::memcpy(&line.lineValues[9], &mark, sizeof mark);
}

// ---- tracing ------------------------------------------------------------------------

void DrawSection::ClearStabs() {
  for (DrawPatch& s : m_stabs) {
    s.position.clear();
    s.normal.clear();
    s.predecessor.clear();
    s.successor.clear();
    s.previousStab.clear();
    s.nextStab.clear();
    s.chain.clear();
  }
  m_stabs.clear();
  // The grid has to go with the stabs, or points of an earlier trace would make StabPointExists
  // reject hits of the next one.
  m_stabCells.clear();
}

// Looks in every cell touched by a box of kSamePoint around p, so a twin just across a cell border
// is found too. For x = 0 the box spans cells -1 and 0. Floats near 1 lie about 1e-7 apart, so at
// that size the test amounts to equality.
bool DrawSection::StabPointExists(const DrawVec3& p) const {
  const double c[3] = {p.x, p.y, p.z};
  int64_t lo[3], hi[3];
  for (int k = 0; k < 3; ++k) {
    lo[k] = CellOf(c[k] - kSamePoint);
    hi[k] = CellOf(c[k] + kSamePoint);
  }
  for (int64_t x = lo[0]; x <= hi[0]; ++x)
    for (int64_t y = lo[1]; y <= hi[1]; ++y)
      for (int64_t z = lo[2]; z <= hi[2]; ++z) {
        auto it = m_stabCells.find(CellKey(x, y, z));
        if (it == m_stabCells.end()) continue;
        for (const DrawVec3& q : it->second) {
          const double dx = double(q.x) - c[0], dy = double(q.y) - c[1], dz = double(q.z) - c[2];
          if (dx * dx + dy * dy + dz * dz <= kSamePoint * kSamePoint) return true;
        }
      }
  return false;
}

void DrawSection::AddStabPoints(const DrawPatch& stab) {
  for (const DrawVec3& p : stab.position)
    m_stabCells[CellKey(CellOf(p.x), CellOf(p.y), CellOf(p.z))].push_back(p);
}

// Picks the nearest hit of the stab that no chain has claimed yet, strictly closer than
// m_threshold. Hits are served first come, first served, so the order of the calls decides who
// gets a contested one. Without a match it returns -1 and distance holds the threshold, not a
// measured length.
int DrawSection::FindNextStabHit(const DrawVec3& p, int stab, float& distance) const {
  const DrawPatch& s = m_stabs[static_cast<size_t>(stab)];
  float best = m_threshold;
  int found = -1;
  for (int c = 0; c < s.Count(); ++c) {
    if (s.predecessor[static_cast<size_t>(c)] != -1) continue;
    const float d = Distance(p, s.position[static_cast<size_t>(c)]);
    if (d < best) {
      best = d;
      found = c;
    }
  }
  distance = best;
  return found;
}

void DrawSection::TraceLine(int x0, int y0, int x1, int y1) {
  // Stands until BuildSections links two hits and overwrites it with their distance.
  m_stabDistance = 1000.0f;
  Log("Tracing line...\n");
  ClearStabs();
  m_sections.Clear();
  CreateStabs(x0, y0, x1, y1);
  Log("Processing stabs...\n");
  BuildSections();
  Log("Done processing stabs...\n");
}

// Casts one ray per pixel step along the longer screen axis and stores its hits as one stab. The
// camera position and plane normal set here are what the later projections, walks and facing
// values work from.
void DrawSection::CreateStabs(int x0, int y0, int x1, int y1) {
  QvView& view = *m_view;
  m_startX = x0, m_startY = y0, m_endX = x1, m_endY = y1;
  ClearStabs();

  const int height = view.m_viewportHeight;
  int sx = x0, sy = y0, ex = x1, ey = y1;
  // The x loop below counts upwards, so the left end has to come first. The swap also makes the
  // plane normal independent of the drawing direction, unless both ends share the same x.
  if (ex < sx) {
    std::swap(sx, ex);
    std::swap(sy, ey);
  }
  // Turns y over for the rays: with a height of 600, row 100 becomes 500. The trace lambda turns
  // it back when it stores pixelY.
  sy = height - sy;
  ey = height - ey;

  // Stays null without a loaded reference. The rays then leave empty stabs, and BuildSections
  // stops as soon as it finds no section.
  QvOctree* octree = nullptr;
  if (view.m_referenceLoaded && view.m_reference) {
    view.EnsureReferenceOctree();
    octree = view.m_octree;
  }
  if (octree) {
    octree->maxDistance = 1e8f;
    octree->rayMode = RAYMODE_AHEAD;
    octree->cull = 0;
  }
  const QvSurfaceExposure* exposure = octree ? view.Exposure() : nullptr;
  QvVertex eye;
  view.GetCameraPosition(eye);
  m_traceCamera = FromVertex(eye);
  QvVertex r1, r2;
  view.PointRayDirection(static_cast<float>(sx), static_cast<float>(sy), r1);
  view.PointRayDirection(static_cast<float>(ex), static_cast<float>(ey), r2);
  // Both end rays start at the camera, so their cross product is the normal of the plane through
  // the camera and the drawn line. Parallel rays give a zero normal, which ProjectOntoSectionPlane
  // allows for.
  m_planeNormal = Normalize(Cross(FromVertex(r1), FromVertex(r2)));

  Log("Creating stabs...\n");
  const QvObjModel* model = view.m_reference;
  const float origin[3] = {m_traceCamera.x, m_traceCamera.y, m_traceCamera.z};
  std::vector<QvOctreeHit> hits;
  auto vertexNormal = [model](int index) {
    const size_t at = 3 * static_cast<size_t>(index);
    // Indices count from 1, with index 2 reading floats 6 to 8. A missing or out-of-range normal
    // adds nothing to the blend.
    if (index < 1 || at + 2 >= model->normals.size()) return Vec(0, 0, 0);
    return Vec(model->normals[at], model->normals[at + 1], model->normals[at + 2]);
  };
  // Appends a stab even when the ray hits nothing. Neighbours in m_stabs are therefore
  // neighbouring pixel steps, and an empty stab breaks the chains instead of letting them bridge
  // the gap.
  auto trace = [&](float x, float y) {
    DrawPatch stab;
    stab.pixelX = static_cast<int>(x);
    stab.pixelY = height - static_cast<int>(y);
    if (octree) {
      QvVertex dir;
      view.PointRayDirection(x, y, dir);
      const float along[3] = {dir.x, dir.y, dir.z};
      hits.clear();
      octree->RayCastAll(origin, along, hits);
      for (const QvOctreeHit& h : hits) {
        // A wall seen from no side (a shell inside a limb, the hidden
        // side of a garment's thickness) is no part of the section.
        if (exposure && exposure->Sides(h.triangle) == 0) continue;
        const DrawVec3 p = Vec(h.point[0], h.point[1], h.point[2]);
        if (StabPointExists(p)) continue;
        const QvObjTriangle& tri = model->triangles[static_cast<size_t>(h.triangle)];
        // Weights of the triangle's three corners at the hit: u = 0.2 and v = 0.3 give 0.5, 0.2
        // and 0.3, which add up to 1.
        const float w[3] = {1.0f - h.u - h.v, h.u, h.v};
        DrawVec3 n;
        for (int k = 0; k < 3; ++k) {
          const DrawVec3 c = vertexNormal(static_cast<int>(tri.vertexIndices[k]));
          n = Add(n, Vec(c.x * w[k], c.y * w[k], c.z * w[k]));
        }
        n = Normalize(n);
        float turned[3] = {n.x, n.y, n.z};
        // The direction matters beyond display: DropEnclosedSections counts which way these
        // normals point, and SectionsToStrokes derives the facing value from them.
        QvTurnToSeenSide(view, h.triangle, turned);
        stab.position.push_back(p);
        stab.normal.push_back(Vec(turned[0], turned[1], turned[2]));
        // The link lists must stay as long as position, because one hit number indexes them all.
        // -1 stands for no link.
        for (std::vector<int>* links :
             {&stab.predecessor, &stab.successor, &stab.previousStab, &stab.nextStab, &stab.chain})
          links->push_back(-1);
      }
    }
    // Registered after the whole ray is done, so a hit is checked against earlier rays and not
    // against others on its own ray.
    AddStabPoints(stab);
    m_stabs.push_back(std::move(stab));
  };

  int dx = ex - sx, dy = ey - sy;
  // Stepping along the longer axis leaves no gaps between pixels. From (10, 20) to (14, 22) the
  // rays go through x = 10 to 13 with y = 20, 20.5, 21 and 21.5; the end pixel is left out. For a
  // line of no length neither loop runs, so nothing is divided by zero.
  if (dy * dy < dx * dx) {
    for (int x = sx; x < ex; ++x)
      trace(static_cast<float>(x),
            static_cast<float>(x - sx) * static_cast<float>(dy) / static_cast<float>(dx) +
                static_cast<float>(sy));
  } else {
    // The y loop counts upwards too. Swapping the ends reverses the line, so both differences
    // change sign to keep the slope.
    if (ey < sy) {
      std::swap(sx, ex);
      std::swap(sy, ey);
      dx = -dx;
      dy = -dy;
    }
    for (int y = sy; y < ey; ++y)
      trace(static_cast<float>(y - sy) * static_cast<float>(dx) / static_cast<float>(dy) +
                static_cast<float>(sx),
            static_cast<float>(y));
  }
}

// Runs the whole pipeline from stabs to strokes. The first loop goes through the stabs in order,
// so a hit's predecessor link and chain number are already settled when its turn comes.
void DrawSection::BuildSections() {
  m_sections.Clear();
  for (size_t i = 0; i + 1 < m_stabs.size(); ++i) {
    DrawPatch& stab = m_stabs[i];
    DrawPatch& next = m_stabs[i + 1];
    for (int j = 0; j < stab.Count(); ++j) {
      const size_t jj = static_cast<size_t>(j);
      const bool start = stab.predecessor[jj] == -1;
      float d = 0.0f;
      const int k = FindNextStabHit(stab.position[jj], static_cast<int>(i) + 1, d);
      // A hit without a predecessor opens a new line, and its index is passed on through
      // next.chain to the hits that follow.
      if (start) stab.chain[jj] = m_sections.AddLine(kSectionWidth, kLineStrip, nullptr) - 1;
      m_sections.SelectLine(stab.chain[jj]);
      QvSketchPoint p = MakePoint(stab.position[jj], stab.normal[jj]);
      // The first two values flag the start and end of a chain, and slots 5 and 6 keep the pixel
      // the ray went through. Walked points carry -1 there instead.
      p.values[0] = start ? 1.0f : 0.0f;
      p.values[1] = k == -1 ? 1.0f : 0.0f;
      p.SetInt(5, stab.pixelX);
      p.SetInt(6, stab.pixelY);
      m_sections.AddPointFull(p);
      if (k == -1) continue;
      const size_t kk = static_cast<size_t>(k);
      // Each link overwrites the one before, so the last link made sets the distance used for the
      // walkers' steps and collisions and, times three, for the reach of a join.
      m_stabDistance = d;
      next.predecessor[kk] = j;
      next.previousStab[kk] = static_cast<int>(i);
      next.chain[kk] = stab.chain[jj];
      stab.successor[jj] = k;
      stab.nextStab[jj] = static_cast<int>(i) + 1;
    }
  }
  char text[64];
  std::snprintf(text, sizeof text, "Minstabdist: %f\n", m_stabDistance);
  Log(text);
  // Leaves before m_busy is set, so there is nothing to reset on this path.
  if (m_sections.GetCount() == 0) return;

  m_busy = 1;
  WalkSections();
  Log("Walking...");
  m_walkPasses = 0;
  // Walkers normally stop by colliding or by finding no surface; the pass limit ends the loop for
  // any that keep going.
  while (CountActiveWalkers() != 0 && m_walkPasses < kMaxWalkPasses) {
    StepWalkers();
    ++m_walkPasses;
  }
  Log("Done\n");
  // Must wait until the walk is over, because its lines then stop being obstacles of their own and
  // become sections, and must come before ClearWalkData empties them.
  CopyWalkedLines();
  ClearWalkData();

  Log("Cleanup sections...\n");
  m_cleared = 0;
  // Lone hits and walkers that never took a step leave lines of one point. Going backwards keeps
  // the indices still to be visited valid while lines are removed.
  for (int i = m_sections.GetCount() - 1; i >= 0; --i) {
    if (m_sections.GetPointCount(i) != 1) continue;
    m_sections.RemoveLine(i);
    ++m_cleared;
  }
  // Each join removes a line, so the scan ends.
  for (int i = 0; i < m_sections.GetCount();) {
    int partner = -1, kind = 0;
    if (!IsSectionClosed(i) && FindSectionPartner(i, partner, kind)) {
      JoinSections(i, partner, kind);
      // The partner's points are already copied into line i. Removing it moves the later lines
      // down by one, so indices found before this call no longer hold.
      m_sections.RemoveLine(partner);
      i = 1;
      continue;
    }
    ++i;
  }
  m_sections.CleanupLines();
  Log("Close sections...\n");
  // Closing comes after the joins, since FindSectionPartner passes over closed lines. It also
  // gives the loops that the next step compares.
  CloseSections();
  DropEnclosedSections();
  Log("Done\n");
  Log("Get centers...\n");
  // m_starts is indexed by line number, so no line may be added or removed between here and
  // ReindexSections.
  FindSectionStarts();
  Log("Done\n");
  Log("Reindex sections...\n");
  ReindexSections();
  Log("Done\n");
  for (int i = 0; i < m_sections.GetCount(); ++i) m_sections.GetLine(i)->SetPointColour(1, 0, 0);
  m_sections.SelectLine(-1);
  // Logged before SectionsToStrokes, which empties m_sections.
  Log(Format("Created %d sketchlines (cleared %d before)\n", m_sections.GetCount(), m_cleared));
  Log("Merge sections...\n");
  SectionsToStrokes();
  Log("Done\n");
  m_busy = 0;
  if (m_redraw) m_redraw();
}

// ---- completion ---------------------------------------------------------------------

DrawVec3 DrawSection::ProjectOntoSectionPlane(const DrawVec3& p) const {
  // Moves p along the normal until it is level with the camera, which lies in the plane. With
  // normal (0, 0, 1), camera z = 0 and p at z = 5, d is -1 and t is 5, so p lands on z = 0.
  const DrawVec3 dir = Vec(-m_planeNormal.x, -m_planeNormal.y, -m_planeNormal.z);
  const float d = Dot(m_planeNormal, dir);
  // A zero normal describes no plane, so the point is returned as it is.
  if (d > -1e-12f && d < 1e-12f) return p;
  const float t = Dot(m_planeNormal, Sub(m_traceCamera, p)) / d;
  return Add(p, Vec(dir.x * t, dir.y * t, dir.z * t));
}

// Puts a walker on each hit linked on one side only, which is an open end of a chain, heading away
// from its linked neighbour. Hits linked on both sides or on neither get none. Walker i and line i
// of m_walked belong together throughout the walk.
void DrawSection::WalkSections() {
  m_walkers.clear();
  m_walked.Clear();
  for (const DrawPatch& stab : m_stabs) {
    for (int c = 0; c < stab.Count(); ++c) {
      const size_t cc = static_cast<size_t>(c);
      const int pred = stab.predecessor[cc], succ = stab.successor[cc];
      DrawVec3 other;
      if (pred != -1 && succ == -1)
        other =
            m_stabs[static_cast<size_t>(stab.previousStab[cc])].position[static_cast<size_t>(pred)];
      else if (succ != -1 && pred == -1)
        other = m_stabs[static_cast<size_t>(stab.nextStab[cc])].position[static_cast<size_t>(succ)];
      else
        continue;
      const DrawVec3 p = ProjectOntoSectionPlane(stab.position[cc]);
      DrawVec3 n = Normalize(stab.normal[cc]);
      // Projecting the normal's tip and subtracting the foot leaves the part of it that lies in
      // the plane. That part is shorter than 1 when the wall is slanted to the plane, hence the
      // second Normalize.
      n = Normalize(Sub(ProjectOntoSectionPlane(Add(p, n)), p));
      // Two coincident points give no heading. Skipping here, before either list grows, keeps
      // walkers and walked lines paired.
      if (Distance(p, other) <= 1e-12f) continue;
      DrawVec3 d = Sub(p, other);
      d = Normalize(Sub(ProjectOntoSectionPlane(Add(p, d)), p));
      DrawSectionWalker w;
      w.position = p;
      w.normal = n;
      w.direction = d;
      // The chain's line number lets the collision test skip the walker's own chain and tells
      // StepAcrossGap which chain to read on from.
      w.start = stab.chain[cc];
      m_walkers.push_back(w);
      m_walked.AddLine(kWalkedWidth, kLineStrip, nullptr);
      m_walked.AddPointFull(MakePoint(p, n));
    }
  }
}

int DrawSection::CountActiveWalkers() const {
  int n = 0;
  for (const DrawSectionWalker& w : m_walkers) n += w.finished == 0;
  return n;
}

// Tests the other walkers' positions, then the other sections, then the other walked lines.
// Finished walkers still count, so when two meet and the first stops, the second runs into it.
bool DrawSection::WalkerCollides(int walker) const {
  const DrawSectionWalker& w = m_walkers[static_cast<size_t>(walker)];
  for (size_t i = 0; i < m_walkers.size(); ++i)
    if (static_cast<int>(i) != walker &&
        Distance(m_walkers[i].position, w.position) <= m_stabDistance)
      return true;
  for (int l = 0; l < m_sections.GetCount(); ++l) {
    const QvSketchLine& line = *m_sections.GetLine(l);
    // A walker begins at the end of its own chain and would collide at once if that were tested.
    // Coming round to the chain's far end, it can still be stopped by the walker or walked line
    // that started there.
    if (l == w.start || line.GetCount() <= 2) continue;
    if (NearLineSegments(line, w.position, m_stabDistance)) return true;
  }
  for (int l = 0; l < m_walked.GetCount(); ++l) {
    const QvSketchLine& line = *m_walked.GetLine(l);
    if (l == walker || line.GetCount() <= 2) continue;
    if (NearLineSegments(line, w.position, m_stabDistance)) return true;
  }
  return false;
}

// Moves each unfinished walker by one step, or finishes it. They go one after another, so a later
// walker sees the new positions of the earlier ones within the same pass.
void DrawSection::StepWalkers() {
  QvOctree* octree = m_view ? m_view->m_octree : nullptr;
  const QvObjModel* model = m_view ? m_view->m_reference : nullptr;
  for (size_t i = 0; i < m_walkers.size(); ++i) {
    DrawSectionWalker& w = m_walkers[i];
    if (w.finished) continue;
    if (WalkerCollides(static_cast<int>(i))) {
      w.finished = 1;
      continue;
    }
    const float start[3] = {w.position.x, w.position.y, w.position.z};
    const float up[3] = {w.normal.x, w.normal.y, w.normal.z};
    const float forward[3] = {w.direction.x, w.direction.y, w.direction.z};
    float point[3] = {0, 0, 0}, along[3] = {0, 0, 0}, best = 0.0f;
    int triangle = -1;
    // Without an octree or model nothing counts as found, and the walker is left to the gap steps
    // below.
    const int found = octree && model ? QvRingCastSeen(*m_view, start, up, forward, m_stabDistance,
                                                       kRingSteps, point, along, &triangle, &best)
                                      : 0;
    const DrawVec3 q = Vec(point[0], point[1], point[2]);
    // The ring takes the surface nearest the point ahead; by the rim of a
    // gap in the wall that is the wall the walker came along, behind it.
    const bool ahead = Dot(Sub(q, w.position), w.direction) > 0.0f;
    // The negated comparison also rejects a distance that is not a number, and a hit on the spot
    // would give no progress.
    if (!found || triangle < 0 || !(Distance(q, w.position) > 0.0f) || !ahead) {
      // Across a hole or a slot of the scan the walk goes on round the
      // section where the wall would be, for a while.
      DrawVec3 across;
      if (w.gapSteps < kMaxGapSteps && StepAcrossGap(static_cast<int>(i), across)) {
        ++w.gapSteps;
        // The heading is taken from the old position to the new one, so it must be set before the
        // position changes. The normal stays as it was, there being no wall to read one from.
        w.direction = Normalize(Sub(across, w.position));
        w.position = across;
        QvSketchLine* line = m_walked.GetLine(static_cast<int>(i));
        if (line) line->AddPoint(MakePoint(w.position, w.normal));
        continue;
      }
      w.finished = 1;
      continue;
    }
    // Back on a wall the count starts again, so kMaxGapSteps limits each gap and not the walk as a
    // whole.
    w.gapSteps = 0;
    float seen[3];
    QvSeenNormal(*m_view, triangle, seen);
    const DrawVec3 m = Vec(seen[0], seen[1], seen[2]);
    // Position, normal and heading are all brought back into the plane; otherwise small offsets
    // would add up and the walk would drift off the section.
    w.position = ProjectOntoSectionPlane(q);
    w.normal = Sub(ProjectOntoSectionPlane(Add(w.position, m)), w.position);
    w.direction = Sub(ProjectOntoSectionPlane(Add(w.position, Vec(along[0], along[1], along[2]))),
                      w.position);
    QvSketchLine* line = m_walked.GetLine(static_cast<int>(i));
    // The stored point gets the wall's own normal, not the one flattened into the plane that
    // steers the walker.
    if (line) line->AddPoint(MakePoint(w.position, m));
  }
}

// Gathers up to 40 points behind the walker, newest first, for QvStepRoundWalk to continue from.
// next is written only on success; on failure StepWalkers finishes the walker.
bool DrawSection::StepAcrossGap(int walker, DrawVec3& next) const {
  const DrawSectionWalker& w = m_walkers[static_cast<size_t>(walker)];
  // The walker's own points, newest first, then the chain it started from,
  // from the end it started at.
  constexpr size_t kFitted = 40;
  std::vector<QvVertex> fitted;
  const QvSketchLine* walked = m_walked.GetLine(walker);
  if (walked)
    for (size_t k = walked->points.size(); k-- > 0 && fitted.size() < kFitted;)
      fitted.emplace_back(walked->points[k].x, walked->points[k].y, walked->points[k].z);
  const QvSketchLine* chain = w.start >= 0 ? m_sections.GetLine(w.start) : nullptr;
  if (chain && !chain->points.empty() && walked && !walked->points.empty()) {
    const QvSketchPoint& first = walked->points.front();
    const QvSketchPoint& a = chain->points.front();
    const QvSketchPoint& b = chain->points.back();
    auto d2 = [&first](const QvSketchPoint& p) {
      const float dx = p.x - first.x, dy = p.y - first.y, dz = p.z - first.z;
      return dx * dx + dy * dy + dz * dz;
    };
    // The walk began at one end of the chain, and the nearer end tells which. Reading the chain
    // from that end keeps the points in order going backwards from the walker.
    const bool fromBack = d2(b) <= d2(a);
    const size_t n = chain->points.size();
    for (size_t k = 0; k < n && fitted.size() < kFitted; ++k) {
      const QvSketchPoint& p = chain->points[fromBack ? n - 1 - k : k];
      fitted.emplace_back(p.x, p.y, p.z);
    }
  }
  QvVertex at;
  if (!QvStepRoundWalk(fitted, QvVertex(m_traceCamera.x, m_traceCamera.y, m_traceCamera.z),
                       QvVertex(m_planeNormal.x, m_planeNormal.y, m_planeNormal.z),
                       QvVertex(w.position.x, w.position.y, w.position.z), m_stabDistance, at))
    return false;
  next = ProjectOntoSectionPlane(Vec(at.x, at.y, at.z));
  return true;
}

void DrawSection::CopyWalkedLines() {
  for (int l = 0; l < m_walked.GetCount(); ++l) {
    const QvSketchLine& walked = *m_walked.GetLine(l);
    m_sections.AddLine(kSectionWidth, kLineStrip, nullptr);
    for (QvSketchPoint p : walked.points) {
      // -1 marks a point that came from a walk and has no pixel. DropEnclosedSections and
      // FindSectionStarts tell the two kinds of point apart by it.
      p.SetInt(5, -1);
      p.SetInt(6, -1);
      m_sections.AddPointFull(p);
    }
  }
}

void DrawSection::ClearWalkData() {
  m_walked.Clear();
  m_walkers.clear();
  ClearStabs();
}

bool DrawSection::IsSectionClosed(int line) const {
  const QvSketchLine& l = *m_sections.GetLine(line);
  // A single point is its own front and back and would otherwise pass as closed.
  if (l.GetCount() <= 1) return false;
  return Distance(PointOf(l.points.front()), PointOf(l.points.back())) <= 1e-12f;
}

// Finds the open line with an end nearest to either end of this one, strictly within three times
// m_stabDistance: 0.02 gives a reach of 0.06. The kind is 1 for first to first, 2 for last to
// last, 3 for first to last and 4 for last to first. partner and kind are left untouched when it
// returns 0.
int DrawSection::FindSectionPartner(int line, int& partner, int& kind) const {
  const QvSketchLine& self = *m_sections.GetLine(line);
  if (self.GetCount() == 0) return 0;
  const DrawVec3 first = PointOf(self.points.front()), last = PointOf(self.points.back());
  float best = 3.0f * m_stabDistance;
  int found = 0;
  for (int o = 0; o < m_sections.GetCount(); ++o) {
    if (o == line || IsSectionClosed(o)) continue;
    const QvSketchLine& other = *m_sections.GetLine(o);
    if (other.GetCount() == 0) continue;
    const DrawVec3 ofirst = PointOf(other.points.front()), olast = PointOf(other.points.back());
    const float d[4] = {Distance(first, ofirst), Distance(last, olast), Distance(first, olast),
                        Distance(last, ofirst)};
    for (int k = 0; k < 4; ++k) {
      if (d[k] >= best) continue;
      best = d[k];
      partner = o;
      kind = k + 1;
      found = 1;
    }
  }
  return found;
}

// Reversals bring the two matching ends together before the partner is appended. For kind 3, self
// turns so that its first point comes last, and the partner so that its last comes first. The
// partner may be left reversed; the caller removes it.
void DrawSection::JoinSections(int line, int partner, int kind) {
  QvSketchLine& self = *m_sections.GetLine(line);
  QvSketchLine& other = *m_sections.GetLine(partner);
  auto append = [&](int count) {
    for (int k = 0; k < count; ++k) self.AddPoint(other.points[static_cast<size_t>(k)]);
  };
  switch (kind) {
    case 1:
      self.Reverse();
      append(other.GetCount() - 1);
      break;
    case 2:
      other.Reverse();
      append(other.GetCount() - 1);
      break;
    case 3:
      self.Reverse();
      other.Reverse();
      append(other.GetCount());
      break;
    case 4:
      append(other.GetCount());
      break;
    default:
      break;
  }
}

void DrawSection::CloseSections() {
  for (int l = 0; l < m_sections.GetCount(); ++l) {
    QvSketchLine& line = *m_sections.GetLine(l);
    // Passes a copy of the first point, so the argument does not refer into the list that is
    // growing.
    if (line.GetCount() > 0) line.AddPoint(QvSketchPoint(line.points.front()));
  }
}

// Removes a loop when its seen sides face outwards and more than half of its points lie inside a
// loop of larger area. The work is done in 2D coordinates on the section plane.
void DrawSection::DropEnclosedSections() {
  // Axes of the section plane.
  const DrawVec3 n = Normalize(m_planeNormal);
  // Picks a world axis well away from the normal, so the cross product does not vanish. Below 0.6
  // the x axis is at least 53 degrees off; otherwise y is, by at least 36 degrees.
  const DrawVec3 pick = std::fabs(n.x) < 0.6f ? Vec(1, 0, 0) : Vec(0, 1, 0);
  const DrawVec3 e1 = Normalize(Cross(n, pick));
  const DrawVec3 e2 = Cross(n, e1);
  struct Loop {
    std::vector<double> x, y;
    double area = 0.0;
    bool facesOut = false;  // its seen sides face away from its middle
  };
  std::vector<Loop> loops(static_cast<size_t>(m_sections.GetCount()));
  for (int l = 0; l < m_sections.GetCount(); ++l) {
    Loop& loop = loops[static_cast<size_t>(l)];
    for (const QvSketchPoint& p : m_sections.GetLine(l)->points) {
      const DrawVec3 d = Sub(PointOf(p), m_traceCamera);
      loop.x.push_back(Dot(d, e1));
      loop.y.push_back(Dot(d, e2));
    }
    const size_t count = loop.x.size();
    for (size_t k = 0; k < count; ++k) {
      const size_t j = (k + 1) % count;
      // Twice the signed area, summed edge by edge: a square of side 2 adds up to 8 in size and is
      // halved to 4 below. The absolute value there makes the loop's direction irrelevant.
      loop.area += loop.x[k] * loop.y[j] - loop.x[j] * loop.y[k];
    }
    loop.area = std::fabs(0.5 * loop.area);
    // How its crossings' seen sides face, by the stabs' own (the walks'
    // take the front of a wall seen from neither side).
    double cx = 0.0, cy = 0.0;
    for (size_t k = 0; k < count; ++k) cx += loop.x[k], cy += loop.y[k];
    if (count > 0) cx /= static_cast<double>(count), cy /= static_cast<double>(count);
    const std::vector<QvSketchPoint>& points = m_sections.GetLine(l)->points;
    int votes[2][2] = {{0, 0}, {0, 0}};  // [stab][out]
    for (size_t k = 0; k < count; ++k) {
      const QvSketchPoint& p = points[k];
      const DrawVec3 normal = Vec(p.nx, p.ny, p.nz);
      // Positive where the normal points away from the loop's middle, negative where it points
      // towards it. Exactly zero casts no vote.
      const double out = (loop.x[k] - cx) * Dot(normal, e1) + (loop.y[k] - cy) * Dot(normal, e2);
      if (out == 0.0) continue;
      ++votes[p.GetInt(5) != -1 ? 1 : 0][out > 0.0 ? 1 : 0];
    }
    // If any stab point voted, the walked points are ignored: 5 out against 3 in among the stabs
    // decides, whatever the walk says. A tie counts as not facing out, so the loop stays.
    const int* by = votes[1][0] + votes[1][1] > 0 ? votes[1] : votes[0];
    loop.facesOut = by[1] > by[0];
  }
  // Even-odd: whether the point lies inside the loop's polygon.
  auto inside = [](const Loop& loop, double x, double y) {
    bool in = false;
    const size_t count = loop.x.size();
    for (size_t k = 0, j = count - 1; k < count; j = k++) {
      const double yk = loop.y[k], yj = loop.y[j];
      // Skips edges that do not cross the height y. Counting one end as inclusive and the other
      // not makes a shared corner count once, and level edges never reach the division below.
      if ((yk > y) == (yj > y)) continue;
      const double cross = loop.x[k] + (y - yk) * (loop.x[j] - loop.x[k]) / (yj - yk);
      if (x < cross) in = !in;
    }
    return in;
  };
  std::vector<char> enclosed(loops.size(), 0);
  for (size_t a = 0; a < loops.size(); ++a) {
    // A loop whose seen sides face into it bounds a way through the part
    // (a ring's hole), seen from outside: it stays.
    if (!loops[a].facesOut) continue;
    for (size_t b = 0; b < loops.size() && !enclosed[a]; ++b) {
      // The area must be strictly larger, so two loops of equal area cannot remove each other and
      // the largest always stays.
      if (a == b || loops[b].x.size() < 3 || !(loops[a].area < loops[b].area)) continue;
      size_t in = 0;
      for (size_t k = 0; k < loops[a].x.size(); ++k)
        in += inside(loops[b], loops[a].x[k], loops[a].y[k]) ? 1 : 0;
      // More than half, in whole numbers: of 10 points, 6 must be inside and 5 are not enough.
      enclosed[a] = 2 * in > loops[a].x.size();
    }
  }
  for (int l = m_sections.GetCount() - 1; l >= 0; --l)
    if (enclosed[static_cast<size_t>(l)]) m_sections.RemoveLine(l);
}

// Chooses where each loop begins: among its ray points less than 4 pixels from the average pixel,
// the one nearest the camera. Loops without such a point keep index 0.
void DrawSection::FindSectionStarts() {
  m_starts.assign(static_cast<size_t>(m_sections.GetCount()), 0);
  for (int l = 0; l < m_sections.GetCount(); ++l) {
    const QvSketchLine& line = *m_sections.GetLine(l);
    long sumX = 0, sumY = 0;
    int count = 0;
    for (const QvSketchPoint& p : line.points) {
      if (p.GetInt(5) == -1 || p.GetInt(6) == -1) continue;
      sumX += p.GetInt(5);
      sumY += p.GetInt(6);
      ++count;
    }
    // With no ray points the centre is a placeholder, and the loop below skips every point anyway.
    const int cx = count ? static_cast<int>(sumX / count) : 0;
    const int cy = count ? static_cast<int>(sumY / count) : 0;
    float best = 10000.0f;
    for (int k = 0; k < line.GetCount(); ++k) {
      const QvSketchPoint& p = line.points[static_cast<size_t>(k)];
      if (p.GetInt(5) == -1 || p.GetInt(6) == -1) continue;
      const float px = static_cast<float>(p.GetInt(5) - cx),
                  py = static_cast<float>(p.GetInt(6) - cy);
      // An offset of (3, 2) is about 3.6 pixels and passes; (4, 0) does not.
      if (std::sqrt(px * px + py * py) >= 4.0f) continue;
      const float d = Distance(PointOf(p), m_traceCamera);
      if (d < best) {
        best = d;
        m_starts[static_cast<size_t>(l)] = k;
      }
    }
  }
}

// Rotates each line so that its chosen start comes first. A B C D A with start 2 becomes C D A A
// B, which no longer ends where it begins; SectionsToStrokes closes it again. The lines are
// rebuilt in a copy because m_sections is cleared before it is refilled.
void DrawSection::ReindexSections() {
  std::vector<std::vector<QvSketchPoint>> lines;
  for (int l = 0; l < m_sections.GetCount(); ++l) {
    const std::vector<QvSketchPoint>& points = m_sections.GetLine(l)->points;
    const size_t start = l < static_cast<int>(m_starts.size())
                             ? static_cast<size_t>(m_starts[static_cast<size_t>(l)])
                             : 0;
    std::vector<QvSketchPoint> rotated(points.begin() + static_cast<long>(start), points.end());
    rotated.insert(rotated.end(), points.begin(), points.begin() + static_cast<long>(start));
    lines.push_back(std::move(rotated));
  }
  m_sections.Clear();
  for (const std::vector<QvSketchPoint>& points : lines) {
    m_sections.AddLine(kSectionWidth, kLineStrip, nullptr);
    for (const QvSketchPoint& p : points) m_sections.AddPointFull(p);
  }
}

void DrawSection::SectionsToStrokes() {
  for (int l = 0; l < m_sections.GetCount(); ++l) {
    QvSketchLine& section = *m_sections.GetLine(l);
    section.RemoveClosePoints(m_threshold);
    // Thinning may leave nothing, and the code below needs a first point to close the stroke.
    if (section.GetCount() == 0) continue;
    const QvSketchLine* previous = nullptr;
    // Searches from the newest stroke back, before the new one is added, so it finds the latest
    // earlier section. That may be one added by this same loop.
    for (int s = m_strokes->GetCount() - 1; s >= 0 && !previous; --s)
      if (GetLineMark(*m_strokes->GetLine(s)) == kSectionMark) previous = m_strokes->GetLine(s);
    m_strokes->AddLine(kSectionWidth, kLineStrip, nullptr);
    QvSketchLine& stroke = *m_strokes->GetCurrentLine();
    // Each point keeps how it faced the eye: the loop's front and back.
    for (QvSketchPoint p : section.points) {
      const DrawVec3 normal = Normalize(Vec(p.nx, p.ny, p.nz));
      const DrawVec3 toEye = Normalize(Sub(m_traceCamera, PointOf(p)));
      // The cosine between the normal and the direction to the eye: 1 faces the camera, 0 is
      // edge-on and -1 faces away.
      p.values[QvSketchLine::kFacing] = Dot(normal, toEye);
      stroke.AddPoint(p);
    }
    stroke.AddPoint(QvSketchPoint(stroke.points.front()));
    SetLineMark(stroke, kSectionMark);
    // A negative dot product means the two sections start off in opposite directions. Reversing
    // the new stroke makes consecutive sections run the same way.
    if (previous && QvVertex::Dot(previous->GetDirection(0, 5), section.GetDirection(0, 5)) < 0.0f)
      stroke.Reverse();
  }
  m_sections.Clear();
  if (m_refreshPreview) m_refreshPreview();
}

// ---- Draw's hand-over to the trace ------------------------------------------------------

void Draw::TraceSectionLine() {
  if (!m_view) return;
  DrawSection& trace = m_sectionTrace;
  // The settings are handed over on each trace, so a changed view or threshold takes effect on the
  // next one.
  trace.m_view = m_view;
  trace.m_strokes = &m_strokes;
  trace.m_threshold = m_treshold;
  // The callbacks hold a pointer to this Draw and must not be called once it is gone.
  trace.m_log = [this](const std::string& text) { Log(text); };
  trace.m_refreshPreview = [this] { RefreshPreview(); };
  trace.m_redraw = [this] { Redraw(); };
  trace.TraceLine(m_sectionStart[0], m_sectionStart[1], m_sectionEnd[0], m_sectionEnd[1]);
}
