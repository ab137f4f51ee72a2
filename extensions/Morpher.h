// The Morpher carries the new mesh over to a changed version of the
// reference. "Store Morph" attaches every scene vertex to the reference
// surface: a ray along the vertex normal finds a reference triangle, and the
// vertex is kept as a point on it (the triangle, its barycentric u and v)
// plus a signed distance along the triangle's normal. When a reference with
// the same number of triangles is loaded later, "Apply Morph" (or the
// automatic apply on loading) rebuilds every vertex from its triangle on the
// new reference. A change of the scene's counts or a reference with another
// triangle count drops the stored data.
//
// It has no window: a menu before Help, and in the 3D view its stored points
// (drawn by the window side from DisplayDots) and a green "M" while data is
// stored. The scene and the reference are read through the view; everything
// runs on the GUI thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "api/QvAPIRecords.h"
#include "view/QvExtension.h"

class QvView;

// How one scene vertex sits on the reference.
struct QvMorphRecord {
  QvRayHit rayHit;      // the cast along the vertex normal that found the triangle
  int hit = 0;          // 1 when the vertex has an attachment
  int vertexIndex = 0;  // the scene vertex, also the record's position
  int missed = 0;       // 1 when the cast found no triangle
  // Signed: the surface lies at the vertex + distance x its normal.
  float distance = 0.0f;
  float u = 0.0f, v = 0.0f;        // barycentric weights of the second and third corner
  float surface[3] = {0, 0, 0};    // the attachment point on the triangle
  float direction[3] = {0, 0, 0};  // the triangle's facet normal when stored
};

// The barycentric u and v at which the line o + s d meets the plane of the
// triangle a, b, c (Moller-Trumbore without range tests: u and v may lie
// outside the triangle). False, u and v untouched, when the line runs
// parallel to the plane or the triangle has no area.
bool ClosestPointOnTriangle(const float o[3], const float d[3], const float a[3], const float b[3],
                            const float c[3], float& u, float& v);

// One point of the stored data as the 3D view draws it.
struct QvMorphDot {
  float position[3] = {0, 0, 0};
  float normal[3] = {0, 0, 0};
  float colour[4] = {0, 0, 0, 1};  // red, green, blue, alpha
  float size = 0.0f;               // pixels; 0 takes the border point size
};

class Morpher : public QvExtension {
 public:
  // The menu and its commands.
  static constexpr const char* kMenu = "morphermenu";
  static constexpr const char* kStore = "morpher_store";
  static constexpr const char* kApply = "morpher_apply";
  static constexpr const char* kAutoApply = "morpher_auto_apply";
  static constexpr const char* kDisplay = "morpher_display";

  void Init() override;
  void Cleanup() override;
  bool OnCommand(const std::string& name) override;
  bool OnHotkeyDown(const std::string&) override { return true; }
  bool OnHotkeyUp(const std::string&) override { return true; }
  void OnNotify(int code) override;

  // Attaches every scene vertex to the reference; vertices no cast reaches
  // get a second try (FixMorphData).
  void StoreMorph();
  // The second pass over the vertices without an attachment, from a point
  // moved a little along the normal; what still fails is reported and left
  // selected.
  void FixMorphData();
  // Puts every attached vertex back on its triangle of the current
  // reference; a vertex without an attachment stays where it is. Records the
  // undo step "Morpher" in every case.
  void ApplyMorph();

  // What pass 4 draws, in record order: at the attachment point, or at the
  // vertex itself for a record without one; green when attached, red when
  // the cast missed, blue when the triangle test failed; while storing or
  // applying the points grow and fade in along the records.
  void DisplayDots(std::vector<QvMorphDot>& dots) const;
  // Whether pass 4 draws the points and pass 5 the "M".
  bool ShowsDots() const { return !m_records.empty() && m_display == 1; }
  bool ShowsMark() const { return m_hasData == 1; }

  // ---- state (read by the window side's drawing and by tests) ----
  int m_hasData = 0;
  int m_display = 0;  // "Display Morph Data"; 1 after Init
  std::vector<QvMorphRecord> m_records;
  int m_identity = 0;  // the reference's triangle count when stored
  float m_storedScale = 1.0f;
  float m_storedCentre[3] = {0, 0, 0};
  int m_busy = 0;  // 1 while storing or applying
  int m_storedVertexCount = 0, m_storedEdgeCount = 0, m_storedFaceCount = 0;
  // Why the last stored data was dropped, told again by an apply that finds
  // none; empty while data is stored or none ever was.
  std::string m_droppedWhy;
  // The clock the progress redraws are spaced by, in milliseconds (a
  // steady clock unless a test sets another).
  std::function<long()> m_milliseconds;

 private:
  QvView* View() const;
  // One record for vertex i cast from its position moved by offset along
  // its normal; false when it has no attachment.
  bool MakeRecord(QvView& view, int i, float offset, QvMorphRecord& record);
  void TakeCounts(const QvView& view);
  // Drops the stored data, logging announce; why is kept for the user.
  void ClearData(const char* announce, const std::string& why);
  // The redraw that shows the points growing: at a new whole percent, once
  // the last one is kRedrawMilliseconds old (the loop's start counts as one).
  void StepRedraw(int percent, int& shown);
  long Now() const;
  long m_lastRedraw = 0;
};
