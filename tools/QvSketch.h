// Stroke containers: a sketch is a list of lines, a line a list of points.
// Tools keep their strokes, previews, lasso and brush paths in them. Every
// point carries position, normal, colour and ten values whose meaning the
// owning tool decides (floats, or ints stored in their place). Drawing lives
// with the GL side (tools/gui); this is the headless list and its geometry.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "geometry/QvVertex.h"

class QvAPI;

struct QvSketchPoint {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
  float r = 0.0f, g = 0.0f, b = 0.0f;
  float values[10] = {};

  // Tool value k read or written as the int stored in its place.
  int GetInt(int k) const;
  void SetInt(int k, int v);
};
static_assert(sizeof(QvSketchPoint) == 19 * 4, "QvSketchPoint is 19 words");

class QvSketchLine {
 public:
  QvSketchLine(QvAPI* owner, int primitive, const float* values);
  virtual ~QvSketchLine() = default;

  void AddPoint(const QvSketchPoint& p);
  void InsertPoint(int index, const QvSketchPoint& p);
  void RemovePoint(int index);
  void Truncate(int n);
  void RemoveFirstPoints(int n);
  int GetPoint(int index, QvSketchPoint& out) const;
  void SetPoint(int index, const QvSketchPoint& p);
  void Reverse();
  void SortByParam(int k);
  // Sorts crossing points along the line they lie on: by the segment in
  // tool value 8, within a segment by the fraction in kCrossingFraction.
  void SortAlongLine();
  // Sorts crossing points of the closed line `loop` round it. 1 when they go
  // all the way round (at least three, and CrossedAllRound): a ring in the
  // loop's own order, the last joining the first. Otherwise 0: an open line
  // that starts after the longest stretch of the loop between two of them.
  int SortRoundLoop(const QvSketchLine& loop);
  // Whether these crossing points (sorted or not) go all the way round the
  // closed line `loop`. A loop traced round the model says at its points
  // how they faced the eye it was traced from (kFacing): then it is crossed
  // all round when some crossing lies on its front and some on its back, as
  // where two such loops cross; a crossing where the loop turns away from
  // that eye's view counts for neither. A loop that does not say (every
  // kFacing 0): when its direction at the crossings, in its plane, turns all
  // round, leaving no half-turn without one.
  bool CrossedAllRound(const QvSketchLine& loop) const;
  void SetPointColour(float r, float g, float b);
  // Point j of n gets (r0,g0,b0)*t + (r1,g1,b1)*(1-t), t = j / n.
  void SetColourGradient(float r0, float g0, float b0, float r1, float g1, float b1);
  void SetLineColour(float r, float g, float b);

  // Geometry.
  // Whether the line comes back to where it started: more than three points,
  // the last at the first's position (a cross-section loop).
  bool IsClosed() const;
  float GetLength() const;
  float GetSquaredLengthSum() const;
  // The point at fraction t of the arc length; 0 for t outside [0, 1], a NaN
  // t, or a line too short to sample.
  int SamplePoint(float t, QvSketchPoint& out, int slot) const;
  float NearestPoint(float x, float y, float z, int& index) const;
  float NearestEnd(float x, float y, float z, int& index) const;
  float NearestInteriorPoint(float x, float y, float z, int& index) const;
  // Appends to `out` one point for every place where this line crosses
  // `other` or passes within sqrt(limit) of it (a stretch where the two run
  // close counts once; where the points' normals face one way, measured
  // across the surface, as the segments cut below it): the point halfway between the two lines at
  // their closest approach, red, with `value` in tool value `slot`, this line's segment in tool
  // value 8, the fraction along it in kCrossingFraction and other's segment in tool value 9. Both
  // lines of a crossing get the same point. A closed line runs on across its
  // start, so a crossing there is found once. 1 when it appended any.
  int IntersectLine(const QvSketchLine* other, float limit, QvSketchLine* out, int slot,
                    int value) const;
  // The tool value of a crossing point that holds its fraction along the
  // segment in tool value 8.
  static constexpr int kCrossingFraction = 7;
  // The tool value of a point of a traced loop that holds how it faced the
  // eye it was traced from: the cosine of the angle between its normal and
  // the way to that eye (above 0 on the front, below on the back); 0 when
  // not known.
  static constexpr int kFacing = 3;
  // How far a crossing must face towards or away from the tracing eye to
  // count as on the loop's front or back.
  static constexpr float kSideFacing = 0.1f;
  // Unit direction at point start looking step points ahead (x, y, z only).
  QvVertex GetDirection(int start, int step) const;
  void RemoveClosePoints(float minDistance);

