// The subdivision preview: the level loop shared with the export, the
// normals and the wire, the conforming onto the reference, and the
// "Subdivision" menu's commands with the Subdivision Parameters window's
// buttons.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "extensions/bake/BakeOctree.h"
#include "extensions/bake/BakeVectorMath.h"
#include "geometry/QvThreadPool.h"
#include "scene/QvFileIo.h"
#include "view/QvExtWindow.h"
#include "view/QvView.h"

namespace {

const char kSubdividing[] = "Subdividing..";
const char kViewNet[] = "view_net";
const char kViewMesh[] = "view_mesh";
const char kViewRef[] = "view_ref";
// How far a conforming ray looks, either way along the vertex normal.
constexpr float kSubdivisionRayReach = 10.0f;

std::string Number(long n) { return QvIntText(n); }

// Seconds since start as the timing lines give them; restarts the clock.
std::string Lap(std::chrono::steady_clock::time_point& start) {
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - start).count();
  start = now;
  return QvFixedText(seconds);
}

BakeVec3 Up() { return BakeVector(0.0f, 0.0f, 1.0f); }

BakeVec3 PositionOf(const QvSubdivVertex& v) { return BakeVector(v.x, v.y, v.z); }

// A unit normal per face from its first three corners and per vertex the
// normalised sum of the normals of the faces at it, one term per corner, in
// face order. A face of zero area adds nothing and gets (0, 0, 1), as does a
// vertex whose sum is zero (no face uses it).
void ComputeNormals(const std::vector<QvSubdivVertex>& vertices,
                    const std::vector<QvSubdivFace>& faces, std::vector<BakeVec3>* faceNormals,
                    std::vector<BakeVec3>& vertexNormals) {
  const size_t n = vertices.size();
  std::vector<BakeVec3> sums(n);
  if (faceNormals) {
    faceNormals->clear();
    faceNormals->reserve(faces.size());
  }
  for (const QvSubdivFace& f : faces) {
    bool inside = f.count >= 3;
    for (int k = 0; k < f.count && inside; ++k)
      inside = f.vertices[k] >= 0 && static_cast<size_t>(f.vertices[k]) < n;
    BakeVec3 normal;
    if (inside) {
      const BakeVec3 p0 = PositionOf(vertices[static_cast<size_t>(f.vertices[0])]);
      const BakeVec3 p1 = PositionOf(vertices[static_cast<size_t>(f.vertices[1])]);
      const BakeVec3 p2 = PositionOf(vertices[static_cast<size_t>(f.vertices[2])]);
      const BakeVec3 e1 = BakeVector(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z);
      const BakeVec3 e2 = BakeVector(p2.x - p0.x, p2.y - p0.y, p2.z - p0.z);
      normal = BakeNormalize(BakeCross(e1, e2));
      for (int k = 0; k < f.count; ++k) {
        BakeVec3& s = sums[static_cast<size_t>(f.vertices[k])];
        s.x += normal.x, s.y += normal.y, s.z += normal.z;
      }
    }
    const bool zero = normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f;
    if (faceNormals) faceNormals->push_back(zero ? Up() : normal);
  }
  vertexNormals.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const BakeVec3 v = BakeNormalize(sums[i]);
    const bool zero = v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
    vertexNormals[i] = zero ? Up() : v;
  }
}

template <class T>
void Release(std::vector<T>& list) {
  std::vector<T>().swap(list);
}

// One level pass of the run's order.
void RunPass(QvSubdivMesh& mesh, const BakeSubdivisionRun& run) {
  const BakeSubdivisionOptions& o = run.options;
  switch (run.compatMode) {
    case 1:
      if (run.withUvs)
        mesh.SubdivideMudUv(o.smoothUvs, o.keepMeshBorder, o.keepUvBorder);
      else
        mesh.SubdivideMud(o.keepMeshBorder);
      break;
    case 2:
      if (run.withUvs)
        mesh.SubdivideZtlUv(o.smoothUvs, o.keepMeshBorder, o.keepUvBorder);
      else
        mesh.SubdivideZtl(o.keepMeshBorder);
      break;
    default:
      mesh.SubdividePreview(o.keepMeshBorder);
      break;
  }
}

}  // namespace

// ---- options, reference, threads -----------------------------------------------------------

