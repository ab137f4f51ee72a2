// The cage from the scene: the scene's faces that have uvs, copied or
// subdivided into the working lists, cut into triangles, given smooth vertex
// normals, their uvs and tangent frames. The steps after the working lists
// are shared with the custom cage (BakeCustomCage.cpp).
//
// The scene is read in bulk through the view (its records and counts), once
// per gathering: the faces' scratch word takes the face test's mark there.
#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "geometry/QvObjModel.h"
#include "scene/QvFileIo.h"
#include "view/QvDisplayData.h"
#include "view/QvExtWindow.h"
#include "view/QvView.h"

namespace {

const char kGatheringSceneData[] = "Gathering scene data...";
const char kGatheringNormals[] = "Gathering normals...";
const char kGatheringUvs[] = "Gathering uvs...";
const char kSubdividing[] = "Subdividing..";
const char kCustomCageFallback[] = "Couldn't load the custom cage file, using the scene as cage.";
const char kNoCustomCageFile[] =
    "No custom cage file is named: type its path into the field under \"Use a custom cage\" or "
    "choose it with \"...\". The scene is the cage.";
const char kInvalidGeometry[] = "Error: Invalid Geometry.";
const char kNoReference[] = "No reference mesh loaded.";
const char kNoFaces[] =
    "The scene has no faces. The cage is made of the scene's faces that have uv coordinates: "
    "build faces over the reference and give them uvs, or open a mesh that has uvs "
    "(File > Open Scene...).";
// What to do when faces lack uvs: the program lays out none itself.
const char kLayOutUvs[] =
    "Save the scene as an OBJ file (File > Save Scene As...), lay out its uvs in a uv editor and "
    "open that file again (File > Open Scene...), or open a mesh that has uvs.";

std::string Int(long value) { return QvIntText(value); }

// A loop's progress: a new percentage only once the fraction done has grown
// by more than 0.05 since the last one sent, so a loop reports at most
// twenty times.
class ProgressSteps {
 public:
  ProgressSteps(BakeReport& report, const char* text) : m_report(report), m_text(text) {}
  void Before(size_t index, size_t count) {
    const double fraction = static_cast<double>(index) / static_cast<double>(count);
    if (fraction - m_last <= 0.05) return;
    m_report.SetProgress(static_cast<int>(fraction * 100.0), m_text);
    m_last = fraction;
  }

