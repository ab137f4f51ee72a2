// The subdivision saved as OBJ: the "subdsave" command's dialog, its level
// loop in the MUD or ZTL order with or without the scene's uvs, and the
// writer, which gives the vertices back in the reference file's own
// coordinates with numbers in the "C" form whatever the locale.
#include <sys/stat.h>

#include <algorithm>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "scene/QvFileIo.h"
#include "view/QvView.h"

namespace {

const char kNoReference[] = "No reference mesh loaded.";
const char kWriting[] = "Writing subdivision file...";
const char kNothingToSave[] =
    "The scene has no faces to subdivide (faces on hidden reference groups are left out); "
    "nothing was saved.";

bool FolderExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Sends a progress value only when it has grown by more than 0.05.
class WriteProgress {
 public:
  explicit WriteProgress(Bake& bake) : m_bake(bake) {}
  void At(double value) {
    if (value - m_last <= 0.05) return;
    m_last = value;
    m_bake.SetProgress(static_cast<int>(value), kWriting);
  }

 private:
  Bake& m_bake;
  double m_last = 0.0;
};

double Share(size_t i, size_t count) {
  return count ? static_cast<double>(i) / static_cast<double>(count) : 0.0;
}

}  // namespace

void Bake::SaveSubdivision() {
  if (!m_api) return;
  BakeSubdivisionState& s = m_subdivision;
  BakeSubdivisionRun run;
  run.preview = 0;
  run.options = ReadSubdivisionOptions();
  m_api->PullSettings();

  const std::string meshes = m_api->m_projectFolder + "/Meshes";
  const bool project = m_api->m_projectFolder != "NONE" && !m_api->m_projectFolder.empty();
  std::string path;
  QvFileDialogArgs args;
  args.message = "Save subdivision as";
  args.folder = project && FolderExists(meshes) ? meshes.c_str() : "";
  args.defaultFile = "subdivision.obj";
  args.wildcard = "Alias OBJ files (*.obj)|*.obj";
  args.kind = "subdivision exports";
  args.path = &path;
  if (!m_api->FileSaveDialog(args)) return;
  s.subdObjPath = path;
  Log("Save subdivision as \n" + path + "\n");
  if (!m_reference.referenceOctree) PrepareReference(BakeReferenceUse::kSubdivision);

  const BakeSubdivisionOptions& o = run.options;
  s.subdCompatSelection = o.compatSelection;
  run.compatMode = o.compatSelection == 1 ? 2 : 1;
  s.subdKeepMeshBorder = o.keepMeshBorder;
  s.subdSmoothShade = o.smoothShade;
  s.subdConform = o.conform;
  s.subdEnhancedConform = o.enhancedConform;
  s.subdMultithreading = o.multithreading;
  s.subdSaveUvs = o.saveUvs;
  ReleaseSubdivisionLists();

  if (!m_view || !m_view->m_referenceLoaded || !m_view->m_reference) {
    // Nothing is written; the user hears why.
    Log(std::string(kNoReference) + "\n");
    m_api->MessageBox(kNoReference, "Error");
    return;
  }
  PrepareSubdivisionReference();

  // A face of a shown group with a corner lacking its uv: no uvs are saved.
  const int faceCount = std::min(m_view->m_numFaces, static_cast<int>(m_view->m_faces.size()));
  const int uvCount = std::min(m_view->m_numUVs, static_cast<int>(m_view->m_uvs.size()));
  for (int i = 0; i < faceCount; ++i) {
    const QvFace& f = m_view->m_faces[static_cast<size_t>(i)];
    if (!SubdivisionGroupShown(f.group)) continue;
    const int* end = f.uv + std::max(0, std::min(f.numVerts, 4));
    const bool invalid =
        std::any_of(f.uv, end, [uvCount](int uv) { return uv < 0 || uv >= uvCount; });
    if (invalid) {
      Log("Error: UV coordinates are invalid. Not saving UVS.\n");
      s.subdSaveUvs = 0;
      break;
    }
  }
  ChooseSubdivisionThreads(o);
  Log(s.subdSaveUvs ? "Saving UVS.\n" : "Not saving UVS.\n");
  Log(run.compatMode == 1 ? "MUD compatibility.\n" : "ZTL compatibility.\n");
  run.withUvs = s.subdSaveUvs;

  if (RunSubdivisionLevels(run)) {
    // A file of vertices alone is no mesh (our own reader refuses it): the
    // chosen file stays as it was and the user hears why.
    if (s.subdFaces.empty()) {
      Log(std::string("Error: ") + kNothingToSave + "\n");
      m_api->MessageBox(kNothingToSave, "Error");
    } else {
      WriteSubdivisionObj();
    }
  }

  std::vector<QvSubdivUv>().swap(s.subdUvs);
  // With the preview shown the lists keep the saved subdivision.
  if (!s.previewShown) ReleaseSubdivisionLists();
}

