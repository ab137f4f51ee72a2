// OBJ export of the new mesh, and OBJ import as topology (replacing the scene
// or appended to it). Exported positions are in the reference file's own
// units and axes; imported ones are brought into the view's unit space.
#include <algorithm>
#include <cstdio>

#include "geometry/QvNameText.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvObjReader.h"
#include "scene/QvFileIo.h"
#include "scene/QvScene.h"
#include "scene/QvSceneFileData.h"
#include "scene/QvSceneFileDialogs.h"

namespace {

const char* const kErrorExporting = "Error exporting OBJ";
const char* const kErrorImporting = "Error importing OBJ";
const char* const kTooManyCorners = "Warning: Some faces have more than 4 vertices.";

void AppendFace(std::string& out, const QvFace& f, int numUVs) {
  const int n = f.numVerts;
  bool withUVs = numUVs > 0;
  for (int k = 0; k < n; ++k) withUVs = withUVs && f.uv[k] >= 0 && f.uv[k] < numUVs;
  out += 'f';
  for (int k = 0; k < n; ++k) {
    out += ' ';
    QvAppendInt(out, f.v[k] + 1);
    if (withUVs) {
      out += '/';
      QvAppendInt(out, f.uv[k] + 1);
    }
  }
  out += '\n';
}

// A group's name on its "g" line: UTF-8, and on that one line, a line break
// in it (which a scene file can hold) written as '_' so that the rest of the
// name is not read as a statement of its own.
void AppendGroupName(std::string& out, const std::string& held) {
  for (const char c : QvIsHeldName(held) ? held : QvHeldName(held))
    out += c == '\n' || c == '\r' ? '_' : c;
}

// A Z-up reference is turned as it is read, (x, y, z) -> (x, z, -y); this
// takes a point or a direction back out of that turn, so that an OBJ file
// has the axes of the reference file it was built on (the export writes the
// turn back axis by axis).
void TurnFromFile(float p[3]) {
  const float y = p[1];
  p[1] = p[2];
  p[2] = -y;
}

}  // namespace

std::string QvScene::BuildObjText() {
  std::string out;
  out.reserve(128 + m_vertices.size() * 40 + m_uvs.size() * 24 + m_faces.size() * 40);
  out +=
      "#  \n#  \n# Exported by Qorvane 2.00\n# Retopology mesh in the reference's units\n#  \n\n";
  // The file's axes in order, each with the view's axis it loads into: a
  // Z-up file's y is the view's z turned round, its z the view's y.
  const bool zUp = m_referenceYUp == 0;
  int viewAxis[3] = {0, 1, 2};
  QvSceneAxis axes[3] = {ReferenceAxis(0), ReferenceAxis(1), ReferenceAxis(2)};
  if (zUp) {
    viewAxis[1] = 2;
    viewAxis[2] = 1;
    std::swap(axes[1], axes[2]);
    axes[1].sign = -1.0;
  }
  for (const QvVertex& v : m_vertices) {
    const float p[3] = {v.x, v.y, v.z};
    out += 'v';
    for (int k = 0; k < 3; ++k) {
      out += ' ';
      QvAppendObjReal(out, p[viewAxis[k]], axes[k]);
    }
    out += '\n';
  }
  for (const QvUV& uv : m_uvs) {
    out += "vt ";
    QvAppendObjReal(out, uv.u, QvSceneAxis());
    out += ' ';
    QvAppendObjReal(out, uv.v, QvSceneAxis());
    out += '\n';
  }
  auto writable = [](const QvFace& f) { return f.numVerts == 3 || f.numVerts == 4; };
  if (!m_exportGroups) {
    for (const QvFace& f : m_faces) {
      if (writable(f)) AppendFace(out, f, m_numUVs);
    }
  } else {
    // Group numbers are positions in the reference's whole group list; only
    // groups with triangles get a section. A face whose number names no
    // section goes with the ungrouped ones rather than being dropped.
    std::vector<int> sectionOfNumber(1, 0);
    std::vector<const QvObjGroup*> sections;
    if (m_reference) {
      for (const QvObjGroup* g = m_reference->groups; g; g = g->next) {
        sectionOfNumber.push_back(g->triangleCount > 0 ? static_cast<int>(sections.size()) + 1 : 0);
        if (g->triangleCount > 0) sections.push_back(g);
      }
    }
    auto sectionOf = [&](const QvFace& f) {
      return f.group > 0 && f.group < static_cast<int>(sectionOfNumber.size())
                 ? sectionOfNumber[f.group]
                 : 0;
    };
    out += "g QV3D_world\n";
    for (const QvFace& f : m_faces) {
      if (writable(f) && sectionOf(f) == 0) AppendFace(out, f, m_numUVs);
    }
    for (size_t s = 0; s < sections.size(); ++s) {
      out += "g QV3D_";
      AppendGroupName(out, sections[s]->name);
      out += '\n';
      for (const QvFace& f : m_faces) {
        if (writable(f) && sectionOf(f) == static_cast<int>(s) + 1) AppendFace(out, f, m_numUVs);
      }
    }
  }
  out += '\n';
  return out;
}

