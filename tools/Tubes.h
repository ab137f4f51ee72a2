// Builds rings of topology around limb-like parts of the reference. Each
// left-button stroke drawn across the part on the screen becomes a section:
// its centre halfway between the part's front and back where the stroke
// crosses the part under its middle, its radius half the stroke's length in
// the plane through that centre facing the viewer. The right release turns
// every section into a ring of vertices cast from the centre out onto the
// surface of the part drawn across, joins consecutive rings vertex to vertex (the
// view closes the quads between them) and records "tubes".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "geometry/QvVertex.h"
#include "tools/QvToolView.h"
#include "view/QvTool.h"

struct QvOctreeHit;

// A window position, y counted upwards from the bottom of the view.
struct TubePixel {
  int x = 0, y = 0;
};

struct TubeSection {
  TubePixel start, end;
  QvVertex c;       // mean surface midpoint of the samples on the part
  QvVertex v1, v2;  // the stroke ends in the plane through c facing the viewer
  float r = 0.0f;
  TubePixel mean;  // mean of the positions of the samples on the part
  std::vector<TubePixel> samples;
  std::vector<int> hits;  // per sample: 1 hit, 0 miss
  QvVertex a, b, d;       // axis, side, toward the viewer
};

struct TubeRing {
  QvVertex c, v1, v2;
  float r = 0.0f;
  std::vector<QvVertex> points;  // with their normals
  int first = -1, firstMirror = -1;
};

class Tubes : public QvTool {
 public:
  Tubes();
  void OnOptionChanged(const std::string& name) override;
  int OnOptionCommand(const std::string& name) override;
  int OnHotkeyDown(const std::string& name) override;
  int OnHotkeyUp(const std::string& name) override;
  void Init() override;
  void Cleanup() override;
  void Activate() override;
  void Deactivate() override;
  void Render(int pass) override;
  void OnNotify(int code) override;
  void OnLMouseDown(int x, int y) override;
  void OnLMouseUp(int x, int y) override;
  void OnMMouseDown(int x, int y) override;
  void OnMMouseUp(int x, int y) override;
  void OnRMouseDown(int x, int y) override;
  void OnRMouseUp(int x, int y) override;
  void OnMouseMove(int x, int y) override;

  // Samples the current stroke every 10 pixels along its longer axis and
  // places the centre on the part under the stroke's middle; 1 when some
  // sample hit the reference.
  int SampleStroke();
  // The midpoint of the part under window pixel (x, y upwards), between the
  // nearest surface and the part's back behind it; 0 on a miss. The part's
  // depth there (front to back, 0 without a back) goes to `depth` if given.
  int PickSurfaceAt(int x, int y, QvVertex& point, float* depth = nullptr);
  // The current section's ends, axis and side; returns the radius.
  float ComputeRadius();
  // Turns every section into a ring cast onto the reference and joins them.
  void BuildTubes();

  // The view the tool works on, from its facade.
  QvToolView m_view{*this};
  // Draws pass 5 (the window side's GL); nothing headless.
  std::function<void(const Tubes&, int)> m_render;

  int m_buttonState = 0;  // 0 none, 1 left, 2 right, 3 middle
  std::vector<TubeSection> m_sections;
  std::vector<TubeRing> m_rings;
  TubePixel m_strokeStart, m_strokeEnd;
  int m_strokeState = 0;  // 0 none, 1 dragging, 2 released
  QvVertex m_centre;
  TubePixel m_mean;
  std::vector<TubePixel> m_samples;
  std::vector<int> m_hits;
  QvVertex m_eye, m_d, m_v1, m_v2, m_a, m_b;

 private:
  bool AltHeld() const { return QvToolHeldKeys(*this).alt != 0; }
  bool ReferenceLoaded() const;
  void Clear();
  void UndoSection();
  void Redraw();
  void FinishStroke(int x, int y);
  // Where the view ray through the surface point `front` leaves the part it
  // entered there: the next surface along the ray, not the farthest, which
  // may belong to another part behind. False when nothing lies behind.
  bool BackOfPart(const QvVertex& front, QvVertex& back);
  // Widens the run of samples [first, last] (both the hit nearest the
  // stroke's middle on entry) over the hits either side that lie on the same
  // part: up to a miss or a jump in depth (`depths`, the part's depth at
  // each sample). When the seed's midpoint lies inside a part, samples that
  // looked in through a hole in its surface are passed over (marked in
  // `passed`, which holds one flag per sample).
  void PartRun(const std::vector<QvVertex>& midpoints, const std::vector<float>& depths,
               bool seedInside, int& first, int& last, std::vector<char>& passed) const;
  // The stroke's ends where their view rays meet the plane through `through`
  // facing the viewer, and the unit direction toward the viewer.
  void StrokeOnPlane(const QvVertex& through, QvVertex& v1, QvVertex& v2, QvVertex& toViewer) const;
  // The part's depth along d through the ring's centre c, front to back; 0
  // when a side has no surface. r is the section's radius.
  float DepthAt(const QvVertex& c, const QvVertex& d, float r) const;
  // Whether the point lies inside a closed part of the reference; `depth`,
  // the part's depth there, scales how near the surface counts as on it.
  bool InsidePart(const QvVertex& p, float depth) const;
  // Whether the reference surface lies between two points (the ends left out).
  bool SurfaceBetween(const QvVertex& from, const QvVertex& to) const;
  // Whether a ring's centre lies inside the reference, from where the rays
  // along the ring's directions cross its surface, nearest first.
  static bool CentreInside(const std::vector<std::vector<QvOctreeHit>>& crossings);
  // The ring vertex in the unit direction u from the centre c, which lies
  // inside the part drawn across: `exit`, where the ray from c first leaves
  // the part's surface, when that lies within `limit`. Where the part runs
  // on beyond (a plate drawn across its edge), the circle point at `reach`
  // taken out to the part's front or back along d, on the side the sign of
  // `side` names (the nearer when about 0). P and n become the vertex and its
  // outward normal; false when nothing lies ahead.
  bool CastFromCentre(const QvVertex& c, const QvVertex& u, const QvOctreeHit& exit, float reach,
                      float limit, const QvVertex& d, float side, QvVertex& p, QvVertex& n) const;
  // The ring vertex from outside when the centre lies in no part: casts P
  // toward the ring's centre onto the reference (ahead, then either side,
  // else conformed); P and n become the vertex and its normal.
  void CastRingVertex(QvVertex& p, QvVertex& n);
  // The ring's D vertices, their normals in nx, ny, nz: cast along the
  // directions (one per pass of `step` degrees, the pass at D and beyond
  // only logged) where they meet the wall of the part, and where a
  // direction left the part through a hole, or cast from outside found no
  // wall on its own side, where the wall would be (FillWallGaps).
  std::vector<QvVertex> PlaceRing(const TubeSection& s, const std::vector<QvVertex>& directions,
                                  const std::vector<std::vector<QvOctreeHit>>& crossings,
                                  int divisions, int step);
  // Places the vertices not on the wall at the distance the directions that
  // met it give there (QvFillRingWall), their normals mixed from those
  // either side; on the section's circle when none met it.
  void FillWallGaps(const TubeSection& s, const std::vector<QvVertex>& directions,
                    const std::vector<std::vector<QvOctreeHit>>& crossings,
                    const std::vector<float>& angles, std::vector<float>& distances,
                    const std::vector<char>& onWall, std::vector<QvVertex>& points) const;
  void AddRingVertex(const QvVertex& p, const QvVertex& n);
};
