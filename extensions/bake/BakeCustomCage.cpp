// A cage of the user's own: an OBJ file with positions, normals, uvs and
// faces, read into the working lists and cut into the cage with the file's
// normals (none are computed) and the scene cage's triangle and uv steps.
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvObjReader.h"
#include "scene/QvFileIo.h"
#include "view/QvView.h"

namespace {

const char kLoadingCage[] = "Loading cage...";
const char kWideFaces[] = "Warning: Some faces have more than 4 vertices.\n";

bool IsFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// What tells one version of a file from another without reading it: its
// path, size, file number and modification time; empty when it cannot be
// looked at.
std::string FileStamp(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::string();
  return path + "\n" + std::to_string(st.st_size) + " " + std::to_string(st.st_ino) + " " +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// A Z-up reference is turned (x, y, z) -> (x, z, -y) as it loads; a cage
// drawn in the same file axes is turned alike.
BakeVec3 TurnedUp(float x, float y, float z, bool zUp) {
  return zUp ? BakeVec3{x, z, -y} : BakeVec3{x, y, z};
}

// Whether every corner names a vertex, a normal and a uv of the file (of a
// face of at most four corners).
bool HasAllIndices(const QvObjPolygon& p, const QvObjModel& model) {
  for (int k = 0; k < p.cornerCount; ++k) {
    const int v = p.vertexIndices[k], n = p.normalIndices[k], t = p.texCoordIndices[k];
    if (v < 1 || static_cast<uint32_t>(v) > model.vertexCount) return false;
    if (n < 1 || static_cast<uint32_t>(n) > model.normalCount) return false;
    if (t < 1 || static_cast<uint32_t>(t) > model.texCoordCount) return false;
  }
  return true;
}

}  // namespace

int Bake::LoadCustomCage(const BakeCageOptions& options) {
  BakeSubdivisionState& sub = m_subdivision;
  m_cage.cageNormals.clear();
  m_cage.cageFaceNormals.clear();
  sub.subdVertices.clear();
  sub.subdUvs.clear();
  sub.subdFaces.clear();
  if (!m_api || !IsFile(options.customCagePath)) return 0;

  Log(std::string(kLoadingCage) + "\n");
  SetProgress(0, kLoadingCage);
  const std::string stamp = FileStamp(options.customCagePath);
  if (m_cage.customCageModel && !stamp.empty() && stamp == m_cage.customCageStamp) {
    Log("The cage file is unchanged since it was read: " + options.customCagePath + "\n");
  } else {
    m_cage.customCageModel.reset();
    m_cage.customCageStamp.clear();
    std::string reason;
    m_cage.customCageModel.reset(QvObjReader::ReadObjPolygons(options.customCagePath, &reason));
    if (!m_cage.customCageModel) {
      m_api->MessageBox("Couldn't load the cage file", "Error");
      Log("Couldn't load the cage file\n");
      if (!reason.empty()) Log(reason + "\n");
      return 0;
    }
    m_cage.customCageStamp = stamp;
  }
  const QvObjModel* model = m_cage.customCageModel.get();
  Log("Loaded " + QvIntText(model->vertexCount) + " verts, " + QvIntText(model->normalCount) +
      " normals, " + QvIntText(model->texCoordCount) + " uvs and " +
      QvIntText(model->polygonCount) + " faces\n");

  struct Missing {
    uint32_t count;
    const char* message;
    const char* line;
  };
  const Missing checks[] = {
      {model->normalCount, "The custom cage has no normals",
       "Error: the custom cage has no normals.\n"},
      {model->vertexCount, "The custom cage has no vertices",
       "Error: the custom cage has no vertices.\n"},
      {model->texCoordCount, "The custom cage has no UV's",
       "Error: the custom cage has no UV's.\n"},
      {model->polygonCount, "The custom cage has no faces",
       "Error: the custom cage has no faces.\n"},
  };
  for (const Missing& m : checks) {
    if (m.count != 0) continue;
    m_api->MessageBox(m.message, "Error");
    Log(m.line);
    return 0;
  }

  // Into the reference's space: turned as the reference was, then moved by
  // minus its centre and multiplied by its scale.
  m_api->PullSettings();
  const QvView* view = m_api->GetScene();
  const bool zUp = view && view->m_referenceYUp == 0;
  const float cx = static_cast<float>(m_api->m_centreX);
  const float cy = static_cast<float>(m_api->m_centreY);
  const float cz = static_cast<float>(m_api->m_centreZ);
  const float scale = static_cast<float>(m_api->m_unitScale);
  sub.subdVertices.reserve(model->vertexCount);
  for (uint32_t i = 1; i <= model->vertexCount; ++i) {
    const float* p = &model->vertices[3 * static_cast<size_t>(i)];
    const BakeVec3 q = TurnedUp(p[0], p[1], p[2], zUp);
    QvSubdivVertex v;
    v.x = (q.x - cx) * scale;
    v.y = (q.y - cy) * scale;
    v.z = (q.z - cz) * scale;
    sub.subdVertices.push_back(v);
  }
  m_cage.cageNormals.reserve(model->normalCount);
  for (uint32_t i = 1; i <= model->normalCount; ++i) {
    const float* n = &model->normals[3 * static_cast<size_t>(i)];
    m_cage.cageNormals.push_back(TurnedUp(n[0], n[1], n[2], zUp));
  }
  sub.subdUvs.reserve(model->texCoordCount);
  for (uint32_t i = 1; i <= model->texCoordCount; ++i) {
    const float* t = &model->texCoords[2 * static_cast<size_t>(i)];
    sub.subdUvs.push_back(QvSubdivUv{t[0], t[1]});
  }
  // A face of more than four corners makes no cage triangle: it is left
  // out, named in the log, and one warning says that some were.
  bool wideFaces = false;
  for (uint32_t p = 0; p < model->polygonCount; ++p) {
    const QvObjPolygon& poly = model->polygons[p];
    if (poly.cornerCount > 4) {
      Log("Skip face " + QvIntText(p) + ", it has " + QvIntText(poly.cornerCount) + " vertices.\n");
      wideFaces = true;
      continue;
    }
    if (!HasAllIndices(poly, *model)) {
      Log("Skip face " + QvIntText(p) + ", due to invalid vertex, normal or uv index.\n");
      continue;
    }
    QvSubdivFace face;
    face.count = poly.cornerCount;
    std::array<int, 4> normals = {-1, -1, -1, -1};
    for (int k = 0; k < 4; ++k) {
      const bool corner = k < poly.cornerCount;
      face.vertices[k] = corner ? poly.vertexIndices[k] - 1 : -1;
      face.uvs[k] = corner ? poly.texCoordIndices[k] - 1 : -1;
      normals[static_cast<size_t>(k)] = corner ? poly.normalIndices[k] - 1 : -1;
    }
    sub.subdFaces.push_back(face);
    m_cage.cageFaceNormals.push_back(normals);
  }
  if (wideFaces) Log(kWideFaces);
  const std::string leftOut = QvObjModel::LeftOut(model, "the custom cage");
  if (!leftOut.empty()) Log(leftOut);
  if (sub.subdFaces.empty()) {
    m_api->MessageBox("The custom cage has no valid faces.", "Error");
    Log("Error: The custom cage has no faces.\n");
    return 0;
  }

  m_cage.cageTriangles.clear();
  IndexCageUvVertices();
  CacheCageUvPositions();
  Log("done\n");
  CutCageTriangles(options.triangleMode, true);
  AssignCageUvs(1);
  FinishCage(options.tangent);
  return 1;
}
