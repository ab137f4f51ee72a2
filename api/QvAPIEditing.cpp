// Editing, topology queries, history and scene files: each operation hands
// its arguments to the view or the host, which check them and log
// their own refusals.
#include <algorithm>

#include "api/QvAPI.h"
#include "view/QvView.h"

// ---- edit steps and history -------------------------------------------------------

QvAPIEditStep::QvAPIEditStep(QvAPI* api) {
  if (QvView* scene = api ? api->GetScene() : nullptr) m_step.emplace(*scene);
}

QvAPIEditStep::QvAPIEditStep(QvAPI* api, const char* name, int markModified) {
  QvView* scene = api ? api->GetScene() : nullptr;
  if (!scene) return;
  m_step.emplace(*scene, name ? name : "", markModified);
  // Recorded as the facade records a step: through its host.
  m_step->RecordWith(
      [api](const std::string& stepName, int mark) { api->AddHistoryStep(stepName.c_str(), mark); },
      nullptr);
}

void QvAPI::AddHistoryStep(const char* name, int markModified) {
  if (m_host) m_host->AddHistoryStepByName(name ? name : "", markModified);
}

int QvAPI::Undo() { return m_host ? m_host->Undo() : 0; }

int QvAPI::Redo() { return m_host ? m_host->Redo() : 0; }

void QvAPI::SetHistoryEnabled(int enabled) {
  if (m_host) m_host->SetHistoryEnabled(enabled);
}

// ---- adding and removing -----------------------------------------------------------

void QvAPI::AddVertex(float x, float y, float z, float nx, float ny, float nz, int update, int) {
  QvView* s = GetScene();
  if (!s) return;
  s->m_brushHit.x = x;
  s->m_brushHit.y = y;
  s->m_brushHit.z = z;
  s->m_brushHit.nx = nx;
  s->m_brushHit.ny = ny;
  s->m_brushHit.nz = nz;
  s->AddVertexAtPick(update);
}

void QvAPI::AddEdge(int first, int second, int update, int spare) {
  if (QvView* s = GetScene()) s->AddEdge(first, second, update, spare);
}

int QvAPI::AddFace(int corners, int first, int second, int third, int fourth, int orient) {
  if (QvView* s = GetScene()) s->AddFace(corners, first, second, third, fourth, orient);
  return 0;
}

int QvAPI::DeleteFace(int face) {
  if (QvView* s = GetScene()) s->DeleteFace(face);
  return 0;
}

int QvAPI::DeleteEdge(int edge, int update) {
  if (QvView* s = GetScene()) s->DeleteEdge(edge, update);
  return 0;
}

int QvAPI::DeleteUV(int uv) {
  if (QvView* s = GetScene()) s->DeleteUV(uv);
  return 0;
}

void QvAPI::DeleteFacesAroundVertex(int vertex) {
  if (QvView* s = GetScene()) s->DeleteFacesAroundVertex(vertex);
}

void QvAPI::DissolveVertex(int vertex, int update) {
  if (QvView* s = GetScene()) s->DissolveVertex(vertex, update);
}

int QvAPI::WeldVertex(int from, int to, int update) {
  if (QvView* s = GetScene()) s->WeldVertex(from, to, update);
  return 0;
}

void QvAPI::CollapseEdge(int first, int second, int spare, int mode) {
  if (QvView* s = GetScene()) s->CollapseEdge(first, second, spare, mode);
}

int QvAPI::WeldSelected() {
  QvView* s = GetScene();
  return s ? s->WeldSelected() : 0;
}

int QvAPI::WeldCoincidentVertices(int update) {
  if (QvView* s = GetScene()) s->WeldCoincidentVertices(update);
  return 0;
}

int QvAPI::RemoveDuplicateEdges(int update) {
  if (QvView* s = GetScene()) s->RemoveDuplicateEdges(update);
  return 0;
}

int QvAPI::FlipFace(int face) {
  if (QvView* s = GetScene()) s->FlipFace(face);
  return 0;
}

// ---- selection ---------------------------------------------------------------------

void QvAPI::GrowSelection() {
  if (QvView* s = GetScene()) s->GrowSelection();
}

void QvAPI::ShrinkSelection() {
  if (QvView* s = GetScene()) s->ShrinkSelection();
}

void QvAPI::SelectConnected() {
  if (QvView* s = GetScene()) s->SelectConnected();
}

void QvAPI::SetEdgeSelected(int edge, int selected) {
  if (QvView* s = GetScene()) s->SetEdgeSelected(edge, selected);
}

// ---- derived data and conforming ---------------------------------------------------

int QvAPI::UpdateGeometry(int spare, int showProgress) {
  QvView* s = GetScene();
  if (!s) return 0;
  // Tools and extensions may have written positions directly before
  // asking for the update: the spatial index takes them all anew.
  s->TouchGeometry();
  return s->UpdateGeometry(spare, showProgress);
}

int QvAPI::UpdateDisplay(int mode) {
  if (QvView* s = GetScene()) s->UpdateDisplay(mode);
  return 0;
}

int QvAPI::RecomputeNormals() {
  if (QvView* s = GetScene()) s->RecomputeNormals();
  return 0;
}

int QvAPI::ConformVertices(int vertex) {
  if (QvView* s = GetScene()) s->ConformVertices(vertex);
  return 0;
}

void QvAPI::ConformVerticesAlt(int vertex) {
  if (QvView* s = GetScene()) s->ConformSelectedVertices(vertex);
}

// The count is the mirror's, so a caller pulls first; a stale count larger
// than the view's stops at the view's.
void QvAPI::ConformAllOneByOne() {
  QvView* s = GetScene();
  if (!s) return;
  const int count = std::min(m_numVertices, s->m_numVertices);
  for (int i = 0; i < count; ++i) s->ConformVertices(i);
}

