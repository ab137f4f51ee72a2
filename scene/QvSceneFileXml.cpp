// The XML scene file operations of the scene: save, load and merge, and the
// copy of the scene that the file writers and the backup work from.
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "geometry/QvObjModel.h"
#include "scene/QvFileIo.h"
#include "scene/QvScene.h"
#include "scene/QvSceneFileData.h"
#include "scene/QvSceneFileDialogs.h"

namespace {
const char* const kAppVersion = "2.00";
const char* const kSceneVersion = "1.0";
const char* const kErrorLoading = "Error loading scene";
const char* const kErrorMerging = "Error merging scene";
const char* const kErrorSaving = "Error saving scene";
const char* const kInvalidVersion = "Error: Invalid file version";
}  // namespace

const char* const kLoadedPartly = "Scene loaded partly\n";

bool QvReserveSceneRecords(QvScene& s, size_t vertices, size_t edges, size_t faces, size_t uvs,
                           bool keep) {
  try {
    const size_t k = keep ? 1 : 0;
    s.m_vertices.reserve(k * s.m_vertices.size() + vertices);
    s.m_edges.reserve(k * s.m_edges.size() + edges);
    s.m_faces.reserve(k * s.m_faces.size() + faces);
    s.m_uvs.reserve(k * s.m_uvs.size() + uvs);
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return false;
}

std::vector<QvObjGroup*> QvScene::GroupsWithTriangles() const {
  std::vector<QvObjGroup*> groups;
  if (!m_reference) return groups;
  for (QvObjGroup* g = m_reference->groups; g; g = g->next) {
    if (g->triangleCount > 0) groups.push_back(g);
  }
  return groups;
}

QvSceneFileData QvScene::TakeSceneFileData(int referenceUnits) const {
  QvSceneFileData data;
  data.appVersion = kAppVersion;
  data.sceneVersion = kSceneVersion;
  // The axis the reference was read with: the one that reads it the same
  // way again.
  data.yUp = m_referenceYUp;
  data.refMesh = m_referencePath;
  for (const QvObjGroup* g : GroupsWithTriangles()) data.groupNames.push_back(g->name);
  for (const QvSymPlane& plane : m_symPlanes) {
    if (!plane.readOnly) data.planes.push_back(plane);
  }
  data.vertices.resize(m_vertices.size());
  if (referenceUnits) {
    for (int k = 0; k < 3; ++k) data.axes[k] = ReferenceAxis(k);
  }
  const QvSceneAxis* axes = data.axes;
  for (size_t i = 0; i < m_vertices.size(); ++i) {
    const QvVertex& v = m_vertices[i];
    QvSceneFileVertex& out = data.vertices[i];
    out.group = v.group;
    // The file value that loads back as the position held.
    out.x = axes[0].FileValueOf(v.x);
    out.y = axes[1].FileValueOf(v.y);
    out.z = axes[2].FileValueOf(v.z);
    out.nx = v.nx;
    out.ny = v.ny;
    out.nz = v.nz;
  }
  data.uvs.reserve(m_uvs.size());
  for (const QvUV& uv : m_uvs) data.uvs.push_back(QvSceneFileUV{uv.u, uv.v});
  data.edges.reserve(m_edges.size());
  for (const QvEdge& e : m_edges) data.edges.push_back(QvSceneFileEdge{e.group, e.v1, e.v2});
  data.faces.resize(m_faces.size());
  for (size_t i = 0; i < m_faces.size(); ++i) {
    const QvFace& f = m_faces[i];
    QvSceneFileFace& out = data.faces[i];
    out.numVerts = f.numVerts;
    out.group = f.group;
    for (int k = 0; k < 4; ++k) {
      out.v[k] = f.v[k];
      out.uv[k] = f.uv[k];
    }
    // A triangle's fourth slot is written as every load makes it, a copy of
    // its third corner: a turned triangle keeps the corner it had there
    // (the turn reverses three slots), which its own save would otherwise
    // carry and its next load drop, so that saving again wrote other bytes.
    if (f.numVerts == 3) out.v[3] = f.v[2];
  }
  return data;
}

QvSceneAxis QvScene::ReferenceAxis(int axis) const {
  QvSceneAxis map;
  map.centre = axis == 0   ? m_referenceCentre.x
               : axis == 1 ? m_referenceCentre.y
                           : m_referenceCentre.z;
  map.scale = m_unitScale;
  return map;
}

void QvScene::NameReferenceGroups(const std::vector<std::string>& names) {
  const std::vector<QvObjGroup*> groups = GroupsWithTriangles();
  for (size_t k = 0; k < groups.size() && k < names.size(); ++k) groups[k]->name = names[k];
}

void QvScene::ApplySymPlanes(const std::vector<QvSymPlane>& planes) {
  for (const QvSymPlane& p : planes) {
    AddSymmetryPlane(p.point[0], p.point[1], p.point[2], p.normal[0], p.normal[1], p.normal[2],
                     p.name, 0, 0);
    const int index = static_cast<int>(m_symPlanes.size()) - 1;
    if (p.selected) ActivateSymPlane(index);
    Log("Reading warps...\n");
    for (const QvSymWarp& w : p.warps) {
      Log("Reading warp...\n");
      CreateSymWarp(index, w.centre[0], w.centre[1], w.centre[2], w.target[0], w.target[1],
                    w.target[2], 0.05f);
      QvSymWarp& made = m_symPlanes[index].warps.back();
      made.radius = w.radius;
      for (int k = 0; k < 3; ++k) {
        made.centre[k] = w.centre[k];
        made.target[k] = w.target[k];
      }
      for (int k = 0; k < 2; ++k) {
        made.handle1[k] = w.handle1[k];
        made.handle2[k] = w.handle2[k];
      }
      made.name = w.name;
      made.enabled = w.enabled;
      Log("Done reading warp...\n");
    }
    Log("Done reading warps...\n");
  }
}

QvSceneFileSkips QvScene::AppendSceneFileData(const QvSceneFileData& data, int referenceUnits,
                                              int orient, const char* const* progressTexts) {
  QvSceneFileSkips skips;
  const int baseVertex = m_numVertices;
  const int baseUV = m_numUVs;
  QvSceneAxis axes[3];
  if (referenceUnits) {
    for (int k = 0; k < 3; ++k) axes[k] = ReferenceAxis(k);
  }

  auto phase = [&](int which, int percent) {
    if (!progressTexts) return;
    Log(std::string(progressTexts[which]) + "\n");
    SetProgress(percent, progressTexts[which]);
  };

  // What the reader could not take.
  const QvSceneFileInvalid& invalid = data.invalid;
  skips.leftVertices = invalid.vertices;
  skips.uvs = invalid.uvs;
  skips.edges = invalid.edges;
  skips.faces = invalid.faces;
  skips.planes = invalid.planes;
  skips.warps = invalid.warps;
  skips.planeWarps = invalid.planeWarps;
  skips.settings = invalid.settings;
  skips.notes = invalid.notes;

  // The scene's index of each vertex and uv of the file: those left out have
  // none (-1), and the others close up behind them. An index outside the
  // file's lists keeps its shift, so that a merged file's negative index
  // still names a vertex of the scene before it.
  std::vector<int> vertexAt(data.vertices.size());
  std::vector<int> uvAt(data.uvs.size());
  auto sceneVertex = [&](int v) {
    if (v >= 0 && static_cast<size_t>(v) < vertexAt.size()) return vertexAt[v];
    const long long w = static_cast<long long>(v) + baseVertex;
    return w >= 0 && w <= INT_MAX ? static_cast<int>(w) : -1;
  };

  phase(0, 20);
  m_vertices.reserve(m_vertices.size() + data.vertices.size());
  for (size_t i = 0; i < data.vertices.size(); ++i) {
    const QvSceneFileVertex& v = data.vertices[i];
    vertexAt[i] = v.valid ? m_numVertices : -1;
    if (!v.valid) continue;
    // The writers' own map, so that a save loads back as it was held.
    m_brushHit.x = axes[0].ToView(v.x);
    m_brushHit.y = axes[1].ToView(v.y);
    m_brushHit.z = axes[2].ToView(v.z);
    m_brushHit.nx = v.nx;
    m_brushHit.ny = v.ny;
    m_brushHit.nz = v.nz;
    // The file's values lie within the scene's range; brought into the unit
    // space of a very small reference they may not (or not even be finite),
    // and a save of the view's positions (the text form) could not be read
    // again. Such a vertex keeps its place in the list (edges and faces count
    // on it) but not its position.
    auto inRange = [](float c) { return std::fabs(c) <= kQvSceneRange; };  // false for NaN
    if (!inRange(m_brushHit.x) || !inRange(m_brushHit.y) || !inRange(m_brushHit.z)) {
      Log("Vertex " + std::to_string(m_numVertices - baseVertex) +
          " lies beyond the reference's range: put at the origin\n");
      m_brushHit.x = m_brushHit.y = m_brushHit.z = 0.0f;
      ++skips.vertices;
    }
    AddVertexAtPick(0);
    m_vertices.back().group = v.group;
    m_vertices.back().dirty = 0;
  }
  if (progressTexts) Log("Done\n");

  if (data.textVersion >= 3) {
    phase(1, 40);
    for (size_t i = 0; i < data.uvs.size(); ++i) {
      const QvSceneFileUV& uv = data.uvs[i];
      uvAt[i] = uv.valid ? m_numUVs : -1;
      if (!uv.valid) continue;
      QvUV record;
      record.u = uv.u;
      record.v = uv.v;
      m_uvs.push_back(record);
      ++m_numUVs;
      BroadcastNotify(NOTIFY_UV_ADDED);
    }
    if (progressTexts) Log("Done\n");
  }

  // The file's vertex a record names that was itself left out, else -1.
  auto leftOutVertex = [&](const int* v, int count) {
    for (int k = 0; k < count; ++k) {
      if (v[k] >= 0 && static_cast<size_t>(v[k]) < vertexAt.size() && vertexAt[v[k]] < 0)
        return v[k];
    }
    return -1;
  };
  char line[160];
  // An edge or face on a vertex left out goes with it, said as such: the
  // load goes on, and the file's records are not what is wrong with it.
  auto leaveOut = [&](const char* what, size_t i, int vertex) {
    std::snprintf(line, sizeof line, "%s %d left out: its vertex %d was left out\n", what,
                  static_cast<int>(i), vertex);
    Log(line);
  };

  phase(2, 60);
  m_edges.reserve(m_edges.size() + data.edges.size());
  for (size_t i = 0; i < data.edges.size(); ++i) {
    const QvSceneFileEdge& e = data.edges[i];
    const int ends[2] = {e.v1, e.v2};
    const int lost = leftOutVertex(ends, 2);
    if (lost >= 0) {
      leaveOut("Edge", i, lost);
      ++skips.edges;
      continue;
    }
    // Shifted in a wider type: an index near the int limit would overflow,
    // and one that leaves the int range is no vertex.
    const int a = sceneVertex(e.v1), b = sceneVertex(e.v2);
    if (a < 0 || b < 0 || a >= m_numVertices || b >= m_numVertices) {
      std::snprintf(line, sizeof line, "Refused edge %d: end out of range\n", static_cast<int>(i));
      Log(line);
      ++skips.edges;
      continue;
    }
    const int before = m_numEdges;
    AddEdge(a, b, 0);
    // Only a record this element added takes its group: a refused, repeated
    // or degenerate edge leaves the edges before it alone.
    if (m_numEdges > before) {
      m_edges.back().group = e.group;
    } else {
      ++skips.edges;
    }
  }
  if (progressTexts) Log("Done\n");

  phase(3, 80);
  m_faces.reserve(m_faces.size() + data.faces.size());
  for (size_t i = 0; i < data.faces.size(); ++i) {
    const QvSceneFileFace& f = data.faces[i];
    if (f.numVerts != 3 && f.numVerts != 4) {
      std::snprintf(line, sizeof line, "Refused face %d: %d corners\n", static_cast<int>(i),
                    f.numVerts);
      Log(line);
      ++skips.faces;
      continue;
    }
    const int lost = leftOutVertex(f.v, f.numVerts);
    if (lost >= 0) {
      leaveOut("Face", i, lost);
      ++skips.faces;
      continue;
    }
    bool inRange = true;
    int corner[4] = {-1, -1, -1, -1};
    for (int k = 0; k < 4; ++k) {
      corner[k] = sceneVertex(f.v[k]);
      if (k < f.numVerts) inRange = inRange && corner[k] >= 0 && corner[k] < m_numVertices;
    }
    if (!inRange) {
      std::snprintf(line, sizeof line, "Refused face %d: corner out of range\n",
                    static_cast<int>(i));
      Log(line);
      ++skips.faces;
      continue;
    }
    const int before = m_numFaces;
    AddFace(f.numVerts, corner[0], corner[1], corner[2], corner[3], orient);
    if (m_numFaces == before) {
      ++skips.faces;  // a repeat, or corners that make no face
      continue;
    }
    QvFace& face = m_faces.back();
    face.group = f.group;
    if (data.textVersion < 3) continue;  // version-2 text files carry no uvs
    for (int k = 0; k < 4; ++k) {
      // A corner stored without a uv (-1), or with one left out, stays
      // without one.
      const long uv = f.uv[k] >= 0 && static_cast<size_t>(f.uv[k]) < uvAt.size()
                          ? uvAt[f.uv[k]]
                          : static_cast<long>(f.uv[k]) + baseUV;
      if (face.numVerts > k && f.uv[k] >= 0 && uv >= 0 && uv < m_numUVs)
        face.uv[k] = static_cast<int>(uv);
      BroadcastNotify(NOTIFY_FACE_UV_SET);
    }
  }
  if (progressTexts) Log("Done\n");

  for (int i = baseVertex; i < m_numVertices; ++i) m_vertices[i].dirty = 0;
  InvalidateTopologyCaches();
  return skips;
}

namespace {

// "1 edge", "2 faces".
std::string Count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

void QvReportSceneFileSkips(QvScene& scene, const std::string& file, const QvSceneFileSkips& skips,
                            const char* caption, const char* whole, const char* partly) {
  if (!skips.Any()) {
    if (whole) scene.Log(whole);
    return;
  }
  // "1 vertex, 2 edges and 1 face".
  const struct {
    int n;
    const char *one, *many;
  } kinds[] = {{skips.leftVertices, "vertex", "vertices"},
               {skips.uvs, "uv", "uvs"},
               {skips.edges, "edge", "edges"},
               {skips.faces, "face", "faces"},
               {skips.planes, "symmetry plane", "symmetry planes"},
               {skips.warps, "warp", "warps"}};
  std::vector<std::string> parts;
  int leftOut = 0;
  for (const auto& kind : kinds) {
    if (!kind.n) continue;
    parts.push_back(Count(kind.n, kind.one, kind.many));
    leftOut += kind.n;
  }
  std::string left;
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) left += k + 1 == parts.size() ? " and " : ", ";
    left += parts[k];
  }
  std::string lines;
  if (!left.empty())
    lines += left + (leftOut == 1 ? " was" : " were") + " not valid and left out.\n";
  // The warps that went with the planes left out, valid or not.
  if (skips.planeWarps)
    lines += Count(skips.planeWarps, "warp", "warps") +
             (skips.planeWarps == 1 ? " was left out with its" : " were left out with their") +
             (skips.planes == 1 ? " symmetry plane.\n" : " symmetry planes.\n");
  if (skips.settings)
    lines += Count(skips.settings, "scene setting", "scene settings") +
             (skips.settings == 1 ? " was not valid and kept its default.\n"
                                  : " were not valid and kept their defaults.\n");
  if (skips.vertices)
    lines += Count(skips.vertices, "vertex", "vertices") +
             (skips.vertices == 1 ? " lies beyond the reference's range and was"
                                  : " lie beyond the reference's range and were") +
             " put at the origin.\n";
  // The log names the first records whose numbers could not be read.
  std::string notes;
  for (const std::string& note : skips.notes) notes += "  " + note + "\n";
  scene.Log("Warning: not all of " + file + " could be taken in:\n" + lines + notes);
  if (partly) scene.Log(partly);
  const std::string text = "Not all of the scene file could be taken in:\n" + file + "\n\n" + lines;
  scene.ShowMessage(text.c_str(), caption);
}