BakeSubdivisionOptions Bake::ReadSubdivisionOptions() const {
  BakeSubdivisionOptions o;
  QvExtWindow* w = m_windows.subdivisionParameters;
  if (!w) return o;
  o.levels = w->GetInt("subd_levels");
  o.keepMeshBorder = w->GetBool("subd_keepmeshborder") ? 1 : 0;
  o.smoothShade = w->GetBool("subd_smoothshade") ? 1 : 0;
  o.conform = w->GetBool("subd_conform") ? 1 : 0;
  o.enhancedConform = w->GetBool("subd_enhancedconform") ? 1 : 0;
  o.multithreading = w->GetBool("subd_multithreading") ? 1 : 0;
  o.useSelection = w->GetBool("subd_useselection") ? 1 : 0;
  o.conformOnRayMiss = w->GetBool("subd_conformonraymiss") ? 1 : 0;
  o.compatSelection = w->GetSelection("subd_compat");
  o.saveUvs = w->GetBool("subd_saveuvs") ? 1 : 0;
  o.smoothUvs = w->GetBool("subd_smoothuvs") ? 1 : 0;
  o.keepUvBorder = w->GetBool("subd_keepuvborder") ? 1 : 0;
  return o;
}

void Bake::ReleaseSubdivisionLists() {
  BakeSubdivisionState& s = m_subdivision;
  Release(s.subdFaces);
  Release(s.subdVertices);
  Release(s.subdFaceNormals);
  Release(s.subdVertexNormals);
  Release(s.subdUvs);
  Release(s.subdWireEdges);
  Release(s.subdHit);
  Release(s.subdHitGroup);
  Release(s.subdConformSelected);
}

void Bake::PrepareSubdivisionReference() {
  // Position g (from 1) in the model's group list is the group a scene face
  // of group g lies on; 0 is no group.
  QvObjModel* model = m_view ? m_view->m_reference : nullptr;
  if (!m_reference.customReference) m_reference.referenceModel = model;
  std::vector<int>& mask = m_subdivision.subdGroupMask;
  mask.assign(1, 1);
  if (model)
    for (const QvObjGroup* g = model->groups; g; g = g->next)
      mask.push_back(g->triangleCount > 0 && g->visible ? 1 : 0);
}

void Bake::ChooseSubdivisionThreads(const BakeSubdivisionOptions& options) {
  const int processors = QvThreadPool::ProcessorCount();
  Log("Found " + Number(processors) + " CPU's.\n");
  int count = 1;
  if (options.multithreading) {
    Log("Using multithreading.\n");
    count = processors;
  } else {
    Log("Not using multithreading.\n");
  }
  Log("Using " + Number(count) + " threads.\n");
  m_subdivision.subdThreadCount = count;
}

// ---- the level loop ----------------------------------------------------------------------------

namespace {

// A count of the scene's, never beyond its records.
template <class T>
int SceneCount(int count, const std::vector<T>& records) {
  return std::max(0, std::min(count, static_cast<int>(records.size())));
}

// A working mesh of the kept lists: their vertices with their flags, their
// uvs (or the single (0, 0)), their faces.
void FillFromLists(QvSubdivMesh& mesh, const BakeSubdivisionState& s, bool withUvs) {
  mesh.Reserve(static_cast<int>(s.subdVertices.size()),
               withUvs ? static_cast<int>(s.subdUvs.size()) : 1,
               static_cast<int>(s.subdFaces.size()));
  if (withUvs) {
    for (const QvSubdivUv& uv : s.subdUvs) mesh.AddUv(uv.u, uv.v);
  } else {
    mesh.AddUv(0.0f, 0.0f);
  }
  for (const QvSubdivVertex& v : s.subdVertices) {
    mesh.AddVertex(v.x, v.y, v.z, v.wire);
    mesh.vertices.back().faceUse = v.faceUse;
  }
  for (const QvSubdivFace& f : s.subdFaces) {
    QvSubdivFace g = f;
    if (!withUvs) std::fill(g.uvs, g.uvs + 4, 0);
    mesh.AddFace(g.count, g.vertices, g.uvs, g.selected);
  }
}

}  // namespace

bool Bake::SubdivisionGroupShown(int group) const {
  const std::vector<int>& mask = m_subdivision.subdGroupMask;
  return group < 0 || static_cast<size_t>(group) >= mask.size() ||
         mask[static_cast<size_t>(group)] != 0;
}

