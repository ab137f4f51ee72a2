// Symmetry planes and warps: the plane list, reflection, warp evaluation and
// the falloff table that shapes a warp.
#include "scene/QvSymmetry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry/QvGeom.h"
#include "scene/QvScene.h"

const char* const kQvDefaultSymPlaneNames[kQvDefaultSymPlaneCount] = {
    "YZ", "XZ", "XY", "local_YZ", "local_XZ", "local_XY"};

namespace {

// The point halfway along an edge, as mirror matching compares edges.
void EdgeMidpoint(const QvScene& scene, int e, float* out) {
  const QvVertex& a = scene.m_vertices[scene.m_edges[e].v1];
  const QvVertex& b = scene.m_vertices[scene.m_edges[e].v2];
  out[0] = (a.x + b.x) * 0.5f;
  out[1] = (a.y + b.y) * 0.5f;
  out[2] = (a.z + b.z) * 0.5f;
}

// The three default planes that pass through the reference's own origin.
constexpr int kReferencePlaneCount = 3;

const char* const kLogDone = "Done\n";

// "%f" without the C locale: fixed notation, six decimals.
std::string Fixed6(float value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return "nan";
  return std::string(text, result.ptr);
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float Distance3(const float* a, const float* b) {
  const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(Dot3(d, d));
}

// x - 2 t n with t = (n . (x - p)) / (n . n). A plane without a normal has
// no mirror side: the point stays where it is.
void Reflect(const QvSymPlane& plane, const float* x, float* out) {
  const float* n = plane.normal;
  const float nn = Dot3(n, n);
  if (nn == 0.0f) {
    for (int k = 0; k < 3; ++k) out[k] = x[k];
    return;
  }
  const float d[3] = {x[0] - plane.point[0], x[1] - plane.point[1], x[2] - plane.point[2]};
  const float t = Dot3(n, d) / nn;
  for (int k = 0; k < 3; ++k) out[k] = x[k] - 2.0f * t * n[k];
}

// -1 for the active plane; an index outside the list, or -1 with no active
// plane, resolves to -1.
int ResolvePlane(const QvScene& scene, int plane) {
  if (plane == -1) return scene.GetActiveSymPlane();
  if (plane < 0 || plane >= static_cast<int>(scene.m_symPlanes.size())) return -1;
  return plane;
}

// The table index of a curve abscissa, truncated toward zero. Handles
// dragged outside the unit square put samples outside the table; the span
// writer clips those, and the clamp here keeps the conversion defined.
int TableIndex(float x) {
  float scaled = x * static_cast<float>(kQvFalloffEntries);
  if (std::isnan(scaled)) return -1;
  if (scaled > 1.0e6f) scaled = 1.0e6f;
  if (scaled < -1.0e6f) scaled = -1.0e6f;
  return static_cast<int>(scaled);
}

}  // namespace

bool QvSymPlaneNormalHasDirection(const float normal[3]) {
  const float nn = Dot3(normal, normal);
  return std::isfinite(nn) && nn >= std::numeric_limits<float>::min();
}

void QvSymPlaneMakeUnitNormal(float normal[3]) {
  double nn = 0.0;
  for (int k = 0; k < 3; ++k) nn += static_cast<double>(normal[k]) * normal[k];
  // Each component of a unit normal rounded to single precision is off by at
  // most half an ulp (2^-24 of itself), so its squared length lies within
  // about 1.2e-7 of 1; the margin below is wider than that and far narrower
  // than any normal a user meant to be of another length.
  if (!(nn > 0.0) || !std::isfinite(nn) || std::fabs(nn - 1.0) <= 1.0e-6) return;
  const double length = std::sqrt(nn);
  for (int k = 0; k < 3; ++k) normal[k] = static_cast<float>(normal[k] / length);
}

bool QvSymPlaneMirrorsFinitely(const QvSymPlane& plane, double range) {
  if (!QvSymPlaneNormalHasDirection(plane.normal)) return false;
  // Reflect computes d = x - p, t = (n . d) / (n . n) and x - (2 t) n in
  // single precision. Bounds of each, taken over every x within +-range, in
  // double precision with room for the floats' rounding (a relative 2^-24 a
  // step, a few steps deep).
  const double kRounding = 1.0 + 1.0e-6;
  const double kLimit = static_cast<double>(std::numeric_limits<float>::max());
  const float* n = plane.normal;
  double dot = 0.0, nn = 0.0, largestN = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double offset = (range + std::fabs(static_cast<double>(plane.point[k]))) * kRounding;
    const double component = std::fabs(static_cast<double>(n[k]));
    if (offset > kLimit || component * offset > kLimit) return false;
    dot += component * offset;
    nn += component * component;
    largestN = std::max(largestN, component);
  }
  dot *= kRounding;
  const double twiceT = 2.0 * dot / (nn / kRounding);
  const double moved = twiceT * largestN * kRounding;
  return dot <= kLimit && twiceT <= kLimit && moved + range <= kLimit;
}

