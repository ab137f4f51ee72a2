// The Brush's work on the mesh: gathering the vertices in reach with their
// falloff weights, and the seven strokes.
#include <algorithm>
#include <cmath>

#include "geometry/QvOctree.h"
#include "scene/QvEditStep.h"
#include "tools/Brush.h"
#include "view/QvView.h"

namespace {

float Lerp(float a, float b, float t) { return (1.0f - t) * b + t * a; }

void LerpInto(QvVertex& v, const QvVertex& target, float t) {
  v.x = Lerp(target.x, v.x, t);
  v.y = Lerp(target.y, v.y, t);
  v.z = Lerp(target.z, v.z, t);
}

}  // namespace

QvVertex Brush::VertexNormal(int vertex) const {
  const QvVertex& v = m_view->m_vertices[vertex];
  QvVertex n;
  int count = 0;
  for (int f : v.faces) {
    if (f < 0 || f >= m_view->m_numFaces) continue;
    const float* fn = m_view->m_faces[f].normal;
    n.x += fn[0], n.y += fn[1], n.z += fn[2];
    ++count;
  }
  if (count == 0) return QvVertex(1.0f, 0.0f, 0.0f);
  const float c = static_cast<float>(count);
  return QvVertex(n.x / c, n.y / c, n.z / c);
}

QvVertex Brush::NeighbourCentre(int vertex) const {
  const QvView& s = *m_view;
  const QvVertex& v = s.m_vertices[vertex];
  QvVertex c;
  int count = 0;
  for (int e : v.edges) {
    if (e < 0 || e >= s.m_numEdges) continue;
    const int other = s.EdgeOtherVertex(vertex, e);
    if (other < 0 || other >= s.m_numVertices) continue;
    const QvVertex& o = s.m_vertices[other];
    c.x += o.x, c.y += o.y, c.z += o.z;
    ++count;
  }
  if (count == 0) return QvVertex(v.x, v.y, v.z);
  const float k = static_cast<float>(count);
  return QvVertex(c.x / k, c.y / k, c.z / k);
}

void Brush::GatherAffected() {
  if (!m_view) return;
  QvView& s = *m_view;
  const int n = s.m_numVertices;
  // A hair wider than the outer radius: the exact test below decides.
  const float outer = std::sqrt(std::max(m_outer2, 0.0f)) * 1.0001f + 1e-7f;
  std::vector<int> candidates;
  // One pass against a hit point; the scene's index gives the vertices near
  // it in index order, taken as a scan of every vertex would take them.
  auto pass = [&](const QvVertex& centre, int mirrored) {
    s.SpatialIndex().VerticesInSphere(centre, outer, candidates, true);
    for (int i : candidates) {
      const QvVertex& v = s.m_vertices[i];
      if (m_useSelection && !v.selected && (mirrored || m_mode != 7)) continue;
      const float d2 = QvVertex::Distance2(v, centre);
      if (!(d2 < m_outer2)) continue;
      const float weight = d2 < m_inner2 ? 1.0f : 1.0f - (d2 - m_inner2) / (m_outer2 - m_inner2);
      if (m_keepBorder && s.IsBorderVertex(i)) continue;
      BrushWeight w;
      w.vertex = i;
      w.weight = weight;
      w.mirrored = mirrored;
      m_affected.push_back(w);
    }
  };
  pass(m_hit, 0);
  if (s.m_symmetryOn && n != 0) pass(m_mirrorHit, 1);
}