int QvScene::SaveScene(const char* path) {
  const std::string file = path ? path : "";
  SetBusyCursor(1);
  Render();
  if (!m_referenceLoaded || !m_reference) {
    Log(std::string(kErrorSaving) + " " + file + ": no reference mesh is loaded\n");
    SetBusyCursor(0);
    ShowMessage(kErrorSaving);
    return 0;
  }
  Log("Initializing scene object...\n");
  Log("Done\n");
  Log("Saving groups...\n");
  Log("Done\n");
  Log("Saving symplanes...\n");
  Log("Done\n");
  Log("Saving vertices...\n");
  const QvSceneFileData data = TakeSceneFileData(1);
  Log("Done\n");
  Log("Saving uv's...\n");
  Log("Done\n");
  Log("Saving edges\n");
  Log("Done\n");
  Log("Saving faces\n");
  Log("Done\n");
  std::string error;
  const bool written = QvWriteFileAtomic(file, QvWriteSceneXml(data, true), &error);
  SetBusyCursor(0);
  if (!written) {
    // The previous file, if any, is untouched; the scene is not saved.
    Log(std::string(kErrorSaving) + " " + file + ": " + error + "\n");
    ShowFileFailure(kErrorSaving, file, error);
    return 0;
  }
  m_hasSceneFile = 1;
  if (file == m_sceneFile) m_partlyLoaded = 0;  // the file holds the whole scene again
  SetSceneName(file.c_str());
  BroadcastNotify(NOTIFY_SCENE_SAVED);
  Render();
  AddToFileHistory(file);
  return 1;
}

