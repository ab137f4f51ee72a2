// Sketches strokes on the reference and turns them into topology. Line
// strokes that cross become a network of edges between their crossings, a
// loft stroke drawn across line strokes builds a grid patch between them, a
// sweep stroke walks closed cross-sections around the surface (a tube of
// rings), and the eraser shortens strokes from their ends. A left press off
// the surface starts a screen-space section line.
//
// The tool works on the view its facade gives (m_view); the window side
// fills the drawing and the window refresh hooks. Input lives in
// DrawInput.cpp, evaluation in DrawEvaluate.cpp, DrawLoft.cpp and
// DrawSweep.cpp.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/DrawSection.h"
#include "tools/QvSketch.h"
#include "tools/QvToolView.h"
#include "view/QvTool.h"

// A surface point or a vector (position; normal where a point on the
// surface is meant).
struct DrawPoint {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
};

// One walker across the reference: a sweep walker goes round the surface in
// the plane across its stroke until it comes back to its start.
struct DrawWalker {
  DrawPoint position;   // the current point with its surface normal
  DrawPoint normal;     // the up axis of the next ring cast
  DrawPoint direction;  // the way ahead
  int finished = 0;
  int startIndex = 0;  // the point of its start line
  int group = 0;       // its start line
  DrawPoint planePoint;
  DrawPoint planeNormal;
  std::vector<DrawPoint> directions;
  std::vector<DrawPoint> path;  // the start point, then one point per step
  int valid = 0;
  // Per step (path point 1 on): whether it lies on the seen wall, or where
  // the wall would be across a hole.
  std::vector<char> onWall;
};

class Draw : public QvTool {
 public:
  // Stroke kinds, held in line value 0 of a stroke.
  enum { kLine = 0, kLoft = 1, kSweep = 2 };
  // Modes of the radio options.
  enum { kModeLine = 1, kModeLoft = 2, kModeEraser = 3, kModeSweep = 4 };
  // Line values of a line stroke written by evaluation.
  enum { kValueKind = 0, kValueCrossed = 1, kValueHasCrossings = 4, kValueStroke = 5 };

  Draw();
  ~Draw() override = default;

  void OnOptionChanged(const std::string& name) override;
  int OnOptionCommand(const std::string& name) override;
  int OnHotkeyDown(const std::string& name) override;
  int OnHotkeyUp(const std::string& name) override;
  void Init() override;
  void Cleanup() override;
  void Activate() override;
  void Deactivate() override;
  void Render(int pass) override;
  void OnUpdate() override {}
  void OnMouseDClick(int, int) override {}
  void OnLMouseDown(int x, int y) override;
  void OnLMouseUp(int x, int y) override;
  void OnMMouseDown(int x, int y) override;
  void OnMMouseUp(int x, int y) override;
  void OnRMouseDown(int x, int y) override;
  void OnRMouseUp(int x, int y) override;
  void OnMouseMove(int x, int y) override;
  void OnNotify(int code) override;

  // Rebuilds the sample preview of the strokes and clears the results of
  // the last evaluation; runs after every change of the strokes.
  void RefreshPreview();
  // One eraser step at a surface point.
  void EraseAt(float x, float y, float z);

  // ---- evaluation (DrawEvaluate.cpp) ----
  // commit 1 creates topology, 0 only finds and shows the crossings.
  void Evaluate(int commit);
  void MergeResults();
  void StitchResults();

  // ---- lofts, crossings and direct lines (DrawLoft.cpp) ----
  void DetectAndLoft(int commit);
  void LoftBetween(int previous, int stroke);
  void Intersect(int commit);
  void IntersectionLines();
  void DirectLines(int commit);

  // ---- sweeps (DrawSweep.cpp) ----
  void ProcessSweeps(int commit);
  void GenSweepStartPoints();
  void GenSweepDirections();
  void Walk();
  int CheckWalkEnd(int walker);
  int CountActiveSweepWalkers() const;
  int AverageWalkLength(int walker, int group) const;

  // Where a finished section line is traced into cross-section strokes.
  void FinishSectionLine();

  // ---- section tracing (DrawSection.cpp) ----
  // Traces the section line into closed strokes appended to the strokes.
  void TraceSectionLine();
  DrawSection m_sectionTrace;