bool Bake::RunSubdivisionLevels(const BakeSubdivisionRun& run) {
  try {
    SubdivideLevels(run);
    return true;
  } catch (const std::exception& e) {
    m_subdivision.subdMesh.reset();
    ReleaseSubdivisionLists();
    Log(std::string("Error: the subdivision failed (") + e.what() + ")\n");
    SetProgress(100, nullptr);
    if (m_api) m_api->MessageBox("The subdivision needs more memory than there is.", "Error");
    return false;
  }
}

void Bake::SubdivideLevels(const BakeSubdivisionRun& run) {
  BakeSubdivisionState& s = m_subdivision;
  const BakeSubdivisionOptions& o = run.options;
  const int levels = std::max(1, o.levels);
  const bool perLevel = o.conform && o.enhancedConform;
  auto projectLevel = [&] {
    Log("Creating normals...\n");
    ComputeNormals(s.subdVertices, s.subdFaces, nullptr, s.subdVertexNormals);
    ConformSubdivision();
    Log("Done creating normals\n");
  };
  auto takeResult = [&](QvSubdivMesh& mesh) {
    s.subdFaces = std::move(mesh.newFaces);
    s.subdVertices = std::move(mesh.vertices);
    s.subdUvs = std::move(mesh.uvs);
    s.subdMesh.reset();
  };

  Log("Subdivision levels: " + Number(o.levels) + "\n");
  SetProgress(0, kSubdividing);
  Log("Subdividing level 1\n");

  // Level 1 from every scene vertex and the faces of the shown groups.
  {
    s.subdMesh = std::make_unique<QvSubdivMesh>();
    QvSubdivMesh& mesh = *s.subdMesh;
    mesh.compatMode = run.compatMode;
    const int vertexCount = m_view ? SceneCount(m_view->m_numVertices, m_view->m_vertices) : 0;
    const int faceCount = m_view ? SceneCount(m_view->m_numFaces, m_view->m_faces) : 0;
    const int uvCount = m_view && run.withUvs ? SceneCount(m_view->m_numUVs, m_view->m_uvs) : 0;
    mesh.Reserve(vertexCount, run.withUvs ? uvCount : 1, faceCount);
    for (int i = 0; i < vertexCount; ++i) {
      const QvVertex& v = m_view->m_vertices[static_cast<size_t>(i)];
      mesh.AddVertex(v.x, v.y, v.z, 1);
    }
    if (run.withUvs) {
      for (int i = 0; i < uvCount; ++i) {
        const QvUV& uv = m_view->m_uvs[static_cast<size_t>(i)];
        QvSubdivUv record;
        record.u = uv.u;
        record.v = uv.v;
        s.subdUvs.push_back(record);
        mesh.AddUv(uv.u, uv.v);
      }
    } else {
      mesh.AddUv(0.0f, 0.0f);
    }
    for (int i = 0; i < faceCount; ++i) {
      const QvFace& f = m_view->m_faces[static_cast<size_t>(i)];
      if (!SubdivisionGroupShown(f.group)) continue;
      int uvs[4] = {0, 0, 0, 0};
      if (run.withUvs) std::copy(f.uv, f.uv + 4, uvs);
      const size_t before = mesh.faces.size();
      mesh.AddFace(f.numVerts, f.v, uvs, f.selected);
      if (run.preview && mesh.faces.size() > before)
        for (int k = 0; k < f.numVerts; ++k) mesh.vertices[static_cast<size_t>(f.v[k])].faceUse = 1;
    }
    RunPass(mesh, run);
    takeResult(mesh);
  }
  if (perLevel) projectLevel();
  SetProgress(100 / levels, kSubdividing);

  for (int k = 2; k <= levels; ++k) {
    auto clock = std::chrono::steady_clock::now();
    Log("Subdividing level " + Number(k) + "...\n");
    s.subdMesh = std::make_unique<QvSubdivMesh>();
    QvSubdivMesh& mesh = *s.subdMesh;
    mesh.compatMode = run.compatMode;
    FillFromLists(mesh, s, run.withUvs != 0);
    Log("Subdiv data uploaded in " + Lap(clock) + " seconds\n");
    RunPass(mesh, run);
    Log("Subdivided in " + Lap(clock) + " seconds\n");
    takeResult(mesh);
    if (!run.withUvs) Release(s.subdUvs);
    if (perLevel) projectLevel();
    Log("Subdiv data downloaded in " + Lap(clock) + " seconds\n");
    SetProgress(100 * (k - 1) / levels, kSubdividing);
  }

  Log("Done subdividing\n");
  Log("Creating normals...\n");
  ComputeNormals(s.subdVertices, s.subdFaces, &s.subdFaceNormals, s.subdVertexNormals);
  if (run.preview || s.previewShown) {
    QvSubdivMesh wireMesh;
    FillFromLists(wireMesh, s, false);
    BuildSubdivisionWire(wireMesh);
    if (run.preview) Log("Final subdivision wire count:" + Number(s.subdWireEdges.size()) + "\n");
  }
  if (o.conform && !o.enhancedConform) {
    ConformSubdivision();
    if (run.preview || s.previewShown)
      ComputeNormals(s.subdVertices, s.subdFaces, &s.subdFaceNormals, s.subdVertexNormals);
  }
  Log("Done creating normals\n");
  Log("Final subdivision vertex count:" + Number(s.subdVertices.size()) + "\n");
  Log("Final subdivision face count:" + Number(s.subdFaces.size()) + "\n");
  if (run.preview) Log("Final subdivision wire count:" + Number(s.subdWireEdges.size()) + "\n");
  Log("done\n");
  SetProgress(100, nullptr);
}