void QvAPI::ConformAllOneByOneAlt() {
  QvView* s = GetScene();
  if (!s) return;
  const int count = std::min(m_numVertices, s->m_numVertices);
  for (int i = 0; i < count; ++i) s->ConformSelectedVertices(i);
}

// ---- topology queries --------------------------------------------------------------

int QvAPI::FindEdge(int first, int second) const {
  const QvView* s = GetScene();
  return s ? s->FindEdge(first, second) : -1;
}

int QvAPI::FindTriangle(int first, int second, int third) const {
  const QvView* s = GetScene();
  return s ? s->FindTriangle(first, second, third) : -1;
}

int QvAPI::FindQuad(int first, int second, int third, int fourth) const {
  const QvView* s = GetScene();
  return s ? s->FindQuad(first, second, third, fourth) : -1;
}

int QvAPI::FindOtherFaceWithEdge(int face, int first, int second) const {
  const QvView* s = GetScene();
  return s ? s->FindOtherFaceWithEdge(face, first, second) : -1;
}

int QvAPI::GetFaceSideEdge(int face, int side) const {
  const QvView* s = GetScene();
  return s ? s->EdgeOfFaceSide(face, side) : -1;
}

int QvAPI::CountVertexFaces(int vertex) const {
  const QvView* s = GetScene();
  return s ? s->CountFacesWithVertex(vertex) : 0;
}

int QvAPI::GetFaceCorner(int vertex, int face) const {
  const QvView* s = GetScene();
  const int corner = s ? s->FaceCornerOfVertex(vertex, face) : 0;
  return corner - 1;
}

int QvAPI::IsEdgeOfFace(int edge, int face) const {
  const QvView* s = GetScene();
  return s ? s->IsEdgeOfFace(edge, face) : 0;
}

int QvAPI::EdgeHasVertex(int vertex, int edge) const {
  const QvView* s = GetScene();
  return s ? s->EdgeHasVertex(vertex, edge) : 0;
}

int QvAPI::GetEdgeOtherVertex(int vertex, int edge) const {
  const QvView* s = GetScene();
  return s ? s->EdgeOtherVertex(vertex, edge) : -1;
}

int QvAPI::IsBorderVertex(int vertex) const {
  const QvView* s = GetScene();
  return s ? s->IsBorderVertex(vertex) : 0;
}

// Counted over the faces rather than read from the edge's own face list.
int QvAPI::IsBorderEdge(int edge) const {
  const QvView* s = GetScene();
  if (!s) return 0;
  int count = 0;
  for (int face = 0; face < s->m_numFaces; ++face) {
    if (s->IsEdgeOfFace(edge, face) && ++count == 2) return 0;
  }
  return 1;
}

// ---- symmetry ----------------------------------------------------------------------

QvVertexView QvAPI::MirrorVertex(QvVertexView v) {
  QvView* s = GetScene();
  if (!s || s->GetActiveSymPlane() < 0) return v;
  float position[3] = {v.x, v.y, v.z};
  float normal[3] = {v.nx, v.ny, v.nz};
  s->MirrorPointSnap(position, v.x, v.y, v.z, -1);
  // The on-plane flag tells of the position, not of the normal.
  const int onPlane = s->m_onPlane;
  s->MirrorDirection(normal, v.nx, v.ny, v.nz, -1);
  s->m_onPlane = onPlane;
  QvVertexView r;
  r.x = position[0];
  r.y = position[1];
  r.z = position[2];
  r.nx = normal[0];
  r.ny = normal[1];
  r.nz = normal[2];
  return r;
}

void QvAPI::MirrorPoint(float* out, float x, float y, float z) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
  QvView* s = GetScene();
  if (!s || s->GetActiveSymPlane() < 0) return;
  const QvVertex mirrored = s->MirrorVertex(QvVertex(x, y, z), -1);
  out[0] = mirrored.x;
  out[1] = mirrored.y;
  out[2] = mirrored.z;
}

// ---- scene and reference files -----------------------------------------------------

int QvAPI::QuickSave() {
  if (QvView* s = GetScene()) s->QuickSave();
  return 0;
}

void QvAPI::SaveSceneAsDialog(const char* path) {
  if (QvView* s = GetScene()) s->SaveSceneAsDialog(path);
}

int QvAPI::SaveScene(const char* path) {
  QvView* s = GetScene();
  return s && path ? s->SaveScene(path) : 0;
}

void QvAPI::ExportObj(const char* path) {
  if (QvView* s = GetScene(); s && path) s->ExportOBJ(path);
}

// The scene takes the file's name only when the file loaded: a failed load
// that named the scene would let the next quick save overwrite that file.
void QvAPI::LoadScene(const char* path) {
  QvView* s = GetScene();
  if (!s || !path) return;
  if (!s->LoadScene(path)) return;
  s->m_hasSceneFile = 1;
  s->m_sceneFile = path;
}

void QvAPI::LoadSceneDialog(const char* path) {
  if (QvView* s = GetScene()) s->LoadSceneDialog(path);
}

void QvAPI::ImportObjAsScene(const char* path) {
  if (QvView* s = GetScene(); s && path) s->LoadOBJAsScene(path);
}

void QvAPI::LoadReferenceMesh(const char* path) {
  if (QvView* s = GetScene()) s->LoadReferenceMesh(path, s->m_yUp);
}

void QvAPI::ReloadReferenceMesh() {
  if (QvView* s = GetScene()) s->ReloadReferenceMesh();
}