  // The index of the current stroke; -1 without one.
  int CurrentStroke() const;
  // The stroke kind of stroke i (line value 0).
  int KindOf(int stroke) const;
  void SetKind(int stroke, int kind);
  int LineValue(int stroke, int k) const;
  void SetLineValue(int stroke, int k, int value);

  // The outline of the eraser: 362 vertices of a circle of radius r at
  // height z in a frame the caller has set up.
  static std::vector<DrawPoint> CirclePoints(float z, float r);

  // The modifier keys held now.
  QvHeldKeys KeysNow() const { return QvToolHeldKeys(*this); }

  // The view the tool works on, from its facade.
  QvToolView m_view{*this};
  // ---- hooks the window side fills ----
  std::function<void(const Draw&, int)> m_render;
  // The "erase background" refresh of the view window.
  std::function<void()> m_refreshWindow;

  // ---- state, in the order the tool keeps it ----
  QvSketch m_strokes;
  QvSketch m_preview;
  QvSketch m_loftPoints;
  QvSketch m_intersectionPoints;
  int m_buttonState = 0;  // 0 none, 1 left, 2 right, 3 middle
  int m_mode = kModeLine;
  float m_eraserCentre[3] = {0.0f, 0.0f, 0.0f};
  float m_eraserRadius = 0.0f;
  int m_extendTarget = 0, m_mergeTarget = 0;
  int m_targetEnd = 0;  // 1 the target is the first point of its line, 2 the last
  QvSketchPoint m_targetPoint;
  QvCursorHandle m_defaultCursor, m_eraserCursor;
  int m_eraseOnlyActive = 0;
  int m_numPoints = 0, m_sweepSteps = 0;
  float m_treshold = 0.02f, m_mergeTreshold = 0.01f;
  int m_autoInvert = 1;
  QvSketchPoint m_snapPoint;
  int m_snap = 0;
  int m_selectedPreview = 0;
  int m_altDuringStroke = 0;
  // The pointer crossed an opening of the scan since the current stroke's
  // last point: the next point is joined to it along the wall's bend.
  int m_strokeGap = 0;
  int m_forceEnds = 0;
  int m_verticesBefore = 0, m_verticesAfter = 0;
  int m_sizeDragStartX = 0, m_sizeDragStartSize = 0, m_sizeDragActive = 0;
  int m_lastMouseX = 0, m_lastMouseY = 0;
  int m_draggedSize = 0;
  // The section line: window pixels with y upwards.
  int m_sectionStarted = 0;
  int m_sectionStart[2] = {0, 0}, m_sectionEnd[2] = {0, 0};
  int m_sectionDrag = 0;  // 0 idle, 1 dragging, 2 released
  QvSketch m_sweepDirections;
  QvSketch m_sweepStarts;
  std::vector<DrawWalker> m_walkers;
  // The traced sections; drawn with the strokes.
  QvSketch m_sections;
  int m_busy = 0;  // nothing is drawn while set
  // The walk gives up after this many passes (walkers not finished then are
  // dropped): a walker that neither closes nor tangles would run forever.
  int m_maxWalkPasses = 10000;

 private:
  void Redraw() const;
  void LogF(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void Progress(int percent, const char* text) const;
  // Recolours a stroke by its kind.
  void ColourByKind(int stroke);
  void LineGradient(QvSketchLine* line) const;
  void CrossedGradient(QvSketchLine* line) const;
  // The surface seen under the pointer: 1 a hit, 0 none, kOverOpening
  // over the part where only what shows through an opening is there.
  static constexpr int kOverOpening = -1;
  int Pick(int x, int y);
  // Whether the surface point picked at (x, y) stands off the reference
  // straight out from (or into) its nearest wall: no point of the wall.
  bool OffTheWall(const QvVertex& hit, int x, int y);
  // Adds a vertex at the point; returns its index.
  int AddVertex(float x, float y, float z, float nx, float ny, float nz);
  void AddEdge(int a, int b);
  // The nearest preview sample to the hit (lines before the selected
  // stroke's own preview line when excludeSelected); 1000 when none.
  float NearestPreviewSample(const QvVertex& hit, int excludeSelected, int& line, int& point) const;
  // Shift snapping at a left release in draw-line mode.
  void SnapOnRelease(int x, int y);
  void MergeOnRelease(int x, int y);
  void SectionRelease(int x, int y);
  // The rings of one group from its resampled loops, mirrored or not.
  void BuildRings(int group, int mirrored, QvSketch& resampled);
};