void Bake::BuildSubdivisionWire(QvSubdivMesh& mesh) {
  std::vector<QvSubdivEdge>& wire = m_subdivision.subdWireEdges;
  wire.clear();
  for (const QvSubdivEdge& e : mesh.Edges())
    if (mesh.vertices[static_cast<size_t>(e.a)].wire &&
        mesh.vertices[static_cast<size_t>(e.b)].wire)
      wire.push_back(e);
}

// ---- the preview -------------------------------------------------------------------------------

void Bake::PreviewSubdivision() {
  BakeSubdivisionState& s = m_subdivision;
  BakeSubdivisionRun run;
  run.options = ReadSubdivisionOptions();
  s.subdFaces.clear();
  s.subdVertices.clear();
  s.subdFaceNormals.clear();
  s.subdVertexNormals.clear();
  s.subdWireEdges.clear();
  s.subdUvs.clear();
  s.previewLevels = run.options.levels;
  if (!m_view || !m_view->m_referenceLoaded || !m_view->m_reference) return;
  PrepareSubdivisionReference();
  s.subdKeepMeshBorder = run.options.keepMeshBorder;
  s.subdSmoothShade = run.options.smoothShade;
  s.subdConform = run.options.conform;
  s.subdEnhancedConform = run.options.enhancedConform;
  s.subdMultithreading = run.options.multithreading;
  ChooseSubdivisionThreads(run.options);
  RunSubdivisionLevels(run);
}

// ---- conforming --------------------------------------------------------------------------------

void Bake::ConformSubdivision() {
  BakeSubdivisionState& s = m_subdivision;
  const BakeSubdivisionOptions o = ReadSubdivisionOptions();
  const size_t n = s.subdVertices.size();
  s.subdConformSelected.assign(n, 0);
  if (o.useSelection)
    for (const QvSubdivFace& f : s.subdFaces)
      for (int k = 0; k < f.count; ++k)
        if (f.vertices[k] >= 0 && static_cast<size_t>(f.vertices[k]) < n)
          s.subdConformSelected[static_cast<size_t>(f.vertices[k])] = f.selected ? 1 : 0;
  Log("projecting " + Number(s.subdVertexNormals.size()) + " verts\n");
  s.subdHit.assign(n, 0);
  s.subdHitGroup.assign(n, 0);
  CastSubdivisionRays(o.useSelection != 0);

  if (o.conformOnRayMiss && m_view) {
    // The view's conformer, vertex by vertex on this thread. It lets
    // rendering go when it ends; the caller's suspension is kept.
    const int suspended = m_view->m_renderSuspended;
    for (size_t i = 0; i < n; ++i) {
      QvSubdivVertex& v = s.subdVertices[i];
      if (s.subdHit[i] || !v.faceUse) continue;
      if (o.useSelection && !s.subdConformSelected[i]) continue;
      QvVertex in(v.x, v.y, v.z), out;
      if (i < s.subdVertexNormals.size()) {
        in.nx = s.subdVertexNormals[i].x;
        in.ny = s.subdVertexNormals[i].y;
        in.nz = s.subdVertexNormals[i].z;
      }
      // The conformer answers with the nearest triangle's index: 0 is a
      // triangle like any other, -1 is none.
      if (m_view->ConformVertex(in, &out) >= 0) {
        v.x = out.x;
        v.y = out.y;
        v.z = out.z;
      }
    }
    m_view->m_renderSuspended = suspended;
  }
}

