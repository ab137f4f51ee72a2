// Draw's sweeps: at evenly spaced places along a sweep stroke a walker goes
// round the reference in the plane across the stroke until it comes back to
// its start; each closed walk is resampled into a ring of vertices, and the
// rings of one stroke are joined point by point into a tube of quads.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/QvObjModel.h"
#include "geometry/QvOctree.h"
#include "scene/QvEditStep.h"
#include "tools/Draw.h"
#include "tools/QvGapWalk.h"
#include "tools/QvSeenSurface.h"
#include "view/QvView.h"

namespace {

// Logged when a walk runs far longer than the others of its sweep.
constexpr char kWalkTooLong[] = "Walk too long\n";
// Logged when a closed walk turned back and went round nothing.
constexpr char kWalkRoundsNothing[] = "Walk rounds nothing\n";

DrawPoint Sub(const DrawPoint& a, const DrawPoint& b) {
  DrawPoint r;
  r.x = a.x - b.x, r.y = a.y - b.y, r.z = a.z - b.z;
  return r;
}

float Dot(const DrawPoint& a, const DrawPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

DrawPoint Cross(const DrawPoint& a, const DrawPoint& b) {
  DrawPoint r;
  r.x = a.y * b.z - a.z * b.y;
  r.y = a.z * b.x - a.x * b.z;
  r.z = a.x * b.y - a.y * b.x;
  return r;
}

// A zero vector stays zero.
DrawPoint Normalize(DrawPoint a) {
  const float l = std::sqrt(Dot(a, a));
  if (l > 0.0f) a.x /= l, a.y /= l, a.z /= l;
  return a;
}

float Distance2(const DrawPoint& a, const DrawPoint& b) {
  const DrawPoint d = Sub(a, b);
  return Dot(d, d);
}

// The vector with its part along the plane normal taken away.
DrawPoint IntoPlane(const DrawPoint& v, const DrawPoint& normal) {
  const float nn = Dot(normal, normal);
  if (nn == 0.0f) return v;
  const float f = Dot(v, normal) / nn;
  DrawPoint r = v;
  r.x -= f * normal.x, r.y -= f * normal.y, r.z -= f * normal.z;
  return r;
}

// The next point a step on from a walker's last round the circle its last
// points on the wall lie on.
bool StepRoundWalk(const DrawWalker& w, float step, DrawPoint& next) {
  constexpr size_t kFitted = 40;
  std::vector<QvVertex> fitted;
  for (size_t i = w.path.size(); i-- > 0 && fitted.size() < kFitted;) {
    if (i > w.onWall.size() || (i > 0 && !w.onWall[i - 1])) continue;
    fitted.emplace_back(w.path[i].x, w.path[i].y, w.path[i].z);
  }
  const DrawPoint& last = w.path.back();
  QvVertex at;
  if (!QvStepRoundWalk(fitted, QvVertex(w.planePoint.x, w.planePoint.y, w.planePoint.z),
                       QvVertex(w.planeNormal.x, w.planeNormal.y, w.planeNormal.z),
                       QvVertex(last.x, last.y, last.z), step, at))
    return false;
  next = last;
  next.x = at.x, next.y = at.y, next.z = at.z;
  return true;
}

DrawPoint FromSketch(const QvSketchPoint& p) {
  DrawPoint r;
  r.x = p.x, r.y = p.y, r.z = p.z;
  r.nx = p.nx, r.ny = p.ny, r.nz = p.nz;
  return r;
}

DrawPoint Normal(const QvSketchPoint& p) {
  DrawPoint r;
  r.x = p.nx, r.y = p.ny, r.z = p.nz;
  return r;
}

// How many points of a closed walk make one lap: up to where it first
// comes back nearest its start. A walk whose way across a hole passed its
// start a little too far off to end there goes round again, and a ring
// sampled over both laps would fold over itself.
size_t OneLap(const std::vector<DrawPoint>& path, float step) {
  const float away2 = 16.0f * step * step;
  bool left = false;
  size_t best = path.size();
  float bestD2 = 0.0f;
  for (size_t i = 1; i < path.size(); ++i) {
    const float d2 = Distance2(path[i], path[0]);
    if (!left) {
      left = d2 > away2;
      continue;
    }
    if (d2 <= away2) {
      if (best == path.size() || d2 < bestD2) best = i, bestD2 = d2;
    } else if (best != path.size()) {
      return best + 1;  // back by its start, and away again
    }
  }
  return path.size();
}

// Twice the area the first `count` points of a closed walk sweep round their
// middle, seen along the axis: positive where they turn counterclockwise
// about it.
float TurnRound(const std::vector<DrawPoint>& path, size_t count, const DrawPoint& axis) {
  const size_t n = std::min(count, path.size());
  if (n < 3) return 0.0f;
  DrawPoint middle;
  for (size_t k = 0; k < n; ++k)
    middle.x += path[k].x, middle.y += path[k].y, middle.z += path[k].z;
  middle.x /= static_cast<float>(n), middle.y /= static_cast<float>(n),
      middle.z /= static_cast<float>(n);
  float turn = 0.0f;
  for (size_t k = 0; k < n; ++k) {
    const DrawPoint a = Sub(path[k], middle), b = Sub(path[(k + 1) % n], middle);
    turn += Dot(Cross(a, b), axis);
  }
  return turn;
}

int Percent(int i, int count) {
  return count > 0 ? static_cast<int>(static_cast<float>(i) * 100.0f / static_cast<float>(count))
                   : 0;
}

}  // namespace

void Draw::ProcessSweeps(int commit) {
  if (!m_view) return;
  QvView& v = *m_view;
  QvEditStep step(v);
  Progress(1, "Sweeping...");
  m_sweepStarts.Clear();
  m_sweepDirections.Clear();
  m_walkers.clear();
  m_sweepSteps = GetInt("sweepsteps");
  if (m_sweepSteps < 2) {
    Progress(100, "Sweeping...");
    return;
  }
  GenSweepStartPoints();
  GenSweepDirections();
  Redraw();
  const int groups = m_sweepStarts.GetCount();
  for (int h = 0; h < groups; ++h) {
    const QvSketchLine* starts = m_sweepStarts.GetLine(h);
    const QvSketchLine* directions = m_sweepDirections.GetLine(h);
    for (int k = 0; k < starts->GetCount(); ++k) {
      DrawWalker w;
      w.position = FromSketch(starts->points[k]);
      w.normal = Normal(directions->points[k]);
      w.direction = FromSketch(directions->points[k]);
      w.direction.nx = w.direction.ny = w.direction.nz = 0.0f;
      w.startIndex = k;
      w.group = h;
      w.planePoint = w.position;
      w.planeNormal = w.normal;
      w.path.push_back(w.position);
      w.directions.push_back(w.direction);
      m_walkers.push_back(w);
    }
  }

  int shown = 0, passes = 0;
  const int all = static_cast<int>(m_walkers.size());
  while (CountActiveSweepWalkers() > 0) {
    if (passes >= m_maxWalkPasses) {
      // A walker that neither closes nor stalls nor outgrows its neighbours
      // would walk forever; what has not finished by now is dropped.
      LogF("Walk stopped after %d passes\n", passes);
      for (DrawWalker& w : m_walkers)
        if (!w.finished) w.finished = 1, w.valid = 0;
      break;
    }
    const int progress = 100 - 100 * CountActiveSweepWalkers() / all;
    if (progress - shown > 10) {
      Progress(progress, "Sweeping...");
      shown = progress;
    }
    Walk();
    ++passes;
  }
  Progress(100, "Sweeping...");
  for (int i = 0; i < 10; ++i) Redraw();
  // A walker is weighed against the others while they walk; one that ended
  // first (back at its start after a way round the limb beside, say) is
  // weighed again against the whole walks of the rest, when there are any.
  std::vector<char> tooLong(m_walkers.size(), 0);
  for (size_t i = 0; i < m_walkers.size(); ++i) {
    const DrawWalker& w = m_walkers[i];
    const int others = AverageWalkLength(static_cast<int>(i), w.group);
    tooLong[i] = w.valid && others > 0 && 2 * others < static_cast<int>(w.path.size());
  }
  for (size_t i = 0; i < m_walkers.size(); ++i) {
    if (!tooLong[i]) continue;
    Log(kWalkTooLong);
    m_walkers[i].valid = 0;
  }
  // A walk that turned back (at a crack, say) and came to its start along
  // its own way encloses next to nothing: no way round the limb. One round
  // a circle encloses its length squared over 4 pi, round a limb flattened
  // to a third still two thirds of that.
  constexpr float kLeastRoundness = 0.025f;
  for (DrawWalker& w : m_walkers) {
    if (!w.valid) continue;
    const size_t lap = OneLap(w.path, m_treshold);
    const float length = static_cast<float>(lap) * m_treshold;
    if (std::fabs(0.5f * TurnRound(w.path, lap, w.planeNormal)) >=
        kLeastRoundness * length * length)
      continue;
    Log(kWalkRoundsNothing);
    w.valid = 0;
  }
  Log("Clear invalid sweeps...\n");
  std::vector<DrawWalker> kept;
  for (DrawWalker& w : m_walkers)
    if (w.valid) kept.push_back(std::move(w));
  m_walkers.swap(kept);
  Log("Done\n");
  if (!commit) return;

  Progress(1, "Processing Sweeps...");
  Log("Processing Sweeps...\n");
  shown = 1;
  for (int g = 0; g < groups; ++g) {
    const int progress = Percent(g, groups);
    if (progress - shown > 10) {
      Progress(progress, "Processing Sweeps...");
      shown = progress;
    }
    std::vector<int> members;
    for (int i = 0; i < static_cast<int>(m_walkers.size()); ++i)
      if (m_walkers[i].group == g) members.push_back(i);
    LogF("Sweep group %d has %d lines\n", g, static_cast<int>(members.size()));
    if (members.empty()) continue;
    QvSketch loops, resampled;
    for (int i : members) {
      loops.AddLine(2.0f, 3, nullptr);
      const std::vector<DrawPoint>& path = m_walkers[i].path;
      const size_t lap = OneLap(path, m_treshold);
      for (size_t k = 0; k < lap; ++k) {
        const DrawPoint& p = path[k];
        loops.AddPoint(p.x, p.y, p.z, p.nx, p.ny, p.nz, 1.0f, 1.0f, 1.0f, 0, nullptr);
      }
    }
    // Loops walked in opposite senses are turned alike, so that the edges
    // between rings join corresponding points and the faces between them
    // are wound alike. The sense is each loop's turn round the stroke: the
    // way its first steps went says little where it starts on a flattened
    // limb's narrow edge and turns round it at once.
    auto sense = [this, &members](int l) {
      const DrawWalker& w = m_walkers[members[static_cast<size_t>(l)]];
      return TurnRound(w.path, OneLap(w.path, m_treshold), w.planeNormal) >= 0.0f;
    };
    const bool sense0 = sense(0);
    for (int l = 0; l < loops.GetCount(); ++l)
      if (sense(l) != sense0) loops.GetLine(l)->Reverse();
    // The loop's end lies near its start and is not sampled again.
    for (int l = 0; l < loops.GetCount(); ++l) {
      resampled.AddLine(2.0f, 3, nullptr);
      for (int u = 0; u < m_sweepSteps; ++u) {
        QvSketchPoint p;
        loops.SampleLine(l, static_cast<float>(u) / static_cast<float>(m_sweepSteps), p, 0);
        resampled.AddPointFull(p);
      }
    }
    BuildRings(g, 0, resampled);
    if (v.m_symmetryOn) BuildRings(g, 1, resampled);
  }
  step.Changed(kQvEditRecords);
  Log("Done\n");
  Progress(100, "Processing Sweeps...");
}

void Draw::BuildRings(int group, int mirrored, QvSketch& resampled) {
  QvView& v = *m_view;
  const int steps = m_sweepSteps;
  for (int w = 0; w < resampled.GetCount(); ++w) {
    QvSketchLine* ring = resampled.GetLine(w);
    int n = v.m_numVertices;
    for (int r = 0; r < ring->GetCount(); ++r) {
      QvSketchPoint p = ring->points[r];
      LogF("Add vertex %d with index %d for sweep %d from group %d\n", r, v.m_numVertices, w,
           group);
      float position[3] = {p.x, p.y, p.z}, normal[3] = {p.nx, p.ny, p.nz};
      if (mirrored && v.GetActiveSymPlane() >= 0) {
        v.MirrorPointSnap(position, p.x, p.y, p.z, -1);
        const int onPlane = v.m_onPlane;
        v.MirrorDirection(normal, p.nx, p.ny, p.nz, -1);
        v.m_onPlane = onPlane;
      }
      AddVertex(position[0], position[1], position[2], normal[0], normal[1], normal[2]);
      n = v.m_numVertices;
      if (r > 0) AddEdge(n - 1, n - 2);
      p.SetInt(0, n - 1);
      ring->SetPoint(r, p);
      if (w > 0) {
        AddEdge(n - 1, n - 1 - steps);
        LogF("Inter sweep edge from %d to %d\n", n - 1, n - 1 - steps);
      }
    }
    if (ring->GetCount() > 2) AddEdge(n - 1, n - steps);
    Log("\n");
  }
}

void Draw::GenSweepStartPoints() {
  if (m_numPoints < 2 || m_strokes.GetCount() == 0 || m_sweepSteps == 0) return;
  Log("Gen Sweep Start Points\n");
  for (int i = 0; i < m_strokes.GetCount(); ++i) {
    if (KindOf(i) != kSweep) continue;
    m_sweepStarts.AddLine(2.0f, 3, nullptr);
    for (int j = 0; j < m_numPoints; ++j) {
      QvSketchPoint p;
      m_strokes.SampleLine(i, static_cast<float>(j) / static_cast<float>(m_numPoints - 1), p, 0);
      m_sweepStarts.AddPointFull(p);
    }
  }
}

void Draw::GenSweepDirections() {
  for (int h = 0; h < m_sweepStarts.GetCount(); ++h) {
    const QvSketchLine* starts = m_sweepStarts.GetLine(h);
    m_sweepDirections.AddLine(2.0f, 3, nullptr);
    const int n = starts->GetCount();
    for (int a = 0; a < n; ++a) {
      const DrawPoint normal = Normalize(Normal(starts->points[a]));
      const int before = a == 0 ? 0 : a - 1;
      const int after = a == 0 ? 1 : (a == n - 1 ? a : a + 1);
      if (after >= n) break;
      const DrawPoint t =
          Normalize(Sub(FromSketch(starts->points[after]), FromSketch(starts->points[before])));
      const DrawPoint b = Normalize(Cross(t, normal));
      QvSketchPoint p;
      p.x = b.x, p.y = b.y, p.z = b.z;
      p.nx = t.x, p.ny = t.y, p.nz = t.z;
      m_sweepDirections.AddPointFull(p);
    }
  }
}

void Draw::Walk() {
  QvView& v = *m_view;
  for (int i = 0; i < static_cast<int>(m_walkers.size()); ++i) {
    if (m_walkers[i].finished) continue;
    m_walkers[i].finished = CheckWalkEnd(i);
    if (m_walkers[i].finished) continue;
    DrawWalker& w = m_walkers[i];
    const float start[3] = {w.position.x, w.position.y, w.position.z};
    const float up[3] = {w.normal.x, w.normal.y, w.normal.z};
    const float forward[3] = {w.direction.x, w.direction.y, w.direction.z};
    float point[3] = {0.0f, 0.0f, 0.0f}, along[3] = {0.0f, 0.0f, 0.0f}, best = 0.0f;
    int triangle = -1;
    // Seen sides only: a shell behind the wall, or the inside of the limb
    // through a hole, is no step of the walk, and a patch wound the other
    // way is walked over like the rest.
    bool plain = true;
    int found = QvRingCastSeen(v, start, up, forward, m_treshold, 20, point, along, &triangle,
                               &best, &plain);
    // At the rim of a hole or a slot, with no wall ahead, the nearest wall
    // the ring meets may lie behind: the limb's inside, or the rim the walk
    // just left, a front seen from outside like any other (so on a limb
    // with open ends). A step back against the way the last steps went is
    // no step round the limb. On a front seen from outside only the last
    // step counts, so that a walk round a part a few steps thick goes on as
    // it always has. Only a step that moves half a step in the walker's
    // plane, after a way of half a step, is judged: a walk's first step,
    // cast about the stroke's tangent, stays about where it started, and a
    // cast that meets the wall off the plane hardly moves the walker in it;
    // a sign taken from either would be noise.
    const size_t walked = w.path.size();
    if (found && walked >= 2) {
      DrawPoint next;
      next.x = point[0], next.y = point[1], next.z = point[2];
      const size_t span = plain ? 1 : 5;
      const size_t back = walked - 1 > span ? walked - 1 - span : 0;
      const DrawPoint before = IntoPlane(Sub(w.path[walked - 1], w.path[back]), w.planeNormal);
      const DrawPoint ahead = IntoPlane(Sub(next, w.path[walked - 1]), w.planeNormal);
      const float half2 = 0.25f * m_treshold * m_treshold;
      if (Dot(before, before) >= half2 && Dot(ahead, ahead) >= half2 && Dot(before, ahead) < 0.0f)
        found = 0;
    }
    if (found) {
      float seen[3];
      QvSeenNormal(v, triangle, seen);
      DrawPoint hitNormal;
      hitNormal.x = seen[0], hitNormal.y = seen[1], hitNormal.z = seen[2];
      DrawPoint position;
      position.x = point[0], position.y = point[1], position.z = point[2];
      // Into the walker's plane, along the plane normal.
      const DrawPoint offset = IntoPlane(Sub(position, w.planePoint), w.planeNormal);
      w.position.x = w.planePoint.x + offset.x;
      w.position.y = w.planePoint.y + offset.y;
      w.position.z = w.planePoint.z + offset.z;
      w.position.nx = hitNormal.x, w.position.ny = hitNormal.y, w.position.nz = hitNormal.z;
      w.normal = IntoPlane(hitNormal, w.planeNormal);
      DrawPoint direction;
      direction.x = along[0], direction.y = along[1], direction.z = along[2];
      w.direction = IntoPlane(direction, w.planeNormal);
      w.directions.push_back(w.direction);
      w.onWall.push_back(1);
    } else {
      Log("Alternate walk...\n");
      QvVertex ahead(w.position.x + m_treshold * w.direction.x,
                     w.position.y + m_treshold * w.direction.y,
                     w.position.z + m_treshold * w.direction.z);
      ahead.nx = w.position.nx, ahead.ny = w.position.ny, ahead.nz = w.position.nz;
      // Across a hole or a slot of the scan the walk goes on round the
      // circle its steps on the wall so far lie on, where the wall would
      // be, until the wall is there to walk on again; the nearest seen
      // surface a step ahead is taken only when it lies close (not the
      // hole's rim behind).
      DrawPoint next;
      if (StepRoundWalk(w, m_treshold, next)) ahead.x = next.x, ahead.y = next.y, ahead.z = next.z;
      QvVertex onSurface = ahead;
      const bool conformed = QvConformSeen(v, ahead, &onSurface) >= 0;
      // A circle fitted where the wall bends more or less than further on
      // leaves the wall by more than half a step and would never meet it
      // again: where the step lands in the open outside the wall, the
      // wall beneath it, half a step or more on (not the rim just left
      // behind), is walked on again.
      const DrawPoint stepped = {ahead.x - w.position.x, ahead.y - w.position.y,
                                 ahead.z - w.position.z};
      const DrawPoint onward = {onSurface.x - w.position.x, onSurface.y - w.position.y,
                                onSurface.z - w.position.z};
      // The walk so far bounds a part of the limb: the wall round it faces
      // away from its middle, where the inside of the limb seen through the
      // opening faces towards it.
      DrawPoint middle;
      for (const DrawPoint& p : w.path) middle.x += p.x, middle.y += p.y, middle.z += p.z;
      const float count = static_cast<float>(w.path.size());
      middle.x /= count, middle.y /= count, middle.z /= count;
      const DrawPoint out = {onSurface.x - middle.x, onSurface.y - middle.y,
                             onSurface.z - middle.z};
      const DrawPoint facing = {onSurface.nx, onSurface.ny, onSurface.nz};
      // Nor a wall off the walker's plane, where the limb bends away.
      const DrawPoint across = Normalize(w.planeNormal);
      const bool close =
          conformed && (QvVertex::Distance2(onSurface, ahead) <= 0.25f * m_treshold * m_treshold ||
                        (QvOffSeenSurface(ahead, onSurface) > 0.0 && Dot(facing, out) > 0.0f &&
                         std::fabs(Dot(onward, across)) <= 0.5f * m_treshold &&
                         Dot(onward, stepped) >= 0.5f * Dot(stepped, stepped)));
      if (!close) onSurface = ahead;
      w.position.x = onSurface.x, w.position.y = onSurface.y, w.position.z = onSurface.z;
      w.position.nx = onSurface.nx, w.position.ny = onSurface.ny, w.position.nz = onSurface.nz;
      w.directions.push_back(w.direction);
      w.onWall.push_back(close ? 1 : 0);
    }
    w.path.push_back(w.position);
  }
}

int Draw::CheckWalkEnd(int walker) {
  DrawWalker& w = m_walkers[walker];
  w.valid = 1;
  const int n = static_cast<int>(w.path.size());
  if (n < 15) return 0;
  if (2 * AverageWalkLength(walker, w.group) < n) {
    Log(kWalkTooLong);
    w.valid = 0;
    return 1;
  }
  if (Distance2(w.path[0], w.path[n - 1]) < m_treshold * m_treshold) {
    Log("Walk finished\n");
    return 1;
  }
  if (m_treshold > 3.0f * std::sqrt(Distance2(w.path[n - 10], w.path[n - 1]))) {
    Log("Walk tangled\n");
    w.valid = 0;
    return 1;
  }
  return 0;
}

int Draw::CountActiveSweepWalkers() const {
  int n = 0;
  for (const DrawWalker& w : m_walkers)
    if (!w.finished) ++n;
  return n;
}

int Draw::AverageWalkLength(int walker, int group) const {
  double sum = 0.0;
  int count = 0;
  for (int i = 0; i < static_cast<int>(m_walkers.size()); ++i) {
    const DrawWalker& w = m_walkers[i];
    if (i == walker || w.group != group || w.valid != 1) continue;
    sum += static_cast<double>(w.path.size());
    ++count;
  }
  return count > 0 ? static_cast<int>(static_cast<float>(sum / count)) : 0;
}
