// Frame time of the 3D view against a plain vertex-buffer drawing.
//
//   qv_bench_frame [FILE.obj]
//
// Without a file the reference is a bumpy sphere of about one million
// triangles. The view draws a full frame (background, reference, grid,
// overlay) with its default drawing (display lists per group) and with
// "RENDERBOOST" (vertex buffers in 16-bit batches); the anchor draws the
// same triangles, lit the same way, from one vertex buffer with 32-bit
// indices in a window of the same size. Needs a display: run it under
// xvfb-run. The last line is the ratio of the view's faster mode to the
// anchor.
//
// Before it, a line for "Store Morph" on the sample bunny (3,674 triangles)
// under 482 scene vertices, the Morpher drawing its progress in this view
// as in the program: the best of three stores in milliseconds and a digest
// of the stored records (two builds that print the same digest stored the
// same data).
#include <GL/glew.h>  // before any other GL header
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "api/QvAPI.h"
#include "extensions/Morpher.h"
#include "fixtures/QvFixtures.h"
#include "fixtures/QvRecordingApiHost.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvObjReader.h"
#include "view/gui/Qv3DGLCanvas.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kWarmup = 2;
constexpr int kFrames = 5;
constexpr int kRounds = 5;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A unit sphere as a latitude-longitude grid with a few bumps, n x n quads
// split into two triangles each.
QvObjModel* MakeSphere(int n) {
  QvObjModel* m = new QvObjModel;
  m->type = 1;
  const int cols = n + 1;
  m->vertexCount = static_cast<uint32_t>(cols * (n + 1));
  m->vertices.assign(3, 0.0f);
  for (int j = 0; j <= n; ++j) {
    const double theta = M_PI * j / n;
    for (int i = 0; i <= n; ++i) {
      const double phi = 2.0 * M_PI * i / n;
      const double r = 0.85 + 0.05 * std::sin(7 * phi) * std::sin(5 * theta) +
                       0.03 * std::cos(13 * theta + 3 * phi);
      m->vertices.push_back(static_cast<float>(r * std::sin(theta) * std::cos(phi)));
      m->vertices.push_back(static_cast<float>(r * std::cos(theta)));
      m->vertices.push_back(static_cast<float>(r * std::sin(theta) * std::sin(phi)));
    }
  }
  QvObjGroup* g = QvObjModel::FindOrAddGroup(m, "world");
  auto id = [cols](int i, int j) { return j * cols + i + 1; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
      for (const auto& t : {std::array<int, 3>{a, d, c}, std::array<int, 3>{a, c, b}}) {
        QvObjTriangle tri;
        for (int k = 0; k < 3; ++k) tri.vertexIndices[k] = t[k];
        g->triangles.push_back(static_cast<int>(m->triangles.size()));
        m->triangles.push_back(tri);
      }
    }
  g->triangleCount = static_cast<uint32_t>(g->triangles.size());
  m->triangleCount = static_cast<uint32_t>(m->triangles.size());
  m->polygonCount = m->triangleCount;
  QvObjModel::ApplyGroupColours(m);
  return m;
}