void Bake::CastSubdivisionRays(bool selectedOnly) {
  BakeSubdivisionState& s = m_subdivision;
  const BakeOctree* octree = m_reference.referenceOctree.get();
  const size_t n = std::min(s.subdVertices.size(), s.subdVertexNormals.size());
  if (!octree || n == 0) return;
  // A vertex no face uses has no normal of its own: it casts nothing.
  std::vector<unsigned char> used(n, 0);
  for (const QvSubdivFace& f : s.subdFaces)
    for (int k = 0; k < f.count; ++k)
      if (f.vertices[k] >= 0 && static_cast<size_t>(f.vertices[k]) < n)
        used[static_cast<size_t>(f.vertices[k])] = 1;
  // Worker k of N takes the vertices i with i mod N = k; each writes only
  // its own vertices' records.
  const int workers = QvThreadPool::ClampThreadCount(s.subdThreadCount);
  const auto cast = [&](int k) {
    uint64_t rays = 0;
    for (size_t i = static_cast<size_t>(k); i < n; i += static_cast<size_t>(workers)) {
      if (!used[i] || (selectedOnly && !s.subdConformSelected[i])) continue;
      QvSubdivVertex& v = s.subdVertices[i];
      const BakeVec3& d = s.subdVertexNormals[i];
      const float origin[3] = {v.x, v.y, v.z};
      const float direction[3] = {d.x, d.y, d.z};
      QvOctreeHit hit;
      if (!octree->CastRay(origin, direction, kSubdivisionRayReach, RULE_BOTH_SIDES, &hit, &rays) ||
          !hit.hit)
        continue;
      v.x = origin[0] + hit.t * direction[0];
      v.y = origin[1] + hit.t * direction[1];
      v.z = origin[2] + hit.t * direction[2];
      s.subdHit[i] = 1;
      s.subdHitGroup[i] = hit.groupOrdinal;
    }
  };
  std::string error;
  if (!QvThreadPool::Shared().Run(workers, cast, &error))
    Log("Error: the projection stopped (" + error + ")\n");
}

// ---- commands and controls ---------------------------------------------------------------------

bool Bake::OnSubdivisionCommand(const std::string& name) {
  if (!m_api) return false;
  if (name == kBakeCmdSubdPreview) {
    CommandSubdPreview();
  } else if (name == kBakeCmdSubdWire) {
    CommandSubdWire();
  } else if (name == kBakeCmdSubdSave) {
    CommandSubdSave();
  } else if (name == kBakeCmdSubdParams) {
    CommandSubdParams();
  } else {
    // Generate Maps takes the view back from a shown preview before it opens.
    if (name == kBakeCmdGenerateMaps && m_api->GetCheckState(kBakeCmdSubdPreview))
      m_api->SetCheckState(kBakeCmdSubdPreview, 0);
    return false;
  }
  return true;
}