// ---- falloff table ------------------------------------------------------------

QvFalloffTable QvInitialFalloffTable() {
  QvFalloffTable table{};
  for (int k = 0; k < kQvFalloffEntries; ++k)
    table[k] = static_cast<unsigned char>(255 - (k % 256));
  return table;
}

void QvFillFalloffSpan(QvFalloffTable& table, int index0, int index1, float value0, float value1) {
  const int lo = index0 < index1 ? index0 : index1;
  const int hi = index0 < index1 ? index1 : index0;
  const int span = index1 - index0;
  for (int k = lo < 0 ? 0 : lo; k <= hi && k < kQvFalloffEntries; ++k) {
    // Both samples on one entry leave no fraction to take; the later sample
    // is the one the next span starts from, so it wins.
    const float f = span == 0 ? 1.0f : static_cast<float>(k - index0) / static_cast<float>(span);
    float value = value0 + f * (value1 - value0);
    if (!(value >= 0.0f)) value = 0.0f;
    if (value > 255.0f) value = 255.0f;
    table[k] = static_cast<unsigned char>(value);
  }
}

float QvFalloffFromTable(const QvFalloffTable& table, float u) {
  // A point on the mirrored side can lie at a normalised distance of 1 or
  // more; it takes the last entry instead of reading past the table.
  int index = 0;
  if (u >= 1.0f) {
    index = kQvFalloffEntries - 1;
  } else if (u > 0.0f) {
    index = static_cast<int>(static_cast<float>(kQvFalloffEntries) * u);
    if (index > kQvFalloffEntries - 1) index = kQvFalloffEntries - 1;
  }
  return static_cast<float>(table[index]) / 255.0f;
}

float QvScene::FalloffAt(float u) const { return QvFalloffFromTable(m_falloffTable, u); }

void QvScene::FillFalloffSpan(QvFalloffTable& table, int index0, int index1, float value0,
                              float value1) {
  QvFillFalloffSpan(table, index0, index1, value0, value1);
}

void QvScene::SampleFalloffCurve(int plane, int warp, float t) {
  m_falloffPrevious[0] = m_falloffCurrent[0];
  m_falloffPrevious[1] = m_falloffCurrent[1];
  const int p = ResolvePlane(*this, plane);
  if (p < 0 || warp < 0 || warp >= static_cast<int>(m_symPlanes[p].warps.size())) return;
  const QvSymWarp& w = m_symPlanes[p].warps[warp];
  const float s = 1.0f - t;
  m_falloffCurrent[0] =
      3.0f * t * s * s * w.handle1[0] + 3.0f * t * t * s * w.handle2[0] + t * t * t;
  m_falloffCurrent[1] =
      s * s * s + 3.0f * t * s * s * w.handle1[1] + 3.0f * t * t * s * w.handle2[1];
}

int QvScene::RebuildFalloffTable() {
  const int plane = GetActiveSymPlane();
  if (plane < 0) return 0;
  int warp = -1;
  const std::vector<QvSymWarp>& warps = m_symPlanes[plane].warps;
  for (int i = 0; i < static_cast<int>(warps.size()); ++i) {
    if (warps[i].active) warp = i;
  }
  m_falloffCurrent[0] = 0.0f;
  m_falloffCurrent[1] = 0.0f;
  if (warp < 0) return 0;
  // 512 parameters from 0 to 511/512; entries past the last sample keep
  // their earlier values.
  for (int i = 0; i < kQvFalloffEntries; ++i) {
    SampleFalloffCurve(plane, warp, static_cast<float>(i) * 0.001953125f);
    if (i == 0) continue;
    FillFalloffSpan(m_falloffTable, TableIndex(m_falloffPrevious[0]),
                    TableIndex(m_falloffCurrent[0]), m_falloffPrevious[1] * 255.0f,
                    m_falloffCurrent[1] * 255.0f);
  }
  return 1;
}

