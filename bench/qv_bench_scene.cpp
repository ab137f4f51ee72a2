// qv_bench_scene IN OUT
//   Loads IN as the program does (".qvs": an XML scene with the reference it
//   names, or the text scene form, told apart by their content; ".qvt": the
//   text form; ".obj": imported as the scene, over itself as the reference,
//   as a user who picks the same file in the reference dialog would), saves
//   it to OUT in the format OUT's extension names (".qvs" XML, ".qvt" the
//   text form, ".obj" OBJ export), and prints as its last line
//   "vertices N edges N faces N load_s S save_s S". Exits non-zero with the
//   error when either step fails.
//
// qv_bench_scene --make FOLDER N
//   Writes FOLDER/reference.obj (a wavy sheet) and FOLDER/grid.qvs, a scene
//   of exactly N quads over it (rows of ceil(sqrt(N)), the last perhaps
//   short) naming the reference by its full path, for the timings above.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "geometry/QvThreadPool.h"
#include "scene/QvFileIo.h"
#include "scene/QvSceneFileData.h"
#include "scene/QvSceneFileDialogs.h"
#include "view/QvView.h"

namespace {

// Keeps the last lines of the log, to tell why a step failed.
class QvLogTail : public QvLogWindow {
 public:
  void AppendLog(const char* text) override {
    m_lines.push_back(text ? text : "");
    if (m_lines.size() > 4) m_lines.pop_front();
  }
  void Print() const {
    for (const std::string& line : m_lines) std::fprintf(stderr, "  log: %s", line.c_str());
  }

 private:
  std::deque<std::string> m_lines;
};

// Answers the reference dialog with one fixed file.
class QvFixedAnswer : public QvFileChooser {
 public:
  explicit QvFixedAnswer(std::string path) : m_path(std::move(path)) {}
  bool ChooseFile(Mode, const std::string&, const std::string&, const std::string&,
                  const std::string&, std::string& path) override {
    if (m_asked++) return false;  // one answer only: a second ask is a failure
    path = m_path;
    return true;
  }

 private:
  std::string m_path;
  int m_asked = 0;
};

constexpr int kMaxMadeQuads = 50000000;

int Make(const std::string& folder, int quads) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }
  // The scene names its reference by its full path, as the program's own
  // saves do, so that it opens from any working folder.
  const std::string reference =
      std::filesystem::absolute(std::filesystem::path(folder) / "reference.obj", ec)
          .lexically_normal()
          .string();
  std::string obj;
  const int refSide = 200;
  for (int j = 0; j <= refSide; ++j) {
    for (int i = 0; i <= refSide; ++i) {
      const double x = i * 10.0 / refSide, y = j * 10.0 / refSide;
      obj += "v " + QvFixedText(x) + " " + QvFixedText(y) + " " +
             QvFixedText(0.3 * std::sin(x) * std::cos(y)) + "\n";
    }
  }
  for (int j = 0; j < refSide; ++j) {
    for (int i = 0; i < refSide; ++i) {
      const int a = j * (refSide + 1) + i + 1;
      obj += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " +
             std::to_string(a + refSide + 2) + " " + std::to_string(a + refSide + 1) + "\n";
    }
  }
  if (!QvWriteFileAtomic(reference, obj)) return 1;

  QvSceneFileData data;
  data.appVersion = "2.00";
  data.sceneVersion = "1.0";
  data.refMesh = reference;
  data.groupNames.push_back("world");
  // Exactly N quads, in rows of `columns` over the sheet, the last row
  // perhaps short; quad k is cell (k % columns, k / columns).
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(quads))));
  const int rows = (quads + columns - 1) / columns;
  auto hasQuad = [&](int i, int j) { return i < columns && j * columns + i < quads; };
  std::vector<int> id(static_cast<size_t>(columns + 1) * (rows + 1), -1);
  auto at = [&](int i, int j) -> int& { return id[static_cast<size_t>(j) * (columns + 1) + i]; };
  for (int k = 0; k < quads; ++k) {
    const int i = k % columns, j = k / columns;
    at(i, j) = at(i + 1, j) = at(i + 1, j + 1) = at(i, j + 1) = 0;
  }
  for (int j = 0; j <= rows; ++j) {
    for (int i = 0; i <= columns; ++i) {
      if (at(i, j) < 0) continue;
      at(i, j) = static_cast<int>(data.vertices.size());
      QvSceneFileVertex v;
      v.x = i * 10.0 / columns;
      v.y = j * 10.0 / columns;
      v.z = 0.3 * std::sin(v.x) * std::cos(v.y);
      v.nz = 1.0f;
      data.vertices.push_back(v);
    }
  }
  // Each quad's lower and left sides, and its right and upper sides where
  // no quad lies beyond them: every side once.
  for (int k = 0; k < quads; ++k) {
    const int i = k % columns, j = k / columns;
    data.edges.push_back(QvSceneFileEdge{0, at(i, j), at(i + 1, j)});
    data.edges.push_back(QvSceneFileEdge{0, at(i, j), at(i, j + 1)});
    if (!hasQuad(i + 1, j))
      data.edges.push_back(QvSceneFileEdge{0, at(i + 1, j), at(i + 1, j + 1)});
    if (!hasQuad(i, j + 1))
      data.edges.push_back(QvSceneFileEdge{0, at(i, j + 1), at(i + 1, j + 1)});
    QvSceneFileFace f;
    f.numVerts = 4;
    const int c[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
    for (int n = 0; n < 4; ++n) f.v[n] = c[n];
    data.faces.push_back(f);
  }
  if (!QvWriteFileAtomic(folder + "/grid.qvs", QvWriteSceneXml(data, true))) return 1;
  std::printf("wrote %s/grid.qvs: %zu vertices, %zu edges, %zu faces\n", folder.c_str(),
              data.vertices.size(), data.edges.size(), data.faces.size());
  return 0;
}