void Bake::CommandSubdPreview() {
  BakeSubdivisionState& s = m_subdivision;
  const int wasShown = s.previewShown;
  const BakeFlagScope switching(s.previewSwitching);
  s.previewShown = m_api->GetCheckState(kBakeCmdSubdPreview) ? 1 : 0;
  s.previewWire = m_api->GetCheckState(kBakeCmdSubdWire) ? 1 : 0;
  if (s.previewShown) {
    // The conforming's rays need the bake octree.
    if (!m_reference.referenceOctree) {
      Log("Building octree...\n");
      PrepareReference(BakeReferenceUse::kSubdivision);
    }
    Log("Cleanup subdiv data...\n");
    ReleaseSubdivisionLists();
    m_api->SetRenderSuspended(1);
    Log("Creating subdiv data...\n");
    PreviewSubdivision();
    Log("Caching subdiv data...\n");
    CacheSubdivisionGeometry();
    Log("done\n");
    // The view's own drawing of edges, faces and reference goes while the
    // preview is shown; a preview computed again keeps the states it saved.
    if (!wasShown) {
      s.savedViewNet = m_api->GetCheckState(kViewNet);
      s.savedViewMesh = m_api->GetCheckState(kViewMesh);
      s.savedViewRef = m_api->GetCheckState(kViewRef);
    }
    for (const char* view : {kViewNet, kViewMesh, kViewRef}) m_api->SetCheckState(view, 0);
  } else {
    Log("Cleanup subdiv data...\n");
    ReleaseSubdivisionLists();
    m_api->SetRenderSuspended(1);
    Log("Cleanup subdiv video data...\n");
    DeletePreviewBuffers();
    Log("done\n");
    // Only a preview that was shown has states to give back.
    if (wasShown) {
      m_api->SetCheckState(kViewNet, s.savedViewNet);
      m_api->SetCheckState(kViewMesh, s.savedViewMesh);
      m_api->SetCheckState(kViewRef, s.savedViewRef);
    }
  }
  m_api->SetRenderSuspended(0);
  // What is shown now is the scene as it is.
  s.previewSceneChanged = 0;
  s.previewRevision = m_view ? m_view->m_geometryRevision : 0;
  m_api->Redraw();
}

bool Bake::PreviewLeftBehind() const {
  const BakeSubdivisionState& s = m_subdivision;
  if (!s.previewShown || s.previewSwitching) return false;
  return s.previewSceneChanged || (m_view && m_view->m_geometryRevision != s.previewRevision);
}

void Bake::FollowSceneWithPreview() {
  if (!m_api || !PreviewLeftBehind() || !m_api->GetCheckState(kBakeCmdSubdPreview)) return;
  if (!m_view || m_view->m_numFaces < 1) {
    // Nothing is left to smooth: the view's own drawing comes back.
    Log("Bake: the scene has no faces, the subdivision preview is switched off\n");
    m_api->SetCheckState(kBakeCmdSubdPreview, 0);
    // The program runs the command with the mark; a host that only keeps
    // the mark leaves it to be run here.
    if (m_subdivision.previewShown) CommandSubdPreview();
    return;
  }
  Log("Bake: the scene changed, computing the subdivision preview again\n");
  CommandSubdPreview();
}

bool Bake::PreviewFollowsLevels(int levels) const {
  const BakeSubdivisionState& s = m_subdivision;
  return s.previewShown && m_api && m_api->GetCheckState(kBakeCmdSubdPreview) &&
         levels != s.previewLevels;
}

void Bake::CommandSubdWire() {
  m_subdivision.previewWire = m_api->GetCheckState(kBakeCmdSubdWire) ? 1 : 0;
  m_api->Redraw();
}

void Bake::CommandSubdSave() {
  m_api->PullSettings();
  ReleaseSubdivisionLists();
  SaveSubdivision();
}

void Bake::CommandSubdParams() {
  m_api->EmptyHookA();
  if (m_windows.subdivisionParameters) m_windows.subdivisionParameters->ShowWindow(true);
}

bool Bake::OnSubdivisionControl(const std::string& name) {
  QvExtWindow* w = m_windows.subdivisionParameters;
  if (!m_api || !w) return false;
  if (name == "donesubdparams") {
    m_api->EmptyHookB();
    w->HideWindow();
  } else if (name == "defaultsubdparams") {
    // Each comes back as the control's event; "subd_smoothshade" so
    // refreshes its mirror.
    w->SetInt("subd_levels", 3);
    w->SetBool("subd_smoothuvs", true);
    w->SetBool("subd_keepuvborder", true);
    w->SetBool("subd_keepmeshborder", false);
    w->SetBool("subd_multithreading", true);
    w->SetBool("subd_conform", true);
    w->SetBool("subd_enhancedconform", true);
    w->SetBool("subd_smoothshade", true);
    m_api->Redraw();
  } else if (name == "subd_smoothshade") {
    m_subdivision.subdSmoothShade = w->GetBool("subd_smoothshade") ? 1 : 0;
    m_api->Redraw();
  } else if (name == "subd_levels") {
    // A shown preview follows its level count at once; the bar's own event
    // after a set comes with the level already shown and changes nothing.
    if (PreviewFollowsLevels(w->GetInt("subd_levels"))) CommandSubdPreview();
  } else {
    return false;
  }
  return true;
}
