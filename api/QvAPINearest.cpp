// Nearest vertices and faces, conforming onto the reference, and placing
// vertices on the surface under their window positions.
#include "api/QvAPI.h"
#include "view/QvView.h"

namespace {

// Face centres farther than this (squared) are never the nearest.
constexpr float kFaceSearchBound = 100000.0f;

int NearestFace(const QvScene& s, const QvVertex& point) {
  float best = kFaceSearchBound;
  int result = -1;
  for (int f = 0; f < s.m_numFaces; ++f) {
    const QvFace& face = s.m_faces[static_cast<size_t>(f)];
    const float d = QvVertex::Distance2(point, QvVertex(face.cx, face.cy, face.cz));
    if (d < best) {
      best = d;
      result = f;
    }
  }
  return result;
}

bool HasVertex(const QvScene* s, int vertex) {
  return s && vertex >= 0 && vertex < s->m_numVertices;
}

// The scene's conform of a copy of the vertex; the scene is left as it was.
QvSurfacePoint Conform(QvScene& s, const QvVertex& vertex) {
  QvSurfacePoint r;
  // The view answers 0 both for "no reference" and for triangle 0, so the
  // first is told apart here.
  if (!s.m_reference || !s.m_referenceLoaded) return r;
  QvVertex out = vertex;
  if (s.ConformVertex(vertex, &out) < 0) return r;
  r.x = out.x;
  r.y = out.y;
  r.z = out.z;
  r.nx = out.nx;
  r.ny = out.ny;
  r.nz = out.nz;
  r.valid = 1;
  return r;
}

// Where the vertex stood at the last projection, in whole pixels, and
// whether it faces the viewer there: its normal against the ray from the
// eye through that pixel, as vertex picking tests it.
struct ScreenSpot {
  int x = 0, y = 0;
  bool inView = false;
  bool facing = false;
};

ScreenSpot SpotOf(QvAPI& api, const QvScene& s, const QvVertex& v) {
  ScreenSpot spot;
  spot.x = static_cast<int>(v.screenX);
  spot.y = static_cast<int>(v.screenY);
  spot.inView = spot.x >= 0 && spot.x <= s.m_viewportWidth - 1 && spot.y >= 0 &&
                spot.y <= s.m_viewportHeight - 1;
  const QvVertexView ray = api.GetPixelRay(spot.x, spot.y);
  spot.facing = ray.x * v.nx + ray.y * v.ny + ray.z * v.nz <= 0.0f;
  return spot;
}

}  // namespace

// ---- nearest vertices (the view's searches) -------------------------------------------

int QvAPI::NearestVertexToVertex(int vertex) {
  const QvView* s = GetScene();
  return s ? s->NearestVertex(vertex) : -1;
}

int QvAPI::NearestVertexWithMark(int vertex, int mark) {
  const QvView* s = GetScene();
  return s ? s->NearestVertexWithMark(vertex, mark) : -1;
}

int QvAPI::NearestVertexToPointExcluding(float x, float y, float z, int count, const int* exclude) {
  const QvView* s = GetScene();
  return s ? s->NearestVertexExcluding(x, y, z, count, exclude) : -1;
}

int QvAPI::NearestVertexExcluding(int vertex, int count, const int* exclude) {
  const QvView* s = GetScene();
  return s ? s->NearestVertexNotInList(vertex, count, exclude) : -1;
}

int QvAPI::NearestSelectedVertex(int vertex) {
  const QvView* s = GetScene();
  return s ? s->NearestSelectedVertex(vertex) : -1;
}

int QvAPI::NearestSelectedUnlinkedVertex(int vertex) {
  const QvView* s = GetScene();
  return s ? s->NearestSelectedUnconnectedVertex(vertex) : -1;
}

int QvAPI::NearestUnlinkedVertex(int vertex) {
  const QvView* s = GetScene();
  return s ? s->NearestUnconnectedVertex(vertex) : -1;
}

int QvAPI::NearestOpenUnlinkedVertex(int vertex) {
  const QvView* s = GetScene();
  return s ? s->NearestOpenUnconnectedVertex(vertex) : -1;
}

int QvAPI::NearestVertexToPoint(float x, float y, float z) {
  const QvView* s = GetScene();
  return s ? s->NearestVertexToPoint(QvVertex(x, y, z)) : -1;
}

// ---- nearest faces -----------------------------------------------------------------------

int QvAPI::NearestFaceToPoint(float x, float y, float z) {
  const QvView* s = GetScene();
  return s ? NearestFace(*s, QvVertex(x, y, z)) : -1;
}

int QvAPI::NearestFaceToVertex(int vertex) {
  const QvView* s = GetScene();
  if (!HasVertex(s, vertex)) return -1;
  return NearestFace(*s, s->m_vertices[static_cast<size_t>(vertex)]);
}

// ---- conforming and the surface under a vertex ----------------------------------------------

QvSurfacePoint QvAPI::ConformPoint(QvVertexView p) {
  QvView* s = GetScene();
  if (!s) return QvSurfacePoint();
  QvVertex v(p.x, p.y, p.z);
  v.nx = p.nx;
  v.ny = p.ny;
  v.nz = p.nz;
  return Conform(*s, v);
}

QvSurfacePoint QvAPI::ConformVertexPosition(int vertex) {
  QvView* s = GetScene();
  if (!HasVertex(s, vertex)) return QvSurfacePoint();
  return Conform(*s, s->m_vertices[static_cast<size_t>(vertex)]);
}

void QvAPI::PlaceVertexOnSurface(int vertex) {
  if (QvView* s = GetScene()) s->PlaceVertexOnSurface(vertex);
}

int QvAPI::IsVertexVisible(int vertex) {
  QvView* s = GetScene();
  if (!HasVertex(s, vertex)) return 0;
  const QvVertex v = s->m_vertices[static_cast<size_t>(vertex)];
  const ScreenSpot spot = SpotOf(*this, *s, v);
  if (!spot.facing) return 0;
  QvSurfacePoint pick;
  if (!PickSurface(spot.x, spot.y, &pick)) return 0;
  const float d2 = QvVertex::Distance2(QvVertex(pick.x, pick.y, pick.z), v);
  return d2 <= s->m_weldTolerance ? 1 : 0;
}