bool IsXml(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return true;  // let the XML reader report it
  int c;
  while ((c = std::fgetc(f)) != EOF && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
  }
  std::fclose(f);
  return c == '<';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--make") {
    const int quads = std::atoi(argv[3]);
    if (quads < 1 || quads > kMaxMadeQuads) {
      std::fprintf(stderr, "--make takes 1 to %d quads\n", kMaxMadeQuads);
      return 2;
    }
    return Make(argv[2], quads);
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: qv_bench_scene IN OUT | qv_bench_scene --make FOLDER N\n");
    return 2;
  }
  const std::string in = argv[1], out = argv[2];
  // No host: no window to ask, and no undo steps taken, as before the main
  // frame exists; a failure's reason is in the log's last lines.
  QvScene scene;
  scene.m_logPath = "/dev/null";
  QvLogTail logTail;
  scene.m_logWindow = &logTail;
  scene.m_historyPath = "/dev/null";
  scene.m_countersPath = "/dev/null";
  scene.m_threadCount = QvThreadPool::ProcessorCount();
  scene.AddDefaultSymPlanes();
  QvFixedAnswer answer(in);

  const std::string inExt = QvLowerExtension(in);
  const auto t0 = std::chrono::steady_clock::now();
  int loaded = 0;
  if (inExt == "obj") {
    scene.m_fileChooser = &answer;
    loaded = scene.LoadOBJAsScene(in.c_str());
    scene.m_fileChooser = nullptr;
  } else if (inExt == "qvt" || (inExt == "qvs" && !IsXml(in))) {
    loaded = scene.LoadSceneText(in.c_str());
  } else if (inExt == "qvs") {
    loaded = scene.LoadScene(in.c_str());
  } else {
    std::fprintf(stderr, "cannot load %s: not a .qvs, .qvt or .obj file\n", in.c_str());
    return 1;
  }
  const auto t1 = std::chrono::steady_clock::now();
  if (!loaded) {
    std::fprintf(stderr, "loading %s failed\n", in.c_str());
    logTail.Print();
    return 1;
  }

  const std::string outExt = QvLowerExtension(out);
  int saved = 0;
  if (outExt == "qvs") {
    saved = scene.SaveScene(out.c_str());
  } else if (outExt == "qvt") {
    saved = scene.SaveSceneText(out.c_str());
  } else if (outExt == "obj") {
    saved = scene.ExportOBJ(out.c_str());
  } else {
    std::fprintf(stderr, "cannot save %s: not a .qvs, .qvt or .obj file\n", out.c_str());
    return 1;
  }
  const auto t2 = std::chrono::steady_clock::now();
  if (!saved) {
    std::fprintf(stderr, "saving %s failed\n", out.c_str());
    logTail.Print();
    return 1;
  }
  std::printf("vertices %d edges %d faces %d load_s %s save_s %s\n", scene.m_numVertices,
              scene.m_numEdges, scene.m_numFaces,
              QvFixedText(std::chrono::duration<double>(t1 - t0).count()).c_str(),
              QvFixedText(std::chrono::duration<double>(t2 - t1).count()).c_str());
  return 0;
}