void Bake::WriteSubdivisionObj() {
  const BakeSubdivisionState& s = m_subdivision;
  Log("Writing " + s.subdObjPath + "\n");
  if (m_api) m_api->PullSettings();
  // Back into the reference file's own coordinates: unscaled, moved to its
  // centre and, for a reference read Z-up, turned back as the load turned it.
  const double scale = m_api && m_api->m_unitScale != 0.0 ? m_api->m_unitScale : 1.0;
  const double cx = m_api ? m_api->m_centreX : 0.0;
  const double cy = m_api ? m_api->m_centreY : 0.0;
  const double cz = m_api ? m_api->m_centreZ : 0.0;
  const bool zUp = m_view && m_view->m_referenceYUp == 0;

  const bool uvs = s.subdSaveUvs != 0;
  const double vertexPart = uvs ? 33.33 : 50.0;
  const double facesFrom = uvs ? 66.0 : 50.0;
  WriteProgress progress(*this);
  std::string text;
  text.reserve(40 * s.subdVertices.size() + (uvs ? 24 * s.subdUvs.size() : 0) +
               (uvs ? 48 : 32) * s.subdFaces.size() + 16);
  text += "g subd\n";
  for (size_t i = 0; i < s.subdVertices.size(); ++i) {
    const QvSubdivVertex& v = s.subdVertices[i];
    const double x = cx + v.x / scale, y = cy + v.y / scale, z = cz + v.z / scale;
    text += "v ";
    QvAppendFixed(text, x);
    text += ' ';
    QvAppendFixed(text, zUp ? -z : y);
    text += ' ';
    QvAppendFixed(text, zUp ? y : z);
    text += '\n';
    progress.At(vertexPart * Share(i, s.subdVertices.size()));
  }
  if (uvs) {
    for (size_t j = 0; j < s.subdUvs.size(); ++j) {
      text += "vt ";
      QvAppendFixed(text, s.subdUvs[j].u);
      text += ' ';
      QvAppendFixed(text, s.subdUvs[j].v);
      text += '\n';
      progress.At(33.0 + 33.33 * Share(j, s.subdUvs.size()));
    }
  }
  for (size_t j = 0; j < s.subdFaces.size(); ++j) {
    const QvSubdivFace& f = s.subdFaces[j];
    text += "f ";
    for (int k = 0; k < f.count; ++k) {
      text += ' ';
      QvAppendInt(text, f.vertices[k] + 1L);
      if (uvs) {
        text += '/';
        QvAppendInt(text, f.uvs[k] + 1L);
      }
      text += ' ';
    }
    text += '\n';
    progress.At(facesFrom + (100.0 - facesFrom) * Share(j, s.subdFaces.size()));
  }

  std::string error;
  const bool written = QvWriteFileAtomic(s.subdObjPath, text, &error);
  SetProgress(100, nullptr);
  if (!written) {
    const std::string message = "Error writing file " + s.subdObjPath;
    Log(message + (error.empty() ? "" : ": " + error) + "\n");
    if (m_api) m_api->MessageBox(message.c_str(), "Error");
    return;
  }
  Log("done\n");
}
