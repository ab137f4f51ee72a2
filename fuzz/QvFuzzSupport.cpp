/*
 * Keeps the list of registered targets, the temporary folder they work in, and the scenes, frames
 * and small files they share. Input bytes are written to a file in that folder, then loaded from
 * its path into a fresh scene or frame. The first request for the folder or a path in it creates
 * the folder and moves the working directory there. The shared meshes and base scene are written
 * once per process, on first use.
 */
#include "fuzz/QvFuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzz/QvFuzzTarget.h"
#include "geometry/QvOctree.h"

// A function-local static, because registrations run during static initialisation, whose order
// across source files is not fixed: the first caller builds the list.
std::vector<QvFuzzTarget>& QvFuzzTargets() {
  static std::vector<QvFuzzTarget> targets;
  return targets;
}

// Only the pointer to the name is kept, so the text must outlive the list, as a string literal
// does.
QvFuzzRegistration::QvFuzzRegistration(const char* name, QvFuzzFunction run) {
  QvFuzzTargets().push_back(QvFuzzTarget{name, run});
}

namespace {

struct QvFuzzFolderHolder {
  std::string path;
  QvFuzzFolderHolder() {
    // In memory where the system has such a folder: every input is written
    // to a file, and rewriting a file on disk costs far more than the
    // readers take.
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    // A non-empty TMPDIR wins; otherwise /dev/shm is taken if writable, else /tmp.
    if (!(tmp && *tmp) && ::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
    std::string pattern = base + "/qvfuzzXXXXXX";
    // mkdtemp replaces the six X's in place, so afterwards the pattern holds the real folder name.
    if (!::mkdtemp(&pattern[0])) {
      std::perror("qv fuzz: no temporary folder");
      std::abort();
    }
    path = pattern;
    if (::chdir(path.c_str()) != 0) {
      std::perror("qv fuzz: cannot enter the temporary folder");
      std::abort();
    }
  }
  ~QvFuzzFolderHolder() {
    // With an error code remove_all reports a failed removal instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

const std::string& QvFuzzFolder() {
  static QvFuzzFolderHolder holder;
  return holder.path;
}

std::string QvFuzzPath(const std::string& name) { return QvFuzzFolder() + "/" + name; }

std::string QvFuzzWriteFile(const std::string& name, const std::string& text) {
  const std::string path = QvFuzzPath(name);
  // Truncating matters because inputs reuse names: a shorter one must not keep the tail of the
  // last.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return path;
}

std::string QvFuzzWriteInput(const std::string& name, const uint8_t* data, size_t size) {
  return QvFuzzWriteFile(name, std::string(reinterpret_cast<const char*>(data), size));
}

QvFuzzScene::QvFuzzScene() {
  m_logPath.clear();  // no log file: a failed open logs nothing
  m_historyPath = QvFuzzPath("qv_history.cfg");
  m_countersPath = QvFuzzPath("qv_dynamic.cfg");
  m_projectFolder = QvFuzzFolder();
}

QvFuzzFrame::QvFuzzFrame() {
  // A clock that stands still keeps timing from varying between runs of the same input.
  m_milliseconds = [] { return 0L; };
  m_projectConfigPath = QvFuzzPath("qv_project.cfg");
  m_skinLayout = QvFuzzPath("layout_saved.cfg");
  m_skinDefault = QvFuzzPath("layout_default.cfg");
  SetScene(&scene);
  SetMainFrame(this);
  RegisterCommands();
}

QvFuzzFrame::~QvFuzzFrame() {
  // The scene member is destroyed after this body, so both globals are cleared while it still
  // exists.
  SetMainFrame(nullptr);
  SetScene(nullptr);
}

const std::string& QvFuzzReference() {
  static const std::string path =
      QvFuzzWriteFile("ref.obj",
                      "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                      "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                      "g rest\nf 1 4 3 2\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n"
                      "g top\nf 5 6 7 8\n");
  return path;
}

const std::string& QvFuzzOddReference() {
  static const std::string path =
      QvFuzzWriteFile("odd.obj",
                      "v 85 -3 10\nv 122 -3 10\nv 122 9 10\nv 85 9 10\n"
                      "v 85 -3 16\nv 122 -3 16\nv 122 9 16\nv 85 9 16\n"
                      "g rest\nf 1 4 3 2\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n"
                      "g top\nf 5 6 7 8\n");
  return path;
}

const std::string& QvFuzzBaseScene() {
  static const std::string path = [] {
    QvFuzzScene scene;
    scene.AddDefaultSymPlanes();
    scene.LoadReferenceMesh(QvFuzzReference().c_str(), 1);
    const float p[5][3] = {
        {-0.5f, -0.5f, 1}, {0.5f, -0.5f, 1}, {0.5f, 0.5f, 1}, {-0.5f, 0.5f, 1}, {0, 0.9f, 1}};
    for (const auto& q : p) {
      scene.m_brushHit = QvVertex(q[0], q[1], q[2]);
      scene.m_brushHit.nz = 1.0f;
      scene.AddVertexAtPick(0);
    }
    // Edges 0-1-2-3 close the quad; 3-4 and 2-4 add a triangle that shares edge 2-3.
    for (const auto& e : {std::pair<int, int>{0, 1}, {1, 2}, {2, 3}, {3, 0}, {3, 4}, {2, 4}})
      scene.AddEdge(e.first, e.second, 0);
    scene.UpdateGeometry(0, 0);
    for (int k = 0; k < 4; ++k) {
      QvUV uv;
      uv.u = 0.25f * static_cast<float>(k);
      uv.v = 0.5f;
      scene.m_uvs.push_back(uv);
      // The count is kept in step with the vector by hand.
      ++scene.m_numUVs;
    }
    if (scene.m_numFaces > 0)
      for (int k = 0; k < 4; ++k) scene.m_faces[0].uv[k] = k;
    scene.AddSymmetryPlane(0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, "mirror", 1, 0);
    const int plane = static_cast<int>(scene.m_symPlanes.size()) - 1;
    scene.ActivateSymPlane(plane);
    scene.CreateSymWarp(plane, 0.1f, 0.2f, 0.3f, -0.1f, 0.25f, 0.3f, 0.5f);
    const std::string file = QvFuzzPath("base.qvs");
    scene.SaveScene(file.c_str());
    return file;
  }();
  return path;
}

void QvFuzzReferenceLoad(const std::string& path) {
  QvFuzzScene scene;
  if (!scene.LoadReferenceMesh(path.c_str(), 0)) return;
  scene.EnsureReferenceOctree();
  if (!scene.m_octree) return;
  const float origins[4][3] = {{0, 0, 5}, {5, 0, 0}, {0.3f, -4, 0.2f}, {0, 0, 0}};
  for (const auto& o : origins) {
    // Aims past the origin by one unit in z, so the start (0, 0, 0) still gets a direction, (0, 0,
    // -1), not a zero one.
    const float d[3] = {-o[0], -o[1], -o[2] - 1.0f};
    QvOctreeHit hit;
    scene.m_octree->RayCastHit(scene.m_octree->Settings(), o, d, &hit);
    scene.m_octree->NearestPoint(o, 100.0);
  }
}

void QvFuzzSceneRoundTrip(const std::string& path, bool text) {
  // Called for its side effect: ref.obj must exist before an input naming it is loaded.
  QvFuzzReference();
  QvFuzzScene scene;
  scene.AddDefaultSymPlanes();
  const int loaded = text ? scene.LoadSceneText(path.c_str()) : scene.LoadScene(path.c_str());
  if (!loaded) return;
  const std::string saved = QvFuzzPath(text ? "saved.qvt" : "saved.qvs");
  if (!(text ? scene.SaveSceneText(saved.c_str()) : scene.SaveScene(saved.c_str()))) return;
  QvFuzzScene again;
  again.AddDefaultSymPlanes();
  if (text) {
    again.LoadSceneText(saved.c_str());
  } else {
    again.LoadScene(saved.c_str());
  }
}