 private:
  BakeReport& m_report;
  const char* m_text;
  double m_last = 0.0;
};

// Whether the group takes part (entry 0 always; a group the mask does not
// know stays in, as the view keeps it shown).
bool InMask(const std::vector<int>& mask, int group) {
  if (group < 0 || group >= static_cast<int>(mask.size())) return true;
  return mask[static_cast<size_t>(group)] != 0;
}

bool InRange(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

QvSubdivFace WorkingFace(const QvFace& f) {
  QvSubdivFace face;
  face.count = f.numVerts;
  for (int k = 0; k < 4; ++k) {
    face.vertices[k] = f.v[k];
    face.uvs[k] = f.uv[k];
  }
  if (f.numVerts == 3) face.uvs[3] = f.uv[2];
  return face;
}

// Why no face could go into the cage when `faces` faces lack uvs.
std::string MissingUvs(int faces) {
  const std::string count =
      faces == 1 ? "The scene's face has" : "All " + Int(faces) + " faces of the scene have";
  return count +
         " corners without uv coordinates, and the cage is made of faces that have them.\n" +
         kLayOutUvs;
}

double Seconds(std::chrono::steady_clock::time_point& start) {
  const auto now = std::chrono::steady_clock::now();
  const double ms = static_cast<double>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
  start = now;
  return ms / 1000.0;
}

}  // namespace

// ---- options ------------------------------------------------------------------------------------

BakeCageOptions Bake::ReadCageOptions() {
  QvExtWindow* w = m_windows.generateMaps;
  auto readBool = [w](const char* name, int& mirror) {
    if (w && w->FindControl(name)) mirror = w->GetBool(name) ? 1 : 0;
  };
  readBool("usecustomcage", m_cage.useCustomCage);
  readBool("subdiv", m_cage.cageSubdivide);
  if (w && w->FindControl("subdivlevels")) m_cage.cageSubdivLevels = w->GetInt("subdivlevels");
  readBool("smoothuvs", m_cage.cageSmoothUvs);
  readBool("keepborder", m_subdivision.subdKeepMeshBorder);
  readBool("keepuvborder", m_cage.cageKeepUvBorder);

  BakeCageOptions options;
  options.useCustomCage = m_cage.useCustomCage;
  options.customCagePath = m_cage.customCagePath;
  options.tangent = m_settings.tangent;
  options.triangleMode = m_settings.triangleMode;
  options.subdivide = m_cage.cageSubdivide;
  options.subdivLevels = m_cage.cageSubdivLevels;
  options.smoothUvs = m_cage.cageSmoothUvs;
  options.keepBorder = m_subdivision.subdKeepMeshBorder;
  options.keepUvBorder = m_cage.cageKeepUvBorder;
  return options;
}

// ---- the gathering ------------------------------------------------------------------------------

int Bake::GatherCage() { return GatherCage(ReadCageOptions()); }

int Bake::GatherCage(const BakeCageOptions& options) {
  // The cage is taken from the scene as it is now.
  m_cage.sceneChanged = 0;
  if (const QvView* view = m_api ? m_api->GetScene() : nullptr)
    m_cage.sceneRevision = view->m_geometryRevision;
  m_cage.invalidReason.clear();
  // A cage too large for the memory left (or for int indices) is dropped
  // whole; the scene and the working lists' owners are untouched.
  try {
    m_cage.cageValid = BuildCage(options);
  } catch (const std::bad_alloc&) {
    DropCageForMemory();
  } catch (const std::length_error&) {
    DropCageForMemory();
  }
  return m_cage.cageValid;
}

bool Bake::CageLeftBehind() const {
  const QvView* view = m_api ? m_api->GetScene() : nullptr;
  return m_cage.sceneChanged || (view && view->m_geometryRevision != m_cage.sceneRevision);
}

int Bake::RegatherHoldingMessages() {
  const BakeFlagScope hold(m_cage.holdMessages);
  m_cage.invalidReason.clear();
  Regather();
  return m_cage.cageValid;
}

void Bake::DropCageForMemory() {
  m_subdivision.subdMesh.reset();
  m_cage.customCageModel.reset();
  std::vector<QvSubdivVertex>().swap(m_subdivision.subdVertices);
  std::vector<QvSubdivUv>().swap(m_subdivision.subdUvs);
  std::vector<QvSubdivFace>().swap(m_subdivision.subdFaces);
  std::vector<BakeTriangle>().swap(m_cage.cageTriangles);
  m_cage.cageUvPositions.clear();
  m_cage.uvVertexIndex.clear();
  m_cage.cageValid = 0;
  SetProgress(100, "");
  Log("Error: not enough memory for the cage.\n");
  if (m_api) m_api->MessageBox("Not enough memory for the cage.", "Error");
}

int Bake::BuildCage(const BakeCageOptions& given) {
  // A copy: switching the custom cage off below gathers again from inside,
  // and that gathering re-reads the windows.
  const BakeCageOptions options = given;
  QvView* view = m_api ? m_api->GetScene() : nullptr;
  const bool referenceLoaded = view && view->m_referenceLoaded && view->m_reference;

  if (options.useCustomCage && referenceLoaded) {
    const bool named = options.customCagePath.find_first_not_of(" \t") != std::string::npos;
    if (named && LoadCustomCage(options)) return 1;
    // The box reports its change to the control handler, which gathers the
    // scene's cage at once; this call then builds the same cage again.
    m_cage.useCustomCage = 0;
    SetProgress(100, "");  // "Loading cage..." would stay up if no scene cage follows
    if (QvExtWindow* w = m_windows.generateMaps)
      if (w->FindControl("usecustomcage")) w->SetBool("usecustomcage", false);
    const char* message = named ? kCustomCageFallback : kNoCustomCageFile;
    Log(std::string(message) + "\n");
    m_api->MessageBox(message, "Error");
  }

  if (!referenceLoaded) {
    m_cage.invalidReason = kNoReference;
    return 0;
  }
  if (view->m_numFaces < 1) {
    m_cage.invalidReason = kNoFaces;
    return 0;
  }

  m_cage.cageTriangles.clear();
  m_cage.cageUvPositions.clear();
  SetProgress(0, kGatheringSceneData);
  Log(std::string(kGatheringSceneData) + "\n");
  if (!SubdivideCage(options)) return 0;

  Log("Gathering positions...\n");
  CacheCageUvPositions();
  Log("done\n");
  CutCageTriangles(options.triangleMode, false);

  // Smooth normals through a triangle model of the cage over the working
  // vertices: a vertex's normal is the normalised sum of the facet normals
  // of every cage triangle around it.
  SetProgress(100, "");
  Log(std::string(kGatheringNormals) + "\n");
  SetProgress(0, kGatheringNormals);
  std::vector<BakeTriangle>& cage = m_cage.cageTriangles;
  {
    const std::vector<QvSubdivVertex>& vertices = m_subdivision.subdVertices;
    QvObjModel model;
    model.type = 1;
    model.vertexCount = static_cast<uint32_t>(vertices.size());
    model.vertices.assign(3 * (vertices.size() + 1), 0.0f);
    for (size_t i = 0; i < vertices.size(); ++i) {
      float* p = &model.vertices[3 * (i + 1)];
      p[0] = vertices[i].x;
      p[1] = vertices[i].y;
      p[2] = vertices[i].z;
    }
    model.triangleCount = static_cast<uint32_t>(cage.size());
    model.triangles.resize(cage.size());
    for (size_t j = 0; j < cage.size(); ++j)
      for (int k = 0; k < 3; ++k) model.triangles[j].vertexIndices[k] = cage[j].vertexIndex[k] + 1;
    Log("Flatten normals\n");
    QvObjModel::FacetNormals(&model);
    Log("Smooth normals\n");
    QvObjModel::VertexNormalsCompact(&model);
    Log("Generated " + Int(model.normalCount) + " normals\n");
    Log("Assigning normals...\n");
    SetProgress(0, kGatheringNormals);
    ProgressSteps progress(*this, kGatheringNormals);
    for (size_t j = 0; j < cage.size(); ++j) {
      progress.Before(j, cage.size());
      const QvObjTriangle& t = model.triangles[j];
      for (int k = 0; k < 3; ++k) {
        const float* n = &model.normals[3 * static_cast<size_t>(t.normalIndices[k])];
        cage[j].normal[k] = BakeVec3{n[0], n[1], n[2]};
      }
      const float* f = &model.facetNormals[3 * static_cast<size_t>(t.facetNormalIndex)];
      cage[j].faceNormal = BakeVec3{f[0], f[1], f[2]};
    }
  }

  const int result = AssignCageUvs(0);
  FinishCage(options.tangent);
  return result;
}

// ---- the working lists from the scene -----------------------------------------------------------

int Bake::SubdivideCage(const BakeCageOptions& options) {
  BakeSubdivisionState& sub = m_subdivision;
  sub.subdFaces.clear();
  sub.subdVertices.clear();
  sub.subdUvs.clear();
  m_cage.uvVertexIndex.clear();
  m_cage.cageFaceNormals.clear();

  QvView* view = m_api ? m_api->GetScene() : nullptr;
  if (!view || !view->m_referenceLoaded || !view->m_reference) return 0;
  const std::vector<int> mask = QvGroupVisibility(*view);
  const int faceCount = std::min(view->m_numFaces, static_cast<int>(view->m_faces.size()));
  const int vertexCount = std::min(view->m_numVertices, static_cast<int>(view->m_vertices.size()));
  const int uvCount = std::min(view->m_numUVs, static_cast<int>(view->m_uvs.size()));

  // The face test: a face of a shown group with a corner lacking a uv is
  // marked 0 in the scene (the faces' scratch word) and left out. A scene
  // without uvs would log every corner of every face, so the log gets the
  // error once and one line counting the faces left out.
  int usable = 0, skipped = 0, firstSkipped = -1;
  for (int d = 0; d < faceCount; ++d) {
    QvFace& f = view->m_faces[d];
    f.deleteMark = 1;
    if (InMask(mask, f.group)) {
      const int corners = std::min(f.numVerts, 4);
      for (int j = 0; j < corners; ++j)
        if (!InRange(f.uv[j], static_cast<size_t>(uvCount))) f.deleteMark = 0;
    }
    if (f.deleteMark)
      ++usable;
    else if (skipped++ == 0)
      firstSkipped = d;
  }
  if (skipped > 0) {
    Log("Error: UV coordinates are invalid.\n");
    Log("Skipping " + Int(skipped) + (skipped == 1 ? " face" : " faces") +
        " with corners that have no uv (the first is face " + Int(firstSkipped) + ").\n");
  }
  if (usable == 0) {
    SetProgress(100, "");  // "Gathering scene data..." would stay up
    // Every face lacks uvs (a face of a hidden group counts as usable).
    m_cage.invalidReason = MissingUvs(skipped);
    Log(m_cage.invalidReason + "\n");
    if (!m_cage.holdMessages)
      m_api->MessageBox((std::string(kInvalidGeometry) + "\n" + m_cage.invalidReason).c_str(),
                        "Error");
    return 0;
  }

  if (options.subdivide)
    Log("Subdivision levels: " + Int(options.subdivLevels) + "\n");
  else
    Log("Not subdividing\n");

  if (!options.subdivide || options.subdivLevels < 1) {
    sub.subdVertices.reserve(static_cast<size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
      const QvVertex& v = view->m_vertices[i];
      QvSubdivVertex w;
      w.x = v.x;
      w.y = v.y;
      w.z = v.z;
      sub.subdVertices.push_back(w);
    }
    sub.subdUvs.reserve(static_cast<size_t>(uvCount));
    for (int i = 0; i < uvCount; ++i)
      sub.subdUvs.push_back(QvSubdivUv{view->m_uvs[i].u, view->m_uvs[i].v});
    for (int d = 0; d < faceCount; ++d)
      if (InMask(mask, view->m_faces[d].group) && view->m_faces[d].deleteMark == 1)
        sub.subdFaces.push_back(WorkingFace(view->m_faces[d]));
  } else {
    SubdivideCageLevels(options, faceCount, vertexCount, uvCount, usable);
  }

  Log("Final vertex count:" + Int(static_cast<long>(sub.subdVertices.size())) + "\n");
  Log("Final uv count:" + Int(static_cast<long>(sub.subdUvs.size())) + "\n");
  Log("Final face count:" + Int(static_cast<long>(sub.subdFaces.size())) + "\n");
  Log("Cache UV data...\n");
  IndexCageUvVertices();
  Log("done\n");
  return 1;
}

void Bake::SubdivideCageLevels(const BakeCageOptions& options, int faceCount, int vertexCount,
                               int uvCount, int usableFaces) {
  BakeSubdivisionState& sub = m_subdivision;
  const QvView& view = *m_api->GetScene();
  const std::vector<int> mask = QvGroupVisibility(view);
  const int levels = options.subdivLevels;
  auto runLevel = [&](QvSubdivMesh& mesh) {
    mesh.SubdivideCage(options.smoothUvs, options.keepBorder, options.keepUvBorder);
  };
  auto takeLists = [&](QvSubdivMesh& mesh) {
    sub.subdFaces.swap(mesh.newFaces);
    sub.subdVertices.swap(mesh.vertices);
    sub.subdUvs.swap(mesh.uvs);
  };

  SetProgress(0, kSubdividing);
  Log("Subdividing level 1\n");
  sub.subdMesh = std::make_unique<QvSubdivMesh>();
  QvSubdivMesh& first = *sub.subdMesh;
  first.Reserve(vertexCount, uvCount, usableFaces);
  for (int i = 0; i < vertexCount; ++i) {
    const QvVertex& v = view.m_vertices[i];
    first.AddVertex(v.x, v.y, v.z, 0);
  }
  for (int i = 0; i < uvCount; ++i) first.AddUv(view.m_uvs[i].u, view.m_uvs[i].v);
  for (int d = 0; d < faceCount; ++d) {
    const QvFace& f = view.m_faces[d];
    if (!InMask(mask, f.group) || f.deleteMark != 1) continue;
    const QvSubdivFace w = WorkingFace(f);
    first.AddFace(w.count, w.vertices, w.uvs, 0);
  }
  runLevel(first);
  takeLists(first);
  SetProgress(100 / levels, kSubdividing);

  for (int k = 2; k <= levels; ++k) {
    auto clock = std::chrono::steady_clock::now();
    sub.subdMesh = std::make_unique<QvSubdivMesh>();
    QvSubdivMesh& mesh = *sub.subdMesh;
    Log("Subdividing level " + Int(k) + "...\n");
    mesh.Reserve(static_cast<int>(sub.subdVertices.size()), static_cast<int>(sub.subdUvs.size()),
                 static_cast<int>(sub.subdFaces.size()));
    for (const QvSubdivVertex& v : sub.subdVertices) mesh.AddVertex(v.x, v.y, v.z, 0);
    for (const QvSubdivUv& uv : sub.subdUvs) mesh.AddUv(uv.u, uv.v);
    for (const QvSubdivFace& f : sub.subdFaces) mesh.AddFace(f.count, f.vertices, f.uvs, 0);
    Log("Subdiv data uploaded in " + QvFixedText(Seconds(clock)) + " seconds\n");
    runLevel(mesh);
    Log("Subdivided in " + QvFixedText(Seconds(clock)) + " seconds\n");
    takeLists(mesh);
    Log("Subdiv data downloaded in " + QvFixedText(Seconds(clock)) + " seconds\n");
    SetProgress(100 * (k - 2) / levels, kSubdividing);
  }
  Log("Done subdividing\n");
  sub.subdMesh.reset();
  Log("done\n");
  SetProgress(100, "");
}

// ---- the steps both gatherings share ------------------------------------------------------------

void Bake::IndexCageUvVertices() {
  // The last corner naming a uv decides its vertex; a uv no corner names
  // keeps 0, and faces of more than four corners (which make no triangles)
  // name none.
  std::vector<int>& index = m_cage.uvVertexIndex;
  index.assign(m_subdivision.subdUvs.size(), 0);
  for (const QvSubdivFace& f : m_subdivision.subdFaces) {
    if (f.count != 3 && f.count != 4) continue;
    for (int k = 0; k < f.count; ++k)
      if (InRange(f.uvs[k], index.size())) index[static_cast<size_t>(f.uvs[k])] = f.vertices[k];
  }
}

void Bake::CacheCageUvPositions() {
  const std::vector<QvSubdivVertex>& vertices = m_subdivision.subdVertices;
  std::vector<BakeVec3>& positions = m_cage.cageUvPositions;
  positions.clear();
  positions.reserve(m_cage.uvVertexIndex.size());
  for (const int v : m_cage.uvVertexIndex) {
    BakeVec3 p;
    if (InRange(v, vertices.size())) p = BakeVec3{vertices[v].x, vertices[v].y, vertices[v].z};
    positions.push_back(p);
  }
}

void Bake::CutCageTriangles(int triangleMode, bool customNormals) {
  const std::vector<QvSubdivFace>& faces = m_subdivision.subdFaces;
  const std::vector<QvSubdivVertex>& vertices = m_subdivision.subdVertices;
  const std::vector<BakeVec3>& normals = m_cage.cageNormals;
  std::vector<BakeTriangle>& cage = m_cage.cageTriangles;
  cage.reserve(cage.size() + 2 * faces.size());

  auto vertexView = [&](int v) {
    QvVertexView r;
    r.x = vertices[static_cast<size_t>(v)].x;
    r.y = vertices[static_cast<size_t>(v)].y;
    r.z = vertices[static_cast<size_t>(v)].z;
    return r;
  };
  auto append = [&](const QvSubdivFace& f, size_t face, int a, int b, int c) {
    BakeTriangle t;
    const int corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
      const int v = f.vertices[corners[k]];
      t.vertexIndex[k] = v;
      t.position[k] = BakeVec3{vertices[v].x, vertices[v].y, vertices[v].z};
      t.uvIndex[k] = f.uvs[corners[k]];
      if (customNormals && face < m_cage.cageFaceNormals.size()) {
        const int n = m_cage.cageFaceNormals[face][static_cast<size_t>(corners[k])];
        if (InRange(n, normals.size())) t.normal[k] = normals[static_cast<size_t>(n)];
      }
    }
    t.faceIndex = static_cast<int>(face);
    cage.push_back(t);
  };