int QvScene::ExportOBJ(const char* path) {
  const std::string file = path ? path : "";
  m_toolChainMode = 3;
  SetBusyCursor(1);
  Render();
  if (!m_referenceLoaded || !m_reference) {
    // Nothing is written, but the export still ends as every export does:
    // the cursor back and the notification, so that listeners waiting for
    // the export's end are not left waiting.
    Log(std::string(kErrorExporting) + " " + file + ": no reference mesh is loaded\n");
    SetBusyCursor(0);
    ShowMessage(kErrorExporting);
    BroadcastNotify(NOTIFY_OBJ_EXPORTED);
    Render();
    return 0;
  }
  UpdateGeometry(0, 0);
  std::string error;
  const bool written = QvWriteFileAtomic(file, BuildObjText(), &error);
  SetBusyCursor(0);
  if (!written) {
    Log(std::string(kErrorExporting) + " " + file + ": " + error + "\n");
    ShowFileFailure(kErrorExporting, file, error);
    return 0;
  }
  BroadcastNotify(NOTIFY_OBJ_EXPORTED);
  Render();
  return 1;
}

int QvScene::LoadOBJAsScene(const char* path) { return ImportOBJ(path, 0); }

int QvScene::MergeOBJ(const char* path) { return ImportOBJ(path, 1); }