// ---- the plane list --------------------------------------------------------------

void QvScene::AddSymmetryPlane(float px, float py, float pz, float nx, float ny, float nz,
                               const std::string& name, int quiet, int readOnly) {
  if (!quiet) {
    std::string line = "Adding a symmetry plane(" + name + "): " + Fixed6(px) + " " + Fixed6(py) +
                       " " + Fixed6(pz) + " " + Fixed6(nx) + " " + Fixed6(ny) + " " + Fixed6(nz) +
                       " " + std::to_string(readOnly) + "\n";
    Log(line);
  }
  QvSymPlane plane;
  plane.point[0] = px;
  plane.point[1] = py;
  plane.point[2] = pz;
  plane.normal[0] = nx;
  plane.normal[1] = ny;
  plane.normal[2] = nz;
  plane.selected = 0;
  plane.name = name;
  plane.readOnly = readOnly;
  m_symPlanes.push_back(plane);
  if (!quiet) Log(kLogDone);
}

void QvScene::AddDefaultSymPlanes() {
  static const float kNormals[kQvDefaultSymPlaneCount][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                                             {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < kQvDefaultSymPlaneCount; ++i) {
    AddSymmetryPlane(0.0f, 0.0f, 0.0f, kNormals[i][0], kNormals[i][1], kNormals[i][2],
                     kQvDefaultSymPlaneNames[i], 1, 1);
  }
  PlaceDefaultSymPlanes();
  ActivateSymPlaneByName(kQvDefaultSymPlaneNames[0]);
}

void QvScene::PlaceDefaultSymPlanes() {
  if (!m_referenceLoaded) return;
  // The image of the reference's own origin in the unitized view space.
  const float origin[3] = {static_cast<float>(-m_referenceCentre.x * m_unitScale),
                           static_cast<float>(-m_referenceCentre.y * m_unitScale),
                           static_cast<float>(-m_referenceCentre.z * m_unitScale)};
  for (int i = 0; i < kReferencePlaneCount; ++i) {
    const int plane = FindSymPlane(kQvDefaultSymPlaneNames[i]);
    if (plane == -1) continue;
    for (int k = 0; k < 3; ++k) m_symPlanes[plane].point[k] = origin[k];
  }
}

void QvScene::DeleteSymmetryPlane(int plane) {
  for (QvSymPlane& p : m_symPlanes) p.selected = 0;
  if (plane >= 0 && plane < static_cast<int>(m_symPlanes.size()) && !m_symPlanes[plane].readOnly) {
    m_symPlanes.erase(m_symPlanes.begin() + plane);
  }
  const int count = static_cast<int>(m_symPlanes.size());
  if (plane >= 1 && plane - 1 < count) {
    m_symPlanes[plane - 1].selected = 1;
  } else if (count > 0) {
    m_symPlanes[0].selected = 1;
  }
}

void QvScene::ClearSymmetryPlanes() {
  for (QvSymPlane& p : m_symPlanes) p.warps.clear();
  m_symPlanes.clear();
}

void QvScene::ActivateSymPlaneByName(const std::string& name) {
  for (QvSymPlane& p : m_symPlanes) p.selected = p.name == name ? 1 : 0;
}

void QvScene::ActivateSymPlane(int plane) {
  for (QvSymPlane& p : m_symPlanes) p.selected = 0;
  if (plane >= 0 && plane < static_cast<int>(m_symPlanes.size())) m_symPlanes[plane].selected = 1;
}

int QvScene::GetActiveSymPlane() const {
  for (size_t i = 0; i < m_symPlanes.size(); ++i) {
    if (m_symPlanes[i].selected) return static_cast<int>(i);
  }
  return -1;
}

int QvScene::FindSymPlane(const std::string& name) const {
  for (size_t i = 0; i < m_symPlanes.size(); ++i) {
    if (m_symPlanes[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int QvScene::GetActiveWarp(int plane) const {
  const int p = ResolvePlane(*this, plane);
  if (p < 0) return 0;
  const std::vector<QvSymWarp>& warps = m_symPlanes[p].warps;
  for (size_t i = 0; i < warps.size(); ++i) {
    if (warps[i].active) return static_cast<int>(i);
  }
  return 0;
}

void QvScene::CreateSymWarp(int plane, float x, float y, float z, float wx, float wy, float wz,
                            float radius) {
  const int p = ResolvePlane(*this, plane);
  if (p < 0) return;
  QvSymPlane& owner = m_symPlanes[p];
  QvSymWarp warp;
  warp.centre[0] = x;
  warp.centre[1] = y;
  warp.centre[2] = z;
  warp.target[0] = wx;
  warp.target[1] = wy;
  warp.target[2] = wz;
  warp.radius = radius;
  warp.handle1[0] = 0.5f;
  warp.handle1[1] = 1.0f;
  warp.handle2[0] = 0.5f;
  warp.handle2[1] = 0.0f;
  warp.enabled = 1;
  warp.active = 1;
  // Named by the count at creation, so names can repeat after a deletion.
  warp.name = owner.name + "_warp" + std::to_string(owner.warps.size());
  for (QvSymWarp& w : owner.warps) w.active = 0;
  Log("Creating a symmetry warp (" + warp.name + ") on the " + std::to_string(p) +
      " symmetry plane\n");
  owner.warps.push_back(warp);
  Log(kLogDone);
}

void QvScene::DeleteSymWarp(int plane, int warp) {
  const int p = ResolvePlane(*this, plane);
  if (p < 0) return;
  std::vector<QvSymWarp>& warps = m_symPlanes[p].warps;
  for (QvSymWarp& w : warps) w.active = 0;
  if (warp >= 0 && warp < static_cast<int>(warps.size())) warps.erase(warps.begin() + warp);
  const int count = static_cast<int>(warps.size());
  if (warp >= 1 && warp - 1 < count) {
    warps[warp - 1].active = 1;
  } else if (count > 0) {
    warps[0].active = 1;
  }
}

// ---- queries and tolerances ------------------------------------------------------------

float QvScene::GetTolerance() const { return static_cast<float>(m_symTolerance) * 0.001f; }

float QvScene::PointPlaneDistance(float x, float y, float z) const {
  const int p = GetActiveSymPlane();
  if (p < 0) return 0.0f;
  const QvSymPlane& plane = m_symPlanes[p];
  const float* n = plane.normal;
  if (Dot3(n, n) == 0.0f) return 0.0f;
  // The ray from the point against the normal meets the plane after
  // (n . (x - p)) / (n . n) normals: the signed distance in units of |n|.
  return QvGeom::RayPlane(x, y, z, -n[0], -n[1], -n[2], plane.point[0], plane.point[1],
                          plane.point[2], n[0], n[1], n[2]);
}

float QvScene::SymPlaneDistance(const QvVertex& vertex) const {
  return PointPlaneDistance(vertex.x, vertex.y, vertex.z);
}

int QvScene::SameSideOfActivePlane(float x1, float y1, float z1, float x2, float y2,
                                   float z2) const {
  const float product = PointPlaneDistance(x1, y1, z1) * PointPlaneDistance(x2, y2, z2);
  return product < 0.0f ? 0 : 1;
}

int QvScene::SameSideOfSymPlane(const QvVertex& a, const QvVertex& b) const {
  const float product = SymPlaneDistance(a) * SymPlaneDistance(b);
  return product < 0.0f ? 0 : 1;
}

int QvScene::VerticesWithinSnap(const QvVertex& a, const QvVertex& b, QvVertex* midpoint) const {
  if (midpoint) {
    midpoint->x = (a.x + b.x) * 0.5f;
    midpoint->y = (a.y + b.y) * 0.5f;
    midpoint->z = (a.z + b.z) * 0.5f;
  }
  const float distance = std::sqrt(QvVertex::Distance2(a, b));
  return distance < static_cast<float>(m_symZeroSnap) * 0.001f ? 1 : 0;
}

void QvScene::SnapBrushToMirror() {
  if (!m_symmetryOn) return;
  QvVertex mid;
  if (!VerticesWithinSnap(m_brushHit, m_mirrorBrushHit, &mid)) return;
  m_brushHit.x = m_mirrorBrushHit.x = mid.x;
  m_brushHit.y = m_mirrorBrushHit.y = mid.y;
  m_brushHit.z = m_mirrorBrushHit.z = mid.z;
}

// ---- mirrors ------------------------------------------------------------------------------

void QvScene::MirrorDirection(float* out, float x, float y, float z, int plane) {
  const int p = ResolvePlane(*this, plane);
  if (p < 0) return;
  m_onPlane = 0;
  const float* n = m_symPlanes[p].normal;
  const float v[3] = {x, y, z};
  const float nn = Dot3(n, n);
  if (nn == 0.0f) {
    for (int k = 0; k < 3; ++k) out[k] = v[k];
    return;
  }
  const float d = Dot3(n, v);
  for (int k = 0; k < 3; ++k) out[k] = v[k] - 2.0f * (d / nn) * n[k];
  if (2.0f * std::fabs(d) / std::sqrt(nn) < static_cast<float>(m_symZeroSnap) * 0.001f)
    m_onPlane = 1;
}

void QvScene::MirrorPoint(float* out, float x, float y, float z, int plane) {
  m_onPlane = 0;
  const int p = ResolvePlane(*this, plane);
  if (p < 0) return;
  const QvSymPlane& sym = m_symPlanes[p];
  const float point[3] = {x, y, z};
  float m[3];
  Reflect(sym, point, m);
  if (Distance3(point, m) < static_cast<float>(m_symZeroSnap) * 0.001f) m_onPlane = 1;
  for (int k = 0; k < 3; ++k) out[k] = m[k] - sym.point[k];
}

void QvScene::GetWarpPosition(float* out, int plane, int warp) {
  m_onPlane = 0;
  out[0] = out[1] = out[2] = 0.0f;
  const int p = ResolvePlane(*this, plane);
  if (p < 0 || warp < 0 || warp >= static_cast<int>(m_symPlanes[p].warps.size())) return;
  Reflect(m_symPlanes[p], m_symPlanes[p].warps[warp].centre, out);
}

void QvScene::MirrorWarpCentre(float* out, int plane, const QvSymWarp& warp) {
  m_onPlane = 0;
  const int p = ResolvePlane(*this, plane);
  if (p < 0) return;
  Reflect(m_symPlanes[p], warp.centre, out);
}

void QvScene::EvaluateWarp(const float* p, const float* m, QvSymWarp& warp, int plane) {
  if (!warp.enabled) {
    warp.applied = 0;
    return;
  }
  float am[3] = {warp.centre[0], warp.centre[1], warp.centre[2]};
  MirrorWarpCentre(am, plane, warp);
  for (int k = 0; k < 3; ++k) warp.mirroredCentre[k] = am[k];
  warp.applied = 0;
  const float* a = warp.centre;
  const float* t = warp.target;
  const float r = warp.radius;
  const float d1 = Distance3(p, a);
  const float d2 = Distance3(p, am);
  const float d3 = Distance3(p, t);

  // Source side: the point lies in the warp's sphere on the centre's side.
  if (d1 < r && SameSideOfActivePlane(p[0], p[1], p[2], a[0], a[1], a[2])) {
    const float u = d1 / r;
    const float f = FalloffAt(u);
    float v[3];
    for (int k = 0; k < 3; ++k) v[k] = f * (am[k] - m[k]) + (1.0f - f) * (t[k] - m[k]);
    QvGeom::NormalizeVec3(v);
    const float s = QvGeom::RaySphere(t[0], t[1], t[2], v[0], v[1], v[2], am[0], am[1], am[2], r);
    warp.applied = 1;
    warp.weight = u;
    for (int k = 0; k < 3; ++k) warp.warped[k] = t[k] + (s * u) * v[k];
    return;
  }
  // Mirrored side: the point lies in the mirrored sphere.
  if (d2 < r && SameSideOfActivePlane(m[0], m[1], m[2], a[0], a[1], a[2])) {
    float dir[3] = {t[0] - p[0], t[1] - p[1], t[2] - p[2]};
    QvGeom::NormalizeVec3(dir);
    const float s =
        QvGeom::RaySphere(t[0], t[1], t[2], dir[0], dir[1], dir[2], am[0], am[1], am[2], r);
    if (s == 0.0f) return;
    const float w = std::fabs(d3 / s);
    const float f = FalloffAt(w);
    float e[3] = {p[0] - t[0], p[1] - t[1], p[2] - t[2]};
    QvGeom::NormalizeVec3(e);
    float em[3] = {e[0], e[1], e[2]};
    MirrorDirection(em, e[0], e[1], e[2], -1);
    float g[3];
    for (int k = 0; k < 3; ++k) g[k] = (1.0f - f) * (m[k] - a[k]) + f * em[k];
    QvGeom::NormalizeVec3(g);
    warp.applied = 1;
    warp.weight = w;
    for (int k = 0; k < 3; ++k) warp.warped[k] = a[k] + (w * r) * g[k];
  }
}

void QvScene::ApplyWarps(float* out, const float* p, const float* m, int plane) {
  const int pl = ResolvePlane(*this, plane);
  float sum[3] = {0.0f, 0.0f, 0.0f};
  float total = 0.0f;
  if (pl >= 0) {
    std::vector<QvSymWarp>& warps = m_symPlanes[pl].warps;
    for (QvSymWarp& w : warps) EvaluateWarp(p, m, w, pl);
    for (QvSymWarp& w : warps) {
      if (!w.applied) continue;
      w.blend = 1.0f - w.weight * w.weight;
      total += w.blend;
      for (int k = 0; k < 3; ++k) sum[k] += w.warped[k] * w.blend;
    }
  }
  if (total > 0.0f) {
    const float inv = 1.0f / total;
    for (int k = 0; k < 3; ++k) out[k] = sum[k] * inv;
  } else {
    for (int k = 0; k < 3; ++k) out[k] = m[k];
  }
}

void QvScene::MirrorPointWarped(float* out, float x, float y, float z, int plane) {
  const int p = ResolvePlane(*this, plane);
  if (p < 0) return;
  const float point[3] = {x, y, z};
  float m[3];
  Reflect(m_symPlanes[p], point, m);
  ApplyWarps(out, point, m, p);
}

void QvScene::MirrorPointSnap(float* out, float x, float y, float z, int plane) {
  m_onPlane = 0;
  const int p = ResolvePlane(*this, plane);
  if (p < 0) return;
  MirrorPointWarped(out, x, y, z, p);
  const float point[3] = {x, y, z};
  if (Distance3(point, out) < static_cast<float>(m_symZeroSnap) * 0.001f) m_onPlane = 1;
}

QvVertex QvScene::MirrorVertex(const QvVertex& vertex, int plane) {
  QvVertex mirrored;
  float out[3] = {0.0f, 0.0f, 0.0f};
  MirrorPointSnap(out, vertex.x, vertex.y, vertex.z, plane);
  mirrored.x = out[0];
  mirrored.y = out[1];
  mirrored.z = out[2];
  return mirrored;
}

int QvScene::FindMirrorEdge(int edge) {
  if (edge < 0 || edge >= m_numEdges || GetActiveSymPlane() < 0) return -1;
  auto midpoint = [this](int e, float* out) { EdgeMidpoint(*this, e, out); };
  float mid[3];
  midpoint(edge, mid);
  float target[3] = {mid[0], mid[1], mid[2]};
  MirrorPointSnap(target, mid[0], mid[1], mid[2], -1);
  // The tolerance bounds the squared distance, as everywhere mirrors match.
  float bound = GetTolerance();
  int best = -1;
  for (int e = 0; e < m_numEdges; ++e) {
    float other[3];
    midpoint(e, other);
    const float d[3] = {other[0] - target[0], other[1] - target[1], other[2] - target[2]};
    const float d2 = Dot3(d, d);
    if (d2 < bound) {
      bound = d2;
      best = e;
    }
  }
  return best;
}

std::vector<int> QvScene::FindMirrorEdges(const std::vector<int>& edges) {
  std::vector<int> mirrors(edges.size(), -1);
  const float bound = GetTolerance();
  if (edges.empty() || GetActiveSymPlane() < 0 || !(bound > 0.0f)) return mirrors;
  // Targets too far out for cells about the tolerance wide have no match.
  const double cell = std::sqrt(static_cast<double>(bound)) * 1.01;
  auto reachable = [cell](const float* p) {
    for (int a = 0; a < 3; ++a) {
      const double q = std::floor(static_cast<double>(p[a]) / cell);
      if (!std::isfinite(q) || std::fabs(q) > 1e15) return false;
    }
    return true;
  };
  for (size_t q = 0; q < edges.size(); ++q) {
    const int edge = edges[q];
    if (edge < 0 || edge >= m_numEdges) continue;
    float mid[3];
    EdgeMidpoint(*this, edge, mid);
    float target[3] = {mid[0], mid[1], mid[2]};
    MirrorPointSnap(target, mid[0], mid[1], mid[2], -1);
    // The nearest within the tolerance, the lower index on equal distances,
    // as the scan in index order keeps it.
    if (reachable(target)) mirrors[q] = SpatialIndex().NearestEdgeMidpoint(target, bound);
  }
  return mirrors;
}