namespace {

// Room for the file's records, or the load's or merge's refusal with the
// scene as it was.
bool MakeRoomFor(QvScene& s, const QvSceneFileData& data, const char* path, bool merging) {
  if (QvReserveSceneRecords(s, data.vertices.size(), data.edges.size(), data.faces.size(),
                            data.uvs.size(), merging))
    return true;
  const char* failure = merging ? kErrorMerging : kErrorLoading;
  s.Log(std::string(failure) + " " + (path ? path : "") + ": not enough memory\n");
  s.SetProgress(100, "");
  s.SetBusyCursor(0);
  s.ShowMessage(failure, merging ? kQvMergeSceneTitle : kQvLoadSceneTitle);
  return false;
}

const char* const kReadingTexts[4] = {"Reading vertices...", "Reading uv's...", "Reading edges...",
                                      "Reading faces..."};
}  // namespace

int QvScene::ReadSceneFileForLoad(const char* path, int merging, QvSceneFileData& data) {
  const std::string file = path ? path : "";
  const char* const failure = merging ? kErrorMerging : kErrorLoading;
  const char* const caption = merging ? kQvMergeSceneTitle : kQvLoadSceneTitle;
  Log(std::string(merging ? "Merging scene " : "Loading scene ") + file + ".\n");
  std::string error;
  const QvSceneReadStatus status = QvReadSceneXml(file, data, &error);
  if (status == QvSceneReadStatus::kUnreadable || status == QvSceneReadStatus::kMalformed) {
    Log(std::string(failure) + " " + file + "\n");
    if (!error.empty()) Log(error + "\n");
    ShowFileFailure(failure, file, error, caption);
    return 0;
  }
  m_toolChainMode = 3;
  SetBusyCursor(1);
  SetProgress(1, "Gathering scene data...");
  Log("App version:" + data.appVersion + "\n");
  Log("Scene version:" + data.sceneVersion + "\n");
  if (status == QvSceneReadStatus::kBadVersion) {
    Log(std::string(kInvalidVersion) + "\n");
    SetProgress(100, "");
    SetBusyCursor(0);
    ShowMessage(kInvalidVersion, caption);
    return 0;
  }
  return 1;
}