// With QV_BENCH_SHOT=prefix set, the frame just drawn into the back buffer
// is written to prefix-name.ppm, to check by eye what was measured.
void SaveFrame(const char* name) {
  const char* prefix = std::getenv("QV_BENCH_SHOT");
  if (!prefix) return;
  std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  const std::string path = std::string(prefix) + "-" + name + ".ppm";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
  for (int row = kHeight - 1; row >= 0; --row)
    std::fwrite(&rgb[static_cast<size_t>(row) * kWidth * 3], 1, static_cast<size_t>(kWidth) * 3, f);
  std::fclose(f);
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Settle() {
  for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
}

// The anchor: one vertex buffer, one index buffer, one draw call, the same
// fixed-function light and camera as the view.
class PlainCanvas : public wxGLCanvas {
 public:
  PlainCanvas(wxWindow* parent, const QvObjModel& model, const float* projection,
              const float* modelview)
      : wxGLCanvas(parent, wxID_ANY, nullptr, wxDefaultPosition, wxSize(kWidth, kHeight)),
        m_model(model) {
    std::copy_n(projection, 16, m_projection);
    std::copy_n(modelview, 16, m_modelview);
    m_context = new wxGLContext(this);
  }
  ~PlainCanvas() override { delete m_context; }

  void Upload() {
    SetCurrent(*m_context);
    const size_t nv = m_model.vertexCount;
    std::vector<float> interleaved(6 * nv);
    for (size_t v = 0; v < nv; ++v) {
      std::copy_n(&m_model.vertices[3 * (v + 1)], 3, &interleaved[6 * v]);
      std::copy_n(&m_model.normals[3 * (v + 1)], 3, &interleaved[6 * v + 3]);
    }
    std::vector<uint32_t> indices;
    indices.reserve(3 * m_model.triangleCount);
    for (const QvObjTriangle& t : m_model.triangles)
      for (int k = 0; k < 3; ++k) indices.push_back(static_cast<uint32_t>(t.vertexIndices[k] - 1));
    m_count = static_cast<GLsizei>(indices.size());
    glGenBuffers(1, &m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m_ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                 indices.data(), GL_STATIC_DRAW);
  }

  void Draw(bool swap = true) {
    SetCurrent(*m_context);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(m_projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(m_modelview);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const GLfloat diffuse[] = {100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 1};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 24, nullptr);
    glNormalPointer(GL_FLOAT, 24, reinterpret_cast<const void*>(12));
    glDrawElements(GL_TRIANGLES, m_count, GL_UNSIGNED_INT, nullptr);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (swap) SwapBuffers();
  }

 private:
  const QvObjModel& m_model;
  float m_projection[16];
  float m_modelview[16];
  wxGLContext* m_context = nullptr;
  GLuint m_vbo = 0, m_ibo = 0;
  GLsizei m_count = 0;
};

// Seconds per frame, median of kFrames after kWarmup, each frame finished.
template <typename DrawFn>
double FrameTime(DrawFn draw) {
  for (int i = 0; i < kWarmup; ++i) {
    draw();
    glFinish();
  }
  std::vector<double> times;
  for (int i = 0; i < kFrames; ++i) {
    const double t0 = Now();
    draw();
    glFinish();
    times.push_back(Now() - t0);
  }
  return Median(times);
}

// FNV-1a over the stored records' fields, in record order.
uint64_t MorphDigest(const std::vector<QvMorphRecord>& records) {
  uint64_t h = 1469598103934665603ull;
  auto add = [&h](const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  for (const QvMorphRecord& r : records) {
    const int ints[] = {r.hit, r.vertexIndex, r.missed, r.rayHit.triangle, r.rayHit.hit};
    const float floats[] = {r.distance,
                            r.u,
                            r.v,
                            r.surface[0],
                            r.surface[1],
                            r.surface[2],
                            r.direction[0],
                            r.direction[1],
                            r.direction[2],
                            r.rayHit.t,
                            r.rayHit.u,
                            r.rayHit.v};
    add(ints, sizeof ints);
    add(floats, sizeof floats);
  }
  return h;
}

// The view's own seams, but a message (the store's "Some vertices couldn't
// be stored correctly.") is counted rather than shown in a box that waits.
class UnattendedCanvasHost : public QvCanvasHost {
 public:
  using QvCanvasHost::QvCanvasHost;
  void ShowMessage(const char*, const char*) override { ++messages; }
  int messages = 0;
};

// "Store Morph" on the sample bunny in this view, the Morpher reaching the
// program through a facade over it.
void MorpherStoreLine(Qv3DGLCanvas* view) {
  constexpr int kMorphVertices = 482;
  const std::string path = std::string(QV_SAMPLES_DIR) + "/bunny.obj";
  std::string error;
  QvObjModel* bunny = QvObjReader::ReadObj(path, nullptr, &error);
  if (!bunny) {
    std::printf("cannot read %s: %s\n", path.c_str(), error.c_str());
    return;
  }
  UnattendedCanvasHost unattended(*view);
  QvSceneHost* const ownHost = view->m_host;
  view->m_host = &unattended;
  view->MakeCurrent();
  view->InstallReferenceMesh(bunny, path, 1, 0);
  AddVerticesOverReference(*view, kMorphVertices, 0.004f);
  QvRecordingApiHost host(view);
  QvAPI api;
  api.SetHost(&host);
  Morpher morpher;
  morpher.SetAPIAndName(&api, "Morpher");
  morpher.Init();
  double best = 1e30;
  for (int round = 0; round < 3; ++round) {
    const double t0 = Now();
    morpher.StoreMorph();
    glFinish();
    best = std::min(best, Now() - t0);
  }
  std::printf("morpher_store_ms %.1f vertices %d triangles %u digest %016llx\n", best * 1000.0,
              view->m_numVertices, view->m_reference ? view->m_reference->triangleCount : 0u,
              static_cast<unsigned long long>(MorphDigest(morpher.m_records)));
  view->m_host = ownHost;
}

class BenchApp : public wxApp {
 public:
  bool OnInit() override {
    if (argc > 1) m_path = argv[1].utf8_string();
    CallAfter([this] { Run(); });
    return true;
  }

  void Run() {
    QvObjModel* model = nullptr;
    if (!m_path.empty()) {
      std::string error;
      model = QvObjReader::ReadObj(m_path, nullptr, &error);
      if (!model) {
        std::printf("cannot read %s: %s\n", m_path.c_str(), error.c_str());
        m_status = 1;
        ExitMainLoop();
        return;
      }
    } else {
      model = MakeSphere(707);
    }
    float centre[3];
    QvObjModel::Unitize(model, centre);
    QvObjModel::FacetNormals(model);
    QvObjModel::VertexNormals(model);
    std::printf("reference: %u triangles, %u vertices, window %d x %d\n", model->triangleCount,
                model->vertexCount, kWidth, kHeight);

    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "qv_bench_frame");
    frame->SetClientSize(kWidth, kHeight);
    Qv3DGLCanvas* view =
        new Qv3DGLCanvas(frame, kQvViewWindowId, wxDefaultPosition, wxSize(kWidth, kHeight));
    view->m_logPath = "qv_bench_frame_log.txt";
    frame->Show();
    Settle();
    if (!view->InitGL() || view->InitGLExtensions() != 0) {
      std::printf("no GL context\n");
      m_status = 1;
      frame->Destroy();
      ExitMainLoop();
      return;
    }
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    view->m_refWire = 0;
    view->m_reference = model;
    view->m_referenceLoaded = 1;

    // The anchor lives in a second window of the same size, so that the
    // two are measured in alternation and share whatever else the machine
    // is doing at the time.
    float projection[16], modelview[16];
    const QvCamera camera = view->Camera();
    camera.ProjectionMatrix(QvCamera::kFarDraw, projection);
    camera.ModelviewMatrix(modelview);
    wxFrame* plainFrame = new wxFrame(nullptr, wxID_ANY, "anchor");
    plainFrame->SetClientSize(kWidth, kHeight);
    PlainCanvas* plain = new PlainCanvas(plainFrame, *model, projection, modelview);
    plainFrame->Show();
    Settle();
    plain->Upload();

    double best = 0.0;
    for (int boost = 0; boost < 2; ++boost) {
      const char* mode = boost ? "vertex buffers" : "display lists";
      view->m_renderBoost = boost;
      view->MakeCurrent();
      const double t0 = Now();
      view->UploadReferenceToView();
      glFinish();
      std::printf("view upload (%s): %.3f s\n", mode, Now() - t0);
      std::vector<double> ratios, viewMs, plainMs;
      for (int round = 0; round < kRounds; ++round) {
        const double v = FrameTime([view] { view->Render(); });
        const double p = FrameTime([plain] { plain->Draw(); });
        viewMs.push_back(v * 1000.0);
        plainMs.push_back(p * 1000.0);
        ratios.push_back(v / p);
      }
      std::printf("view frame (%s): %.2f ms, plain vertex buffer frame: %.2f ms\n", mode,
                  Median(viewMs), Median(plainMs));
      const double ratio = Median(ratios);
      std::printf("ratio (%s): %.3f\n", mode, ratio);
      if (boost == 0 || ratio < best) best = ratio;
      view->MakeCurrent();
      view->DrawScene();
      SaveFrame(boost ? "view-buffers" : "view-lists");
      view->ReleaseReferenceFromView();
    }
    plain->Draw(false);
    SaveFrame("plain");
    view->m_reference = nullptr;
    view->m_referenceLoaded = 0;
    MorpherStoreLine(view);
    std::printf("frame_ratio_vs_plain_vbo %.3f\n", best);
    plainFrame->Destroy();
    QvObjModel::Delete(model);
    frame->Destroy();
    ExitMainLoop();
  }

  int OnExit() override { return m_status; }

 private:
  std::string m_path;
  int m_status = 0;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

// The view writes its log, the recent files and the counters file into the
// working folder as it does in the program. A benchmark leaves the folder it
// was started from (often the checkout) as it found it, so it runs in a
// temporary folder of its own, removed at the end; the paths it is given are
// (the reference file, the shot prefix) made absolute first.
int main(int argc, char** argv) {
  setenv("GDK_BACKEND", "x11", 1);
  std::error_code ec;
  std::vector<std::string> args(argv, argv + argc);
  for (size_t i = 1; i < args.size(); ++i)
    if (!args[i].empty() && args[i][0] != '-')
      args[i] = std::filesystem::absolute(args[i], ec).string();
  if (const char* shot = std::getenv("QV_BENCH_SHOT"); shot && *shot)
    setenv("QV_BENCH_SHOT", std::filesystem::absolute(shot, ec).c_str(), 1);
  const std::filesystem::path startFolder = std::filesystem::current_path(ec);
  std::string folder =
      (std::filesystem::temp_directory_path(ec) / "qv_bench_frame_XXXXXX").string();
  if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "no temporary working folder\n");
    return 1;
  }
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  int count = argc;
  const int status = wxEntry(count, pointers.data());
  std::filesystem::current_path(startFolder, ec);
  std::filesystem::remove_all(folder, ec);
  return status;
}