int QvScene::ImportOBJ(const char* path, int merge) {
  const std::string file = path ? path : "";
  m_renderSuspended = 1;
  if (!m_referenceLoaded || !m_reference) LoadReferenceMesh(nullptr, m_yUp);
  if (!m_referenceLoaded || !m_reference) {
    // Nothing is imported, but the import ends as every import does.
    Log(std::string(kErrorImporting) + " " + file + ": no reference mesh is loaded\n");
    FinishImport();
    return 0;
  }
  m_toolChainMode = 3;
  SetBusyCursor(1);
  Log("Loading\n" + file + "...\n");
  // Both forms are read before anything changes, so a file that cannot be
  // read leaves the scene as it was.
  std::string error;
  QvObjModel* polygons = QvObjReader::ReadObjPolygons(file, &error);
  QvObjModel* triangles = polygons ? QvObjReader::ReadObj(file, nullptr, &error) : nullptr;
  Log("Done\n");
  const std::string leftOut = QvObjModel::ShortFacesLeftOut(polygons, "the OBJ file") +
                              QvObjModel::UnreadLeftOut(polygons, "the OBJ file");
  if (!leftOut.empty()) Log(leftOut);
  // Room for the records before the scene changes: a file too large for
  // memory is refused like one that cannot be read.
  bool read = polygons && triangles;
  if (read &&
      !QvReserveSceneRecords(*this, polygons->vertexCount,
                             2 * size_t(polygons->polygonCount) + polygons->lineEdgeCount,
                             polygons->polygonCount, triangles->texCoordCount, merge != 0)) {
    read = false;
    error = "not enough memory";
  }
  if (!read) {
    QvObjModel::Delete(polygons);
    QvObjModel::Delete(triangles);
    Log(std::string(kErrorImporting) + " " + file + ": " + error + "\n");
    SetBusyCursor(0);
    m_renderSuspended = 0;
    // The box names the file once, under the title of the dialog it came from.
    ShowFileFailure(kErrorImporting, file, QvReasonWithoutPath(error, file),
                    merge ? kQvMergeSceneTitle : kQvLoadSceneTitle);
    return 0;
  }

  const int baseVertex = merge ? m_numVertices : 0;
  const int baseUV = merge ? m_numUVs : 0;
  if (!merge) {
    ClearScene();
    Log("Scene cleared\n");
    m_renderSuspended = 1;
  }
  const int edgesBefore = m_numEdges;
  const int facesBefore = m_numFaces;
  const int vertexCount = static_cast<int>(polygons->vertexCount);
  char line[200];

  Log("Adding vertices...\n");
  const QvSceneAxis axes[3] = {ReferenceAxis(0), ReferenceAxis(1), ReferenceAxis(2)};
  m_vertices.reserve(m_vertices.size() + polygons->vertexCount);
  const bool zUp = m_referenceYUp == 0;
  for (int i = 1; i <= vertexCount; ++i) {
    float p[3];
    std::copy_n(&polygons->vertices[3 * static_cast<size_t>(i)], 3, p);
    if (zUp) TurnFromFile(p);
    // The export's own map, so that an exported file imports as it was held.
    m_brushHit.x = axes[0].ToView(p[0]);
    m_brushHit.y = axes[1].ToView(p[1]);
    m_brushHit.z = axes[2].ToView(p[2]);
    m_brushHit.nx = 1.0f;
    m_brushHit.ny = 0.0f;
    m_brushHit.nz = 0.0f;
    AddVertexAtPick(0);
    m_vertices.back().dirty = 0;
  }
  std::snprintf(line, sizeof line, "Added %d verts from a total of %d.\n",
                m_numVertices - baseVertex, vertexCount);
  Log(line);

  // A polygon whose corners name no vertex of the file is refused whole: it
  // adds neither edges nor a face.
  const int polygonCount = static_cast<int>(polygons->polygonCount);
  std::vector<char> valid(static_cast<size_t>(polygonCount), 1);
  for (int i = 0; i < polygonCount; ++i) {
    const QvObjPolygon& poly = polygons->polygons[i];
    const int* v = QvObjModel::PolygonVertices(polygons, poly);
    bool ok = poly.cornerCount >= 1;
    for (int k = 0; ok && k < poly.cornerCount; ++k) ok = v[k] >= 1 && v[k] <= vertexCount;
    if (!ok) {
      valid[i] = 0;
      std::snprintf(line, sizeof line, "Refused face %d: vertex index out of range\n", i);
      Log(line);
    }
  }

  Log("Adding edges...\n");
  m_edges.reserve(m_edges.size() + polygons->polygonCount * size_t(2) + polygons->lineEdgeCount);
  for (int i = 0; i < polygonCount; ++i) {
    if (!valid[i]) continue;
    const QvObjPolygon& poly = polygons->polygons[i];
    const int c = poly.cornerCount;
    const int* v = QvObjModel::PolygonVertices(polygons, poly);
    if (c != 1) {
      for (int k = 0; k + 1 < c; ++k) AddEdge(v[k] - 1 + baseVertex, v[k + 1] - 1 + baseVertex, 0);
    }
    AddEdge(v[0] - 1 + baseVertex, v[c - 1] - 1 + baseVertex, 0);
  }
  // Edges without a face ("l" lines): one per pair of consecutive points.
  // One that repeats a side of a face, or another line's edge, is that edge.
  if (polygons->lineCount > 0) {
    const int before = m_numEdges;
    const std::vector<int>& ends = polygons->lineEdges;
    for (size_t e = 0; e + 1 < ends.size(); e += 2) {
      if (ends[e] < 1 || ends[e] > vertexCount || ends[e + 1] < 1 || ends[e + 1] > vertexCount)
        continue;
      AddEdge(ends[e] - 1 + baseVertex, ends[e + 1] - 1 + baseVertex, 0);
    }
    std::snprintf(line, sizeof line, "Added %d edges of %u l lines.\n", m_numEdges - before,
                  polygons->lineCount);
    Log(line);
  }
  Log("Cleanup...\n");
  Log("Done\n");
  std::snprintf(line, sizeof line, "Added %d edges.\n", m_numEdges - edgesBefore);
  Log(line);

  Log("Adding uvs...\n");
  const int texCount = static_cast<int>(triangles->texCoordCount);
  for (int i = 1; i <= texCount; ++i) {
    QvUV uv;
    uv.u = triangles->texCoords[2 * static_cast<size_t>(i)];
    uv.v = triangles->texCoords[2 * static_cast<size_t>(i) + 1];
    m_uvs.push_back(uv);
    ++m_numUVs;
    BroadcastNotify(NOTIFY_UV_ADDED);
  }
  std::snprintf(line, sizeof line, "Added %d uvs from a total of %d.\n", m_numUVs - baseUV,
                texCount);
  Log(line);

  Log("Creating normals...\n");
  QvObjModel::FacetNormals(triangles);
  QvObjModel::VertexNormals(triangles);
  Log("Adding normals...\n");
  const int normalCount = static_cast<int>(triangles->normalCount);
  for (int i = 0; i < vertexCount && i < normalCount; ++i) {
    float n[3];
    std::copy_n(&triangles->normals[3 * static_cast<size_t>(i + 1)], 3, n);
    if (zUp) TurnFromFile(n);
    QvVertex& v = m_vertices[baseVertex + i];
    v.nx = n[0];
    v.ny = n[1];
    v.nz = n[2];
  }
  std::snprintf(line, sizeof line, "Added %d normals from a total of %d.\n",
                m_numVertices - baseVertex, normalCount);
  Log(line);
  Log("Cleanup...\n");
  QvObjModel::Delete(triangles);
  Log("Done\n");

  Log("Adding faces...\n");
  m_faces.reserve(m_faces.size() + polygons->polygonCount);
  // The per-face detail lines would cost a log write each; they are gathered
  // and written once, and only at a verbose log level.
  std::string detail;
  const bool verbose = m_logLevel >= 1;
  bool skipped = false;
  for (int i = 0; i < polygonCount; ++i) {
    if (!valid[i]) continue;
    const QvObjPolygon& poly = polygons->polygons[i];
    const int c = poly.cornerCount;
    if (c != 3 && c != 4) {
      if (c > 4) {
        std::snprintf(line, sizeof line, "Warning: Face %d has %d verts.\n", i, c);
        Log(line);
        skipped = true;
      } else {
        std::snprintf(line, sizeof line, "Refused face %d: %d corners\n", i, c);
        Log(line);
      }
      continue;
    }
    const int* v = poly.vertexIndices;
    const int before = m_numFaces;
    AddFace(c, v[0] - 1 + baseVertex, v[1] - 1 + baseVertex, v[2] - 1 + baseVertex,
            (c == 4 ? v[3] : v[2]) - 1 + baseVertex, 0);
    if (m_numFaces == before) continue;
    QvFace& face = m_faces.back();
    for (int k = 0; k < 4; ++k) {
      if (k < c) {
        const int t = poly.texCoordIndices[k];
        const long uv = static_cast<long>(t) - 1 + baseUV;
        if (t != -1 && uv >= 0 && uv < m_numUVs) {
          face.uv[k] = static_cast<int>(uv);
        } else if (t != -1) {
          std::snprintf(line, sizeof line, "Face %d: texture index %d out of range\n", i, t);
          Log(line);
        }
      }
      BroadcastNotify(NOTIFY_FACE_UV_SET);
    }
    if (verbose) {
      const int f = m_numFaces - 1;
      if (c == 3) {
        std::snprintf(line, sizeof line, "Initial uv indices: %d %d %d\n",
                      poly.texCoordIndices[0] - 1, poly.texCoordIndices[1] - 1,
                      poly.texCoordIndices[2] - 1);
        detail += line;
        std::snprintf(line, sizeof line, "Face %d(%d) : %d/%d %d/%d %d/%d\n\n", f, c, face.v[0],
                      face.uv[0], face.v[1], face.uv[1], face.v[2], face.uv[2]);
      } else {
        std::snprintf(line, sizeof line, "Initial uv indices: %d %d %d %d\n",
                      poly.texCoordIndices[0] - 1, poly.texCoordIndices[1] - 1,
                      poly.texCoordIndices[2] - 1, poly.texCoordIndices[3] - 1);
        detail += line;
        std::snprintf(line, sizeof line, "Face %d(%d): %d/%d %d/%d %d/%d %d/%d\n\n", f, c,
                      face.v[0], face.uv[0], face.v[1], face.uv[1], face.v[2], face.uv[2],
                      face.v[3], face.uv[3]);
      }
      detail += line;
    }
  }
  if (!detail.empty()) LogVerbose(1, detail.c_str());
  std::snprintf(line, sizeof line, "Added %d faces from a total of %d.\n", m_numFaces - facesBefore,
                polygonCount);
  Log(line);
  Log("Cleanup...\n");
  QvObjModel::Delete(polygons);
  Log("Done\n");
  InvalidateTopologyCaches();
  SetBusyCursor(0);
  if (skipped) ShowMessage(kTooManyCorners);

  FinishImport();
  return 1;
}

void QvScene::FinishImport() {
  ClearVertexSelection();
  m_renderSuspended = 0;
  FinishLoad("load components");
}
