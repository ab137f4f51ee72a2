// The Draw tool on the tool fixture's square reference (or a cylinder), its
// panel as a table, strokes laid down point by point.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvToolFixture.h"
#include "tools/Draw.h"

// Wires a Draw tool to a test scene and an in-memory option panel, so tests can drive it without a
// window. Strokes reach the tool in two ways: AddStroke writes points straight into its stroke
// list, while Press, Move and Release turn positions on the plane z = 0 into window pixels and go
// through the mouse handlers. The tests then trigger an evaluation and read the scene, the
// recorder or the log. A free function builds a cylinder mesh as another surface to draw on.
class DrawFixture {
 public:
  DrawFixture() {
    tool = fx.Adopt(new Draw, "Draw");
    fx.scene.m_host = &fx.scene.recorder;
    QvTableOptions& o = fx.options;
    o.AddRadio("draw", "mode", true);
    o.AddRadio("loft", "mode", false);
    o.AddRadio("sweep", "mode", false);
    o.AddRadio("eraser", "mode", false);
    o.AddSpin("numpoints", 5, 1, 100);
    o.AddSpin("sweepsteps", 8, 0, 100);
    o.AddSlider("erasersize", 100, 1, 1000);
    o.AddSpin("treshold", 100, 1, 10000);
    o.AddSpin("mergetreshold", 100, 1, 10000);
    o.AddCheck("eraseonlyactive", false);
    o.AddCheck("forceends", false);
    o.AddCheck("autoinvert", true);
    tool->Init();
    tool->Activate();
    for (const char* name : {"numpoints", "sweepsteps", "autoinvert", "forceends"})
      tool->OnOptionChanged(name);
  }

  void SetInt(const char* name, int value) { tool->SetInt(name, value); }
  void SetBool(const char* name, bool value) { tool->SetBool(name, value); }

  // A stroke of the kind through the points, each segment cut into `cuts`
  // pieces; normals +z unless given per point.
  int AddStroke(int kind, const std::vector<std::array<float, 3>>& corners, int cuts = 1,
                const std::array<float, 3>& normal = {0.0f, 0.0f, 1.0f}) {
    // The kind goes in the first slot; the other nine start at zero.
    const float values[10] = {static_cast<float>(kind)};
    tool->m_strokes.AddLine(1.5f, 3, values);
    auto add = [&](float x, float y, float z) {
      tool->m_strokes.AddPoint(x, y, z, normal[0], normal[1], normal[2], 1, 1, 1, 0, nullptr);
    };
    // Each segment adds its start and inner points but not its end, which the next segment adds as
    // its own start, so corners are not doubled. Two corners with 15 cuts give 15 points here and
    // the last one below, 16 in all.
    for (size_t c = 0; c + 1 < corners.size(); ++c)
      for (int k = 0; k < cuts; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(cuts);
        const auto& a = corners[c];
        const auto& b = corners[c + 1];
        add(a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2]));
      }
    // Needs at least one corner, since back() on an empty vector is undefined.
    add(corners.back()[0], corners.back()[1], corners.back()[2]);
    return tool->m_strokes.GetCount() - 1;
  }

  // The window pixel of a point of the square.
  void Pixel(float x, float y, int& px, int& py) {
    fx.scene.ProjectPoint(QvVertex(x, y, 0.0f), 0, px, py);
  }
  void Press(float x, float y) {
    int px, py;
    Pixel(x, y, px, py);
    // The button state changes before the handler runs, here and in Release.
    fx.scene.m_buttonDown = 1;
    tool->OnLMouseDown(px, py);
  }
  void Move(float x, float y) {
    int px, py;
    Pixel(x, y, px, py);
    tool->OnMouseMove(px, py);
  }
  void Release(float x, float y) {
    int px, py;
    Pixel(x, y, px, py);
    fx.scene.m_buttonDown = 0;
    tool->OnLMouseUp(px, py);
  }
  // Press, moves in `steps` steps, release.
  void Drag(float x0, float y0, float x1, float y1, int steps) {
    Press(x0, y0);
    // Starts at 1 because Press already covers t = 0; the last move lands on the release point.
    for (int k = 1; k <= steps; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(steps);
      Move(x0 + t * (x1 - x0), y0 + t * (y1 - y0));
    }
    Release(x1, y1);
  }

  bool Logged(const std::string& line) const {
    return fx.LogText().find(line) != std::string::npos;
  }
  int CountLogged(const std::string& line) const {
    const std::string text = fx.LogText();
    int n = 0;
    // Resumes one character after each match, so overlapping matches count too.
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  }

  QvToolFixture fx;
  Draw* tool = nullptr;
  QvHeldKeys& keys = fx.host.keys;
};

// An open cylinder of radius r about the x axis from x = -len to len, its
// triangles facing outwards.
inline QvObjModel* MakeCylinder(float r, float len, int around, int along) {
  std::vector<float> positions;
  std::vector<int> triangles;
  for (int j = 0; j <= along; ++j)
    for (int i = 0; i < around; ++i) {
      const float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(around);
      positions.insert(positions.end(),
                       {-len + 2.0f * len * static_cast<float>(j) / static_cast<float>(along),
                        r * std::cos(a), r * std::sin(a)});
    }
  for (int j = 0; j < along; ++j)
    for (int i = 0; i < around; ++i) {
      // The modulo joins the last column to the first without duplicate seam vertices: with around
      // = 8, i = 7 and j = 0, a is 7, b is 0, c is 15 and d is 8.
      const int a = j * around + i, b = j * around + (i + 1) % around;
      const int c = a + around, d = b + around;
      // This corner order makes the normals point away from the axis; swapping two corners would
      // turn a triangle inwards.
      triangles.insert(triangles.end(), {a, b, d, a, d, c});
    }
  return QvMakeModel(positions, triangles);
}