  QvAPI* owner = nullptr;
  float lineValues[10] = {};
  int primitive = 3;
  float lineColour[3] = {1.0f, 1.0f, 0.0f};
  std::vector<QvSketchPoint> points;
  int selected = 1;
  float width = 2.0f;

  int GetCount() const { return static_cast<int>(points.size()); }
};

class QvSketch {
 public:
  QvSketch() = default;
  virtual ~QvSketch();
  QvSketch(const QvSketch&) = delete;
  QvSketch& operator=(const QvSketch&) = delete;

  void SetOwner(QvAPI* owner) { m_owner = owner; }
  // Where CleanupLines reports what it removes (the tool's log).
  void SetLog(std::function<void(const std::string&)> log) { m_log = std::move(log); }

  int AddLine(float width, int primitive, const float* values);
  void AddPoint(float x, float y, float z, float nx, float ny, float nz, float r, float g, float b,
                int hasValues, const float* values);
  void AddPointFull(const QvSketchPoint& p);
  void InsertPoint(int index, float x, float y, float z, float nx, float ny, float nz, float r,
                   float g, float b, int hasValues, const float* values);
  void RemovePoint(int point, int line);
  void Clear();
  void RemoveLine(int index);
  void RemoveSelectedLine();
  void RemoveLastLine();
  void CleanupLines();

  int GetCount() const { return static_cast<int>(m_lines.size()); }
  QvSketchLine* GetLine(int index) const;
  QvSketchLine* GetCurrentLine() const { return m_current; }
  int GetPointCount(int line) const { return m_lines[line]->GetCount(); }
  int IsLineSelected(int line) const { return m_lines[line]->selected; }
  int GetPoint(int line, int point, QvSketchPoint& out) const {
    return m_lines[line]->GetPoint(point, out);
  }
  int FindSelected() const;
  void SelectLine(int index);
  void SetCurrentLineWidth(float width);
  int GetScaledPointCount(int line, float factor) const;
  void DuplicateCurrentLine();
  void SplitLine(int point, int line);

  int SampleLine(int line, float t, QvSketchPoint& out, int slot) const {
    return m_lines[line]->SamplePoint(t, out, slot);
  }
  void SelectNearestLine(float x, float y, float z);
  float FindNearestPoint(float x, float y, float z, int& line, int& point, int allLines,
                         int excludedCount, const int* excluded) const;
  float FindNearestLineEnd(float x, float y, float z, int& line, int& point, int mode,
                           int excludedCount, const int* excluded) const;
  float FindNearestInteriorPoint(float x, float y, float z, int& line, int& point, int mode,
                                 int excludedCount, const int* excluded) const;

 private:
  using LineQuery = float (QvSketchLine::*)(float, float, float, int&) const;
  float FindNearestByMode(LineQuery query, float excludedValue, float x, float y, float z,
                          int& line, int& point, int mode, int excludedCount,
                          const int* excluded) const;
  int IndexOf(const QvSketchLine* l) const;
  void ClearSelection();
  void Erase(int index);

  QvAPI* m_owner = nullptr;
  std::vector<QvSketchLine*> m_lines;
  QvSketchLine* m_current = nullptr;
  std::function<void(const std::string&)> m_log;
};

// 1 when key is one of the count values.
int IsInList(int key, int count, const int* values);