  // Modes 3 and 4 split a quad whose diagonals are equally long as they
  // split the last quad they could decide; the first such quad splits as
  // mode 1.
  int lastStrictSplit = 1;
  ProgressSteps progress(*this, kGatheringSceneData);
  for (size_t i = 0; i < faces.size(); ++i) {
    progress.Before(i, faces.size());
    const QvSubdivFace& f = faces[i];
    if (f.count != 3 && f.count != 4) continue;
    bool valid = true;
    for (int k = 0; k < f.count; ++k) valid = valid && InRange(f.vertices[k], vertices.size());
    if (!valid) continue;
    if (f.count == 3) {
      append(f, i, 0, 1, 2);
      continue;
    }
    int split = 0;
    if (triangleMode == 1 || triangleMode == 2) {
      split = triangleMode;
    } else if (triangleMode == 3 || triangleMode == 4) {
      const float d02 =
          QvAPI::DistanceSquared(vertexView(f.vertices[0]), vertexView(f.vertices[2]));
      const float d13 =
          QvAPI::DistanceSquared(vertexView(f.vertices[1]), vertexView(f.vertices[3]));
      if (d13 < d02)
        split = lastStrictSplit = triangleMode == 3 ? 1 : 2;
      else if (d13 > d02)
        split = lastStrictSplit = triangleMode == 3 ? 2 : 1;
      else
        split = lastStrictSplit;
    }
    if (split == 1) {
      append(f, i, 0, 1, 2);
      append(f, i, 2, 3, 0);
    } else if (split == 2) {
      append(f, i, 1, 2, 3);
      append(f, i, 3, 0, 1);
    }
  }
}