bool Brush::CastReference(const QvVertex& from, const QvVertex& direction, QvVertex& hit) const {
  QvOctree* octree = m_view->m_octree;
  if (!octree || !m_view->m_referenceLoaded) return false;
  const float o[3] = {from.x, from.y, from.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  QvOctreeHit record;
  if (!octree->RayCastHit(o, d, &record) || !record.hit) return false;
  hit = QvVertex(record.point[0], record.point[1], record.point[2]);
  return true;
}

// Puts the moved vertices back on the reference along their normals; a ray
// that finds nothing within reach leaves the vertex where the stroke put it.
void Brush::Reproject(QvEditStep& step) {
  for (const BrushWeight& w : m_affected) {
    QvVertex& v = m_view->m_vertices[w.vertex];
    QvVertex hit;
    if (CastReference(v, VertexNormal(w.vertex), hit)) {
      v.x = hit.x, v.y = hit.y, v.z = hit.z;
    }
    step.Moved(w.vertex);
  }
}

void Brush::StrokeMove(const QvVertex& delta, const QvVertex& mirrorDelta) {
  QvEditStep step(*m_view);
  for (const BrushWeight& w : m_affected) {
    QvVertex& v = m_view->m_vertices[w.vertex];
    const QvVertex& d = w.mirrored ? mirrorDelta : delta;
    LerpInto(v, QvVertex(v.x + d.x, v.y + d.y, v.z + d.z), m_effStrength * w.weight);
    m_painted = 1;
  }
  Reproject(step);
}

void Brush::StrokeRelax() {
  QvEditStep step(*m_view);
  // Every target from the positions before this motion moves anything.
  std::vector<QvVertex> targets;
  targets.reserve(m_affected.size());
  for (const BrushWeight& w : m_affected) targets.push_back(NeighbourCentre(w.vertex));
  for (size_t k = 0; k < m_affected.size(); ++k) {
    const BrushWeight& w = m_affected[k];
    LerpInto(m_view->m_vertices[w.vertex], targets[k], m_effStrength * w.weight);
    m_painted = 1;
  }
  Reproject(step);
}

// Moves each entry by l^2 along its direction, l = 0.1 S weight: at full
// strength a step of 0.01 per motion.
void Brush::StrokeAlong(const std::vector<QvVertex>& directions, bool perVertex) {
  QvEditStep step(*m_view);
  for (size_t k = 0; k < m_affected.size(); ++k) {
    const BrushWeight& w = m_affected[k];
    const QvVertex& d = directions[perVertex ? k : 0];
    QvVertex& v = m_view->m_vertices[w.vertex];
    const float l = 0.1f * m_effStrength * w.weight;
    LerpInto(v, QvVertex(v.x + l * d.x, v.y + l * d.y, v.z + l * d.z), l);
    step.Moved(w.vertex);
    m_painted = 1;
  }
}

void Brush::StrokeInflate() {
  const float sign = KeysNow().ctrl ? -1.0f : 1.0f;
  std::vector<QvVertex> normals;
  normals.reserve(m_affected.size());
  for (const BrushWeight& w : m_affected) {
    const QvVertex n = VertexNormal(w.vertex);
    normals.emplace_back(sign * n.x, sign * n.y, sign * n.z);
  }
  StrokeAlong(normals, true);
}

void Brush::StrokeStandard() {
  // Up x right of the view's rotation: the viewing direction into the scene.
  float mv[16];
  m_view->Camera().ModelviewMatrix(mv);
  QvVertex right(mv[0], mv[4], mv[8]), up(mv[1], mv[5], mv[9]);
  auto normalize = [](QvVertex& a) {
    const float len = std::sqrt(QvVertex::Dot(a, a));
    if (len > 0.0f) a.x /= len, a.y /= len, a.z /= len;
  };
  normalize(right);
  normalize(up);
  QvVertex forward(up.y * right.z - up.z * right.y, up.z * right.x - up.x * right.z,
                   up.x * right.y - up.y * right.x);
  normalize(forward);
  // Toward the viewer; Ctrl pushes into the screen.
  const float sign = KeysNow().ctrl ? 1.0f : -1.0f;
  StrokeAlong({QvVertex(sign * forward.x, sign * forward.y, sign * forward.z)}, false);
}

void Brush::StrokeProject(bool alongNormal) {
  QvEditStep step(*m_view);
  QvVertex eye;
  m_view->GetCameraPosition(eye);
  for (const BrushWeight& w : m_affected) {
    QvVertex& v = m_view->m_vertices[w.vertex];
    QvVertex direction = VertexNormal(w.vertex);
    if (!alongNormal) {
      direction = QvVertex(v.x - eye.x, v.y - eye.y, v.z - eye.z);
      const float len = std::sqrt(QvVertex::Dot(direction, direction));
      direction.x /= len, direction.y /= len, direction.z /= len;
    }
    QvVertex hit;
    if (CastReference(v, direction, hit)) {
      LerpInto(v, hit, m_effStrength * w.weight);
      step.Moved(w.vertex);
    }
    m_painted = 1;
  }
}

void Brush::StrokeScreenProject() { StrokeProject(false); }

void Brush::StrokeNormalProject() { StrokeProject(true); }

void Brush::StrokeSelect() {
  QvEditStep step(*m_view);
  const int selected = KeysNow().ctrl ? 0 : 1;
  for (const BrushWeight& w : m_affected) {
    m_view->SetVertexSelected(w.vertex, selected);
    m_painted = 1;
  }
  if (!m_affected.empty()) step.Changed(kQvEditSelection);
}
