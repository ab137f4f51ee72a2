// SimpleEdit's selections over a view filled by a quad grid of about 50k and
// 200k vertices lying on a reference of about a million triangles: a
// rectangle and a lasso marquee each covering a quarter of the view, both
// also with symmetry and symmetric selection on (every caught element looks
// up its mirror partner), and the soft selection recomputed around a block
// of about 1k selected vertices. Prints the milliseconds per selection and,
// last, the ratio of the 200k grid to the 50k one for one of each selection
// summed (a selection that costs the same per element stays near 4, the
// ratio of the element counts), after the ratio of each.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "fixtures/QvFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvToolFixture.h"
#include "geometry/QvObjModel.h"
#include "tools/SimpleEdit.h"

namespace {

constexpr int kWidth = 1600, kHeight = 1200;

struct Times {
  double rect = 0, lasso = 0, rectSym = 0, lassoSym = 0, soft = 0;
  int caught = 0, softCount = 0;
};

template <typename Run>
double Milliseconds(int repeats, Run run) {
  double best = 1e300;
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(
        best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count());
  }
  return best;
}

Times Measure(int side) {
  QvTestScene scene;
  // The reference: a flat grid of about a million triangles under the quads.
  scene.ReleaseReference();
  scene.m_reference = QvMakeGridModel(707, 707);
  scene.m_referenceLoaded = 1;
  BuildQuadGrid(scene, side, side);
  // The grid spans 2 x 2 units around the origin, seen straight on.
  const float scale = 2.0f / side;
  for (int i = 0; i < scene.m_numVertices; ++i) {
    QvVertex& v = scene.m_vertices[i];
    v.x = v.x * scale - 1.0f;
    v.y = v.y * scale - 1.0f;
  }
  for (int i = 0; i < scene.m_numFaces; ++i) {
    QvFace& f = scene.m_faces[i];
    f.cx = f.cx * scale - 1.0f;
    f.cy = f.cy * scale - 1.0f;
    f.visible = 1;
  }
  scene.TouchGeometry();  // positions written directly
  for (int i = 0; i < scene.m_numEdges; ++i) scene.m_edges[i].visible = 1;
  for (int i = 0; i < scene.m_numVertices; ++i) scene.m_vertices[i].visible = 1;
  scene.m_viewportWidth = kWidth;
  scene.m_viewportHeight = kHeight;
  scene.m_rotX = scene.m_rotY = 0;
  scene.ResetView();
  scene.AddSymmetryPlane(0, 0, 0, 1, 0, 0, "x", 1, 0);
  scene.ActivateSymPlaneByName("x");

  QvRecordingApiHost host(&scene);
  QvAPI api;
  api.SetHost(&host);
  SimpleEdit edit;
  edit.Create(&api, "SimpleEdit");
  // The soft radius, 0.02: about two rows of the 50k grid, four of the 200k.
  QvTableOptions options;
  options.AddSpin("softsize", 20, 1, 1000);
  edit.SetOptions(&options);
  edit.m_selVerts = edit.m_selEdges = edit.m_selFaces = true;
  edit.m_symSelect = true;
  // A quarter of the view: the middle half in x and in y.
  const int x0 = kWidth / 4, x1 = 3 * kWidth / 4, y0 = kHeight / 4, y1 = 3 * kHeight / 4;
  auto rect = [&] {
    edit.m_marqueeStartX = x0, edit.m_marqueeStartY = y0;
    edit.m_marqueeX = x1, edit.m_marqueeY = y1;
    edit.SelectRect(0);
  };
  // A lasso of 400 points around the same rectangle, in upward pixels.
  edit.m_lasso.AddLine(2.0f, 3, nullptr);
  for (int k = 0; k < 400; ++k) {
    const int side4 = k / 100, t = k % 100;
    const float u = t / 100.0f;
    float x = 0, y = 0;
    if (side4 == 0) x = x0 + u * (x1 - x0), y = y0;
    if (side4 == 1) x = x1, y = y0 + u * (y1 - y0);
    if (side4 == 2) x = x1 - u * (x1 - x0), y = y1;
    if (side4 == 3) x = x0, y = y1 - u * (y1 - y0);
    edit.m_lasso.AddPoint(x, static_cast<float>(kHeight) - y, 0, 0, 0, 1, 1, 1, 1, 0, nullptr);
  }
  auto lasso = [&] { edit.SelectLasso(0); };

  Times t;
  scene.m_symmetryOn = 0;
  t.rect = Milliseconds(5, rect);
  for (int i = 0; i < scene.m_numVertices; ++i) t.caught += scene.m_vertices[i].selected;
  t.lasso = Milliseconds(5, lasso);
  scene.m_symmetryOn = 1;
  t.rectSym = Milliseconds(5, rect);
  t.lassoSym = Milliseconds(5, lasso);

  // About 1k selected vertices in a block off the middle; the soft radius
  // reaches a few rows of the 200k grid around it.
  scene.ClearVertexSelection();
  scene.ClearEdgeSelection();
  scene.ClearFaceSelection();
  const int block = 32, first = side / 3;
  for (int j = first; j < first + block; ++j)
    for (int i = first; i < first + block; ++i) scene.SetVertexSelected(j * (side + 1) + i, 1);
  edit.m_soft = true;
  t.soft = Milliseconds(5, [&] { edit.ComputeSoftSelection(); });
  for (int a : edit.softanchor) t.softCount += a != -1;
  return t;
}

}  // namespace

int main() {
  const int sides[2] = {223, 447};  // about 50k and 200k vertices
  Times t[2];
  for (int k = 0; k < 2; ++k) {
    t[k] = Measure(sides[k]);
    const int n = (sides[k] + 1) * (sides[k] + 1);
    std::printf(
        "%d vertices (%d caught): rect_ms %.1f lasso_ms %.1f rect_sym_ms %.1f "
        "lasso_sym_ms %.1f soft_ms %.1f (%d soft-selected)\n",
        n, t[k].caught, t[k].rect, t[k].lasso, t[k].rectSym, t[k].lassoSym, t[k].soft,
        t[k].softCount);
  }
  auto total = [](const Times& x) { return x.rect + x.lasso + x.rectSym + x.lassoSym + x.soft; };
  std::printf("ratios 200k/50k: rect %.2f lasso %.2f rect_sym %.2f lasso_sym %.2f soft %.2f\n",
              t[1].rect / t[0].rect, t[1].lasso / t[0].lasso, t[1].rectSym / t[0].rectSym,
              t[1].lassoSym / t[0].lassoSym, t[1].soft / t[0].soft);
  // The anchor: one of each selection, summed.
  std::printf("select_ratio_200k_vs_50k %.2f\n", total(t[1]) / total(t[0]));
  return 0;
}