int Bake::AssignCageUvs(int invalidUvResult) {
  SetProgress(100, "");
  Log("Assigning uvs...\n");
  SetProgress(0, kGatheringUvs);
  const std::vector<QvSubdivUv>& uvs = m_subdivision.subdUvs;
  std::vector<BakeTriangle>& cage = m_cage.cageTriangles;
  int result = 1;
  ProgressSteps progress(*this, kGatheringUvs);
  for (size_t j = 0; j < cage.size(); ++j) {
    progress.Before(j, cage.size());
    BakeTriangle& t = cage[j];
    for (int k = 0; k < 3; ++k) {
      const int i = t.uvIndex[k];
      if (!InRange(i, uvs.size())) {
        Log("Invalid uv: " + Int(k) + ", in triangle " + Int(static_cast<long>(j)) + " from face " +
            Int(t.faceIndex) + "\n");
        result = invalidUvResult;
        continue;
      }
      t.uv[k] = BakeUv{uvs[static_cast<size_t>(i)].u, uvs[static_cast<size_t>(i)].v};
    }
  }
  return result;
}

void Bake::FinishCage(const BakeTangentSettings& tangent) {
  SetProgress(100, "");
  Log("Stored " + Int(static_cast<long>(m_cage.cageTriangles.size())) + " triangles\n");
  Log("Generating tangent space data...\n");
  ComputeCageTangentSpace(m_cage.cageTriangles, m_cage.cageUvPositions, tangent, this);
  Log("done\n");
  DeleteCageLists();
}

void Bake::DeleteCageLists() {
  BakeDisplayState& d = m_display;
  if (!d.cageListsExist) return;
  m_cage.retiredCageLists.insert(m_cage.retiredCageLists.end(),
                                 {d.cageList, d.cageWireList, d.cageFramesList});
  d.cageList = d.cageWireList = d.cageFramesList = 0;
  d.cageListsExist = 0;
}
