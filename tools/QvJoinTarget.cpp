/*
 * Picks the vertex to join in two tries, first on screen and then by weld distance in space, and
 * with symmetry on looks for its partner around the mirrored target.
 */
#include "tools/QvJoinTarget.h"

#include <algorithm>

#include "view/QvScreenPick.h"
#include "view/QvView.h"

QvJoinTarget QvFindJoinTarget(QvView& view, const QvVertex& at, int skip, int skipToo) {
  QvJoinTarget found;
  auto other = [&](int i) { return i != skip && i != skipToo; };
  const float pixels = static_cast<float>(std::max(0, view.m_screenSelPointSize));
  float drawnAt = 0.0f;
  found.vertex = QvScreenPick(view, at, pixels).Vertex(drawnAt, skip, skipToo);
  QvSceneIndex& index = view.SpatialIndex();
  if (found.vertex < 0) {
    const float weld = view.m_weldTolerance;
    // The radius is passed squared and slightly widened, so rounding does not drop a vertex right
    // at the weld distance.
    found.vertex = index.NearestVertex(at, weld * weld * 1.0001f, QvIndexMetric::kSquared,
                                       view.m_numVertices, other);
  }
  if (found.vertex < 0 || !view.m_symmetryOn) return found;
  const QvVertex& t = view.m_vertices[static_cast<size_t>(found.vertex)];
  // With no active plane the search centres on the target itself.
  const QvVertex mirrored =
      view.GetActiveSymPlane() < 0 ? t : view.MirrorVertex(QvVertex(t.x, t.y, t.z), -1);
  // The setting counts thousandths: 5 gives 0.005.
  const float tolerance = static_cast<float>(view.m_symTolerance) * 0.001f;
  found.mirror = index.NearestVertex(mirrored, tolerance * tolerance, QvIndexMetric::kSquared,
                                     view.m_numVertices, other);
  return found;
}
