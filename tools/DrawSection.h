// Draw's cross-sections: a straight screen line dragged across the model
// slices the reference with the plane through the eye and the line. Tracing
// casts a ray through every pixel of the line and keeps every surface
// crossing (a stab), then chains the crossings of neighbouring rays into
// polylines. Completion walks on from the open chain ends along the surface,
// kept in the plane, until the walkers meet something; then the pieces are
// joined, closed into loops, started where they face the viewer and handed
// to Draw's stroke sketch as closed strokes, all in one sense, that evaluate
// like drawn strokes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/QvSketch.h"

class QvView;

struct DrawVec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// One stab: the crossings of one pixel ray with the reference surface, with
// the links the chain pass makes between crossings of neighbouring stabs.
struct DrawPatch {
  int pixelX = 0, pixelY = 0;  // y measured upwards
  std::vector<DrawVec3> position, normal;
  std::vector<int> predecessor, successor;  // crossing in the previous / next stab
  std::vector<int> previousStab, nextStab;
  std::vector<int> chain;  // section sketch line of the crossing
  int Count() const { return static_cast<int>(position.size()); }
};

// A walker extending a chain end along the surface in the section plane.
struct DrawSectionWalker {
  DrawVec3 position, normal, direction;
  int finished = 0;
  int start = -1;  // the chain it started from
  int gapSteps = 0;  // steps taken in a row across a gap in the wall
};

class DrawSection {
 public:
  // Stroke kind marker of the strokes made here: line value 9.
  static constexpr int kSectionMark = 55;
  static constexpr int kMaxWalkPasses = 500;
  // The most steps a walker takes across one gap of the wall before it
  // gives up there (an open end has no wall to come back to).
  static constexpr int kMaxGapSteps = 60;

  // Traces the screen line from (x0, y0) to (x1, y1), window pixels with y
  // measured upwards, and appends the section strokes to the stroke sketch.
  void TraceLine(int x0, int y0, int x1, int y1);
  // The first half of the trace: the plane and one stab per pixel of the
  // line (its end pixel excluded).
  void CreateStabs(int x0, int y0, int x1, int y1);
  void BuildSections();
  void ClearStabs();
  bool StabPointExists(const DrawVec3& p) const;
  // Among the crossings of the stab without a predecessor, the nearest to p
  // below the threshold: its index (or -1) and the distance (the threshold
  // when none qualified).
  int FindNextStabHit(const DrawVec3& p, int stab, float& distance) const;

  // Completion.
  void WalkSections();
  void StepWalkers();
  int CountActiveWalkers() const;
  bool WalkerCollides(int walker) const;
  // Where the walker goes on round the section across a gap in the wall.
  bool StepAcrossGap(int walker, DrawVec3& next) const;
  DrawVec3 ProjectOntoSectionPlane(const DrawVec3& p) const;
  void CopyWalkedLines();
  void ClearWalkData();
  bool IsSectionClosed(int line) const;
  // 1 with the partner line and the kind of end pair (1 to 4) when an open
  // line's end lies within three stab distances of this line's end.
  int FindSectionPartner(int line, int& partner, int& kind) const;
  void JoinSections(int line, int partner, int kind);
  void CloseSections();
  // Drops the closed sections lying inside another one whose seen sides
  // face out of them, toward the wall round them: a wall inside the part
  // (an inner wall or shell), seen only through an opening of the outer
  // one. One whose seen sides face into it, the wall of a way through the
  // part (a ring's hole), stays.
  void DropEnclosedSections();
  void FindSectionStarts();
  void ReindexSections();
  void SectionsToStrokes();

  // Line value 9 of a stroke as the integer stored in its place.
  static int GetLineMark(const QvSketchLine& line);
  static void SetLineMark(QvSketchLine& line, int mark);

  // Set by Draw before a trace.
  QvView* m_view = nullptr;
  QvSketch* m_strokes = nullptr;  // Draw's stroke sketch
  float m_threshold = 0.0f;       // "treshold" / 10000
  std::function<void(const std::string&)> m_log;
  std::function<void()> m_refreshPreview;
  std::function<void()> m_redraw;

  int m_startX = 0, m_startY = 0, m_endX = 0, m_endY = 0;
  DrawVec3 m_traceCamera, m_planeNormal;
  float m_stabDistance = 1000.0f;
  std::vector<DrawPatch> m_stabs;
  QvSketch m_sections;
  QvSketch m_walked;
  std::vector<DrawSectionWalker> m_walkers;
  std::vector<int> m_starts;  // per section line, after FindSectionStarts
  int m_busy = 0;
  int m_cleared = 0;
  int m_walkPasses = 0;  // passes the last walk took

 private:
  void Log(const std::string& text) const {
    if (m_log) m_log(text);
  }
  void AddStabPoints(const DrawPatch& stab);
  // Every crossing stored so far, by cell of a fine grid, so that the
  // duplicate test looks at a few neighbours rather than at every crossing.
  std::unordered_map<uint64_t, std::vector<DrawVec3>> m_stabCells;
};
