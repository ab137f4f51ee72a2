#include "extensions/Morpher.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "api/QvAPI.h"
#include "extensions/QvExtensionCatalog.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvOctree.h"
#include "scene/QvNotifyCodes.h"
#include "view/QvView.h"

namespace {

const char* const kMenuTitle = "Morpher";
const char* const kBeforeMenu = "help_menu";
const char* const kStoreTitle = "Store Morph";
const char* const kApplyTitle = "Apply Morph";
const char* const kApplyStep = "Morpher";  // the undo step of an apply
const char* const kStoring = "Storing Morph Data...";
const char* const kApplying = "Applying Morph Data...";
const char* const kNothingToStore = "No reference mesh loaded and/or no scene vertex data!";
const char* const kNothingToApply = "No stored morph data to apply!";
const char* const kSomeFailed = "Some vertices couldn't be stored correctly.";
const char* const kDroppedTitle = "Morpher";
const char* const kDroppedForTopology =
    "The stored morph data was dropped: the new mesh's vertices, edges or faces changed since "
    "Store Morph.";

// The store's casts: the nearest surface on either side within this
// distance of the vertex, back faces included.
constexpr float kReach = 0.1f;
// The second pass starts this far along the normal, off an edge or corner
// that the first cast slipped through.
constexpr float kRetryOffset = 0.0001f;
// Store and apply redraw the view to show their progress at most this
// often. A frame of a dense reference takes tens of milliseconds, far more
// than the casts of the vertices of one percent: a redraw at every percent
// made a store of a few hundred vertices take seconds. A store that ends
// sooner draws only its result.
constexpr long kRedrawMilliseconds = 250;

void Sub(const float* a, const float* b, float* out) {
  for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}
void CrossProduct(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
float DotProduct(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The three corners of a reference triangle, in view units (the reference
// is kept unitized). False when the triangle or a corner is not in the model.
bool TriangleCorners(const QvObjModel& model, int triangle, float corners[3][3]) {
  if (triangle < 0 || static_cast<uint32_t>(triangle) >= model.triangleCount ||
      static_cast<size_t>(triangle) >= model.triangles.size())
    return false;
  const QvObjTriangle& t = model.triangles[static_cast<size_t>(triangle)];
  for (int k = 0; k < 3; ++k) {
    const int index = t.vertexIndices[k];
    if (index < 1 || static_cast<size_t>(3 * index + 2) >= model.vertices.size()) return false;
    for (int c = 0; c < 3; ++c) corners[k][c] = model.vertices[static_cast<size_t>(3 * index + c)];
  }
  return true;
}

// The triangle's facet normal as the reference keeps it; computed from the
// corners when the model has none for it.
void FacetNormal(const QvObjModel& model, int triangle, const float corners[3][3], float* out) {
  const int index = model.triangles[static_cast<size_t>(triangle)].facetNormalIndex;
  if (index >= 1 && static_cast<uint32_t>(index) <= model.facetNormalCount &&
      static_cast<size_t>(3 * index + 2) < model.facetNormals.size()) {
    for (int c = 0; c < 3; ++c) out[c] = model.facetNormals[static_cast<size_t>(3 * index + c)];
    return;
  }
  float e1[3], e2[3];
  Sub(corners[1], corners[0], e1);
  Sub(corners[2], corners[0], e2);
  CrossProduct(e1, e2, out);
  const float length = std::sqrt(DotProduct(out, out));
  for (int c = 0; c < 3; ++c) out[c] = length > 0.0f ? out[c] / length : 0.0f;
}

void BarycentricPoint(const float corners[3][3], float u, float v, float* out) {
  for (int c = 0; c < 3; ++c)
    out[c] = corners[0][c] * (1.0f - u - v) + corners[1][c] * u + corners[2][c] * v;
}

}  // namespace

bool ClosestPointOnTriangle(const float o[3], const float d[3], const float a[3], const float b[3],
                            const float c[3], float& u, float& v) {
  float e1[3], e2[3], p[3], s[3], q[3];
  Sub(b, a, e1);
  Sub(c, a, e2);
  CrossProduct(d, e2, p);
  const float det = DotProduct(e1, p);
  if (det > -1e-12f && det < 1e-12f) return false;
  Sub(o, a, s);
  u = DotProduct(s, p) / det;
  CrossProduct(s, e1, q);
  v = DotProduct(d, q) / det;
  return true;
}

// ---- the extension --------------------------------------------------------------------------

QvView* Morpher::View() const { return m_api ? m_api->GetScene() : nullptr; }

void Morpher::Init() {
  QvExtension::Init();
  if (!m_api) return;
  m_api->InsertMenuBefore(kBeforeMenu, kMenu, kMenuTitle);
  m_api->AddMenuItem(kMenu, kStore, kStoreTitle);
  m_api->AddMenuItem(kMenu, kApply, kApplyTitle);
  m_api->AddCheckMenuItem(kMenu, kAutoApply, "Auto Apply Morph");
  m_api->AddCheckMenuItem(kMenu, kDisplay, "Display Morph Data");
  // Setting a check state runs its command, which does not reach this
  // extension yet (the frame lists it only after Init): the mirror is set here.
  m_api->SetCheckState(kAutoApply, 1);
  m_api->SetCheckState(kDisplay, 1);
  m_display = 1;
}

void Morpher::Cleanup() {
  m_records.clear();
  QvExtension::Cleanup();
}

bool Morpher::OnCommand(const std::string& name) {
  if (name == kStore) {
    StoreMorph();
    return true;
  }
  if (name == kApply) {
    ApplyMorph();
    return true;
  }
  // Its check state is read when a reference loads.
  if (name == kAutoApply) return true;
  if (name == kDisplay) {
    m_display = m_api ? m_api->GetCheckState(kDisplay) : 0;
    return true;
  }
  return false;
}

void Morpher::TakeCounts(const QvView& view) {
  m_storedVertexCount = view.m_numVertices;
  m_storedEdgeCount = view.m_numEdges;
  m_storedFaceCount = view.m_numFaces;
}

void Morpher::ClearData(const char* announce, const std::string& why) {
  m_api->Log(announce);
  m_records.clear();
  m_hasData = 0;
  m_droppedWhy = why;
  m_api->Log("Done\n");
}

long Morpher::Now() const {
  if (m_milliseconds) return m_milliseconds();
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
}

void Morpher::StepRedraw(int percent, int& shown) {
  if (m_display != 1 || percent < shown + 1) return;
  const long now = Now();
  if (now - m_lastRedraw < kRedrawMilliseconds) return;
  m_lastRedraw = now;
  shown = percent;
  // The store runs inside the command's edit step, whose Render only asks
  // for a frame at its end: the progress is drawn now.
  if (QvView* view = View()) view->RenderNow();
}

bool Morpher::MakeRecord(QvView& view, int i, float offset, QvMorphRecord& record) {
  record = QvMorphRecord();
  record.vertexIndex = i;
  const QvVertex& vertex = view.m_vertices[static_cast<size_t>(i)];
  const float normal[3] = {vertex.nx, vertex.ny, vertex.nz};
  const float origin[3] = {vertex.x + offset * normal[0], vertex.y + offset * normal[1],
                           vertex.z + offset * normal[2]};
  QvOctreeHit hit;
  float corners[3][3];
  if (!view.m_octree || !view.m_reference || !view.m_octree->RayCastHit(origin, normal, &hit) ||
      !TriangleCorners(*view.m_reference, hit.triangle, corners)) {
    record.missed = 1;
    return false;
  }
  QvRayHit& out = record.rayHit;
  out.t = hit.t;
  out.u = hit.u;
  out.v = hit.v;
  out.hit = hit.hit;
  out.point.x = hit.point[0];
  out.point.y = hit.point[1];
  out.point.z = hit.point[2];
  out.triangle = hit.triangle;
  out.red = hit.colour[0];
  out.green = hit.colour[1];
  out.blue = hit.colour[2];
  out.group = hit.groupOrdinal;

  record.hit = 1;
  FacetNormal(*view.m_reference, hit.triangle, corners, record.direction);
  const float against[3] = {-record.direction[0], -record.direction[1], -record.direction[2]};
  float u = 0.0f, v = 0.0f;
  // The distance is counted from the vertex itself, not from the moved
  // origin, so that applying onto the same reference puts it back in place.
  record.distance = hit.t + offset;
  if (!ClosestPointOnTriangle(hit.point, against, corners[0], corners[1], corners[2], u, v)) {
    record.hit = 0;
    return false;
  }
  record.u = u;
  record.v = v;
  BarycentricPoint(corners, u, v, record.surface);
  return true;
}

void Morpher::StoreMorph() {
  QvView* view = View();
  if (!view) return;
  if (!view->m_referenceLoaded || !view->m_reference || view->m_numVertices <= 0) {
    m_api->MessageBox(kNothingToStore, kStoreTitle);
    m_api->Log("Done\n");
    return;
  }
  TakeCounts(*view);
  m_droppedWhy.clear();
  m_busy = 1;
  m_storedScale = static_cast<float>(view->m_unitScale);
  m_storedCentre[0] = view->m_referenceCentre.x;
  m_storedCentre[1] = view->m_referenceCentre.y;
  m_storedCentre[2] = view->m_referenceCentre.z;
  m_records.clear();

  // These stay set after the store: whoever casts next sets their own.
  view->EnsureReferenceOctree();
  if (QvOctree* octree = view->m_octree) {
    octree->cull = 0;
    octree->rayMode = RAYMODE_EITHER;
    octree->maxDistance = kReach;
  }
  m_api->Log("Storing Morph Data...\n");
  m_api->SetProgress(0, kStoring);
  m_identity = static_cast<int>(view->m_reference->triangleCount);

  const int count = std::min(view->m_numVertices, static_cast<int>(view->m_vertices.size()));
  m_records.reserve(static_cast<size_t>(count));
  bool failed = false;
  int shown = 0, reported = 0;
  m_lastRedraw = Now();
  for (int i = 0; i < count; ++i) {
    const int percent = static_cast<int>(static_cast<double>(i) / count * 100.0);
    if (percent != reported) m_api->SetProgress(percent, kStoring);
    reported = percent;
    QvMorphRecord record;
    if (!MakeRecord(*view, i, 0.0f, record)) failed = true;
    m_records.push_back(record);
    StepRedraw(percent, shown);
  }
  m_api->SetProgress(100, kStoring);
  if (failed) FixMorphData();
  m_hasData = 1;
  m_busy = 0;
  m_api->Redraw();
  m_api->Log("Done\n");
}

void Morpher::FixMorphData() {
  QvView* view = View();
  if (!view) return;
  TakeCounts(*view);
  m_api->Log("Trying to fix Morph Data...\n");
  m_identity = view->m_reference ? static_cast<int>(view->m_reference->triangleCount) : 0;
  const int count = std::min(static_cast<int>(m_records.size()), view->m_numVertices);
  bool failed = false;
  for (int i = 0; i < count; ++i) {
    if (m_records[static_cast<size_t>(i)].hit != 0) continue;
    // A vertex whose triangle test fails again has no attachment either:
    // it counts as failed like one the cast missed.
    if (!MakeRecord(*view, i, kRetryOffset, m_records[static_cast<size_t>(i)])) failed = true;
  }
  if (failed) {
    m_api->MessageBox(kSomeFailed, kStoreTitle);
    // Exactly the vertices without an attachment end up selected.
    QvAPIEditStep shown(m_api);
    for (int j = 0; j < view->m_numVertices; ++j) {
      const bool attached = j < count && m_records[static_cast<size_t>(j)].hit == 1;
      view->SetVertexSelected(j, attached ? 0 : 1);
    }
    shown.Changed(kQvEditSelection);
  }
  m_hasData = 1;
  m_busy = 0;
  m_api->Log("Done\n");
  m_api->Redraw();
}

void Morpher::ApplyMorph() {
  QvView* view = View();
  if (!view) return;
  // One step, recorded also when there was nothing to apply.
  QvAPIEditStep step = m_api->BeginEdit(kApplyStep, 1);
  step.Changed(kQvEditRecords);
  if (m_hasData == 0 || m_records.empty()) {
    const std::string text = m_droppedWhy.empty() ? std::string(kNothingToApply)
                                                  : kNothingToApply + ("\n" + m_droppedWhy);
    m_api->MessageBox(text.c_str(), kApplyTitle);
  } else {
    m_busy = 1;
    m_api->SetProgress(0, kApplying);
    const int count = static_cast<int>(m_records.size());
    const QvObjModel* model = view->m_reference;
    int shown = 0, reported = 0;
    m_lastRedraw = Now();
    for (int i = 0; i < count; ++i) {
      const int percent = static_cast<int>(static_cast<double>(i) / count * 100.0);
      if (percent != reported) m_api->SetProgress(percent, kApplying);
      reported = percent;
      QvMorphRecord& record = m_records[static_cast<size_t>(i)];
      float corners[3][3];
      if (record.hit == 1 && model && TriangleCorners(*model, record.rayHit.triangle, corners))
        BarycentricPoint(corners, record.u, record.v, record.surface);
      StepRedraw(percent, shown);
    }
    // A vertex without an attachment stays where it is.
    const int moved = std::min(count, view->m_numVertices);
    for (int i = 0; i < moved; ++i) {
      const QvMorphRecord& record = m_records[static_cast<size_t>(i)];
      if (record.hit != 1) continue;
      QvVertex& vertex = view->m_vertices[static_cast<size_t>(i)];
      vertex.x = record.surface[0] - record.distance * record.direction[0];
      vertex.y = record.surface[1] - record.distance * record.direction[1];
      vertex.z = record.surface[2] - record.distance * record.direction[2];
    }
    view->TouchGeometry();
    view->RecomputeNormals();
    m_api->SetProgress(100, kApplying);
    m_busy = 0;
  }
}

void Morpher::OnNotify(int code) {
  QvView* view = View();
  if (!view || !m_api) return;
  if (code == NOTIFY_TOPOLOGY_CHANGED) {
    if (m_hasData == 1 &&
        (view->m_numVertices != m_storedVertexCount || view->m_numEdges != m_storedEdgeCount ||
         view->m_numFaces != m_storedFaceCount))
      ClearData("Morpher clear stored data...\n", kDroppedForTopology);
    return;
  }
  if (code != NOTIFY_REFERENCE_LOADED) return;
  if (view->m_referenceLoaded) {
    if (m_hasData == 0) return;
    const int triangles =
        view->m_reference ? static_cast<int>(view->m_reference->triangleCount) : 0;
    if (!view->m_reference || m_identity != triangles) {
      // The records name triangles of the old reference: on another one
      // they would put the vertices anywhere. Dropping them is told, since
      // nothing else would show it before an apply finds nothing.
      const std::string why =
          "The stored morph data was dropped: it was stored on a reference of " +
          std::to_string(m_identity) + " triangles, and the new reference has " +
          std::to_string(triangles) + ".";
      ClearData("Morpher found invalid new refmesh, clear stored data...\n", why);
      m_identity = 0;
      m_api->MessageBox(why.c_str(), kDroppedTitle);
    }
  }
  if (m_hasData != 1) return;
  // The stored points back into the reference's own units with the old
  // unitizing, then into the new one's view units. Distances stay as they
  // were: the unitizing makes both references the same size in the view.
  const float scale = static_cast<float>(view->m_unitScale);
  const float centre[3] = {view->m_referenceCentre.x, view->m_referenceCentre.y,
                           view->m_referenceCentre.z};
  for (QvMorphRecord& record : m_records) {
    for (int c = 0; c < 3; ++c) {
      const float model =
          m_storedCentre[c] + (m_storedScale != 0.0f ? record.surface[c] / m_storedScale : 0.0f);
      record.surface[c] = (model - centre[c]) * scale;
    }
  }
  m_storedScale = scale;
  for (int c = 0; c < 3; ++c) m_storedCentre[c] = centre[c];
  if (m_api->GetCheckState(kAutoApply)) ApplyMorph();
  m_api->Redraw();
}

void Morpher::DisplayDots(std::vector<QvMorphDot>& dots) const {
  dots.clear();
  const QvView* view = View();
  const size_t n = m_records.size();
  dots.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const QvMorphRecord& record = m_records[i];
    QvMorphDot dot;
    const float g = static_cast<float>(i) / static_cast<float>(n);
    dot.colour[3] = m_busy ? std::min(1.0f, g + 0.2f) : 1.0f;
    if (record.hit == 1)
      dot.colour[1] = 1.0f;
    else if (record.missed == 1)
      dot.colour[0] = 1.0f;
    else
      dot.colour[2] = 1.0f;
    if (m_busy) dot.size = 15.0f * g + 1.0f;
    const int vi = record.vertexIndex;
    if (record.hit != 1 && view && vi >= 0 && vi < view->m_numVertices &&
        static_cast<size_t>(vi) < view->m_vertices.size()) {
      // No attachment: the point marks the vertex that has none.
      const QvVertex& vertex = view->m_vertices[static_cast<size_t>(vi)];
      dot.position[0] = vertex.x;
      dot.position[1] = vertex.y;
      dot.position[2] = vertex.z;
      dot.normal[0] = vertex.nx;
      dot.normal[1] = vertex.ny;
      dot.normal[2] = vertex.nz;
    } else {
      for (int c = 0; c < 3; ++c) {
        dot.position[c] = record.surface[c];
        dot.normal[c] = record.direction[c];
      }
    }
    dots.push_back(dot);
  }
}

QV_EXTENSION_CLASS(Morpher)
