// SimpleEdit's hover update per pointer move: the nearest vertex, edge and
// face under the pointer and, with symmetry on, the hovered element's mirror
// partner, over quad grids of about 50k and 200k vertices. Prints the
// microseconds per move for each and, last, the ratio of the two (a search
// that does not scan the whole mesh per move stays near 1).
#include <chrono>
#include <cstdio>
#include <random>

#include "fixtures/QvFixtures.h"
#include "tools/SimpleEdit.h"

namespace {

double MicrosecondsPerMove(int side, int moves) {
  QvTestScene scene;
  BuildQuadGrid(scene, side, side);
  // The grid runs 0..side in x and y; mirror it across its middle.
  scene.AddSymmetryPlane(side * 0.5f, 0, 0, 1, 0, 0, "mid", 1, 0);
  scene.ActivateSymPlaneByName("mid");
  scene.m_symmetryOn = 1;
  scene.m_weldTolerance = 0.2f;  // the snap distance in grid units
  for (QvEdge& e : scene.m_edges) e.visible = 1;
  SimpleEdit edit;
  edit.SetView(&scene);
  edit.m_selVerts = edit.m_selEdges = edit.m_selFaces = true;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(0.0f, static_cast<float>(side));
  int hovered = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < moves; ++i) {
    edit.UpdateHover(QvVertex(coordinate(random), coordinate(random), 0.0f), false);
    edit.UpdateSymmetricHover();
    hovered += edit.m_hoverType != 0;
  }
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
      moves;
  std::printf("hover_us_per_move %d vertices: %.1f (%d of %d moves hovered something)\n",
              scene.m_numVertices, us, hovered, moves);
  return us;
}

}  // namespace

int main() {
  const double small = MicrosecondsPerMove(223, 200);  // 50k vertices
  const double large = MicrosecondsPerMove(447, 200);  // 200k vertices
  std::printf("hover_ratio_200k_vs_50k %.2f\n", large / small);
  return 0;
}