int QvScene::LoadScene(const char* path) {
  QvSceneFileData data;
  if (!ReadSceneFileForLoad(path, 0, data)) return 0;
  if (!MakeRoomFor(*this, data, path, false)) return 0;
  // The reference is read before the scene is cleared, so a scene whose
  // reference is missing leaves the user's work and reference as they were.
  std::string refPath = data.refMesh;
  QvObjModel* model = ReadReferenceOrLocate(refPath);
  if (!model) {
    Log(std::string(kErrorLoading) + " " + (path ? path : "") + ": its reference mesh " +
        data.refMesh + " could not be read\n");
    SetProgress(100, "");
    SetBusyCursor(0);
    return 0;
  }
  ClearScene();
  InstallReferenceMesh(model, refPath, data.yUp, 0);
  Log("Reference mesh loaded\n");

  Log("Reading groups...\n");
  SetProgress(10, "Reading groups...");
  NameReferenceGroups(data.groupNames);
  Log("Done\n");

  Log("Reading symplanes...\n");
  SetProgress(15, "Reading symplanes...");
  ApplySymPlanes(data.planes);
  Log("Done\n");

  const QvSceneFileSkips skips = AppendSceneFileData(data, 1, 0, kReadingTexts);
  for (QvVertex& v : m_vertices) v.dirty = 0;

  FinishLoad("load components");
  SetProgress(100, "");
  m_hasSceneFile = 1;
  m_partlyLoaded = skips.Any() ? 1 : 0;
  SetBusyCursor(0);
  QvReportSceneFileSkips(*this, path ? path : "", skips, kQvLoadSceneTitle,
                         "Scene loaded successfully\n", kLoadedPartly);
  return 1;
}

int QvScene::MergeScene(const char* path) {
  QvSceneFileData data;
  if (!ReadSceneFileForLoad(path, 1, data)) return 0;
  if (!MakeRoomFor(*this, data, path, true)) return 0;
  if (!m_referenceLoaded || !m_reference) {
    std::string refPath = data.refMesh;
    QvObjModel* model = ReadReferenceOrLocate(refPath);
    if (!model) {
      Log(std::string(kErrorMerging) + " " + (path ? path : "") + ": its reference mesh " +
          data.refMesh + " could not be read\n");
      SetProgress(100, "");
      SetBusyCursor(0);
      return 0;
    }
    InstallReferenceMesh(model, refPath, data.yUp, 0);
  }
  Log("Reference mesh loaded\n");
  const QvSceneFileSkips skips = AppendSceneFileData(data, 1, 0, kReadingTexts);

  FinishLoad("merge components");
  SetProgress(100, "");
  SetBusyCursor(0);
  QvReportSceneFileSkips(*this, path ? path : "", skips, kQvMergeSceneTitle,
                         "Scene merged successfully\n", "Scene merged partly\n");
  return 1;
}
