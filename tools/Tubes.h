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
  // The part drawn across as the samples saw it, about c in the section's
  // plane: how far it reaches along a and along d (where known), and how
  // far beyond that a ring vertex may still lie on it.
  float seenLo[2] = {0.0f, 0.0f}, seenHi[2] = {0.0f, 0.0f};
  bool seenAcross = false, seenDepth = false;
  float seenSlack = 0.0f, seenDepthSlack = 0.0f;
};

// A sample of the stroke on the part drawn across: the part's front under
// it and, where the sample saw it, the part's back.
struct SeenSample {
  QvVertex front, back;
  bool inPart = false;  // not one that looked in through a hole
  bool hasBack = false;
  bool strokeEnd = false;  // the stroke's first or last sample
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
  // depth there (front to back, 0 without a back) goes to `depth` if given,
  // the nearest surface point with its normal to `front`.
  int PickSurfaceAt(int x, int y, QvVertex& point, float* depth = nullptr,
                    QvVertex* front = nullptr);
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
  std::vector<QvVertex> m_fronts;        // per sample: the nearest surface
  std::vector<QvVertex> m_frontNormals;  // its normal, facing the viewer
  std::vector<SeenSample> m_seen;        // the samples on the part drawn across
  QvVertex m_eye, m_d, m_v1, m_v2, m_a, m_b;
  // While a stroke is sampled: its direction across the view and the
  // direction the view looks in, the plane the part's section lies in.
  QvVertex m_sampleAcross, m_sampleSight;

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
  // Whether the ray from `from` along the unit direction dir crosses open
  // space (OpenAt, in the plane of dir and `side`) before `length`.
  bool CrossesOpen(const QvVertex& from, const QvVertex& dir, float length,
                   const QvVertex& side) const;
  // The unit normal of the triangle the view ray meets at the surface
  // point `front`, facing the viewer whichever way the reference is wound.
  QvVertex FrontFacet(const QvVertex& front);
  // Widens the run of samples [first, last] (both the hit nearest the
  // stroke's middle on entry) over the hits either side that lie on the same
  // part: up to a miss or a jump in depth (`depths`, the part's depth at
  // each sample). When the seed's midpoint lies inside a part, samples that
  // looked in through a hole in its surface are passed over (marked in
  // `passed`, which holds one flag per sample).
  void PartRun(const std::vector<QvVertex>& midpoints, const std::vector<float>& depths,
               bool seedInside, int& first, int& last, std::vector<char>& passed) const;
  // Whether the sample, passed over by PartRun, looked in through a hole in
  // the part drawn across rather than past its outline.
  bool LookedIntoPart(int sample, const std::vector<char>& passed) const;
  // The stroke's ends where their view rays meet the plane through `through`
  // facing the viewer, and the unit direction toward the viewer.
  void StrokeOnPlane(const QvVertex& through, QvVertex& v1, QvVertex& v2, QvVertex& toViewer) const;
  // The part's depth along d through the ring's centre c, outer wall to
  // outer wall; 0 when a side has no surface. a is the section's axis, r
  // its radius.
  float DepthAt(const QvVertex& c, const QvVertex& a, const QvVertex& d, float r) const;
  // Whether the point lies inside a closed part of the reference; `depth`,
  // the part's depth there, scales how near the surface counts as on it.
  bool InsidePart(const QvVertex& p, float depth) const;
  // Whether p lies in the open space round the parts, as seen in the plane
  // of the unit directions e1 and e2: a line through p meets no surface
  // either way, or some ray from p meets none and most cross it an even
  // number of times. Inside a part a line meets its wall on one side at
  // least (a hole lets it out on one side only) and most rays cross the
  // wall an odd number of times; in its cavity behind an inner wall every
  // ray meets a wall; between two parts, however near, a line passes
  // between them, even where holes in both face each other across the gap.
  bool OpenAt(const QvVertex& p, const QvVertex& e1, const QvVertex& e2) const;
  // Whether most rays from p in the plane of the unit directions e1 and e2
  // cross the surface an odd number of times: p lies inside a part, not in
  // the open, nor in a cavity behind an inner wall, nor where two parts
  // overlap.
  bool InPartAt(const QvVertex& p, const QvVertex& e1, const QvVertex& e2) const;
  // Which of the crossings along the ray from `from` along u (nearest first)
  // is the outer wall of the part the ray starts in, the wall seen from
  // outside: the first after which the ray is in the open, and not in the
  // cavity behind an inner wall (a shell inside, a garment's thickness). e1
  // and e2 span the plane of OpenAt. -1 for none.
  int OuterWall(const std::vector<QvOctreeHit>& crossings, const QvVertex& from, const QvVertex& u,
                const QvVertex& e1, const QvVertex& e2) const;
  // The outer wall along the ray from `from` along u (crossings nearer
  // than `skip` left out); the hit flag is 0 when there is none.
  QvOctreeHit WallAlong(const QvVertex& from, const QvVertex& u, float skip, const QvVertex& e1,
                        const QvVertex& e2) const;
  // Whether the reference surface parts two points (the ends left out): a
  // stretch of open space between two walls, not a wall inside one part;
  // any surface where one end lies on a part without a back.
  bool SurfaceBetween(const QvVertex& from, const QvVertex& to, bool endOnSurface) const;
  // Whether a ring's centre lies inside the reference, from where the rays
  // along the ring's directions cross its surface, nearest first.
  static bool CentreInside(const std::vector<std::vector<QvOctreeHit>>& crossings);
  // The ring vertex in the unit direction u from the section's centre c,
  // which lies inside the part drawn across: `exit`, where the ray from c
  // leaves the part's outer wall, when that lies within `limit`. Where the
  // part runs on beyond (a plate drawn across its edge), the circle point
  // at the section's radius taken out to the part's front or back along d,
  // on the side the sign of `side` names (the nearer when about 0). P and n
  // become the vertex and its outward normal; false when nothing lies ahead.
  bool CastFromCentre(const TubeSection& s, const QvVertex& u, const QvOctreeHit& exit, float limit,
                      float side, QvVertex& p, QvVertex& n) const;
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
  // either side; on the section's circle when none met it. `past` marks the
  // directions taken off the wall for lying far outside the section the
  // others trace. `behindInner` when the directions met the wall behind an
  // inner wall.
  void FillWallGaps(const TubeSection& s, const std::vector<QvVertex>& directions,
                    const std::vector<std::vector<QvOctreeHit>>& crossings,
                    const std::vector<float>& angles, std::vector<float>& distances,
                    const std::vector<char>& onWall, const std::vector<char>& past,
                    bool behindInner, std::vector<QvVertex>& points) const;
  // The outline of the part drawn across as the stroke's samples saw it
  // (m_seen), in the section's frame.
  void SeenOutline(TubeSection& s) const;
  // Whether a point lies within that outline, or near enough to it: a ray
  // from the centre that left the part through a hole and went on to
  // another part (through a hole of that one too, or past its side) ends
  // outside it.
  bool Seen(const TubeSection& s, const QvVertex& p) const;
  // Whether the part runs on past the stroke's end on the side of its axis
  // a the sign of `side` names (a plate drawn across its edge).
  bool RunsOn(const TubeSection& s, float side) const;
  // Whether the first of the crossings along u from the centre, where the
  // wall would be across a hole, is the part's own wall and not that of a
  // part just beyond the hole.
  bool WallWouldBe(const TubeSection& s, const QvVertex& u,
                   const std::vector<QvOctreeHit>& along) const;
  // Whether the ray from the section's centre along u, meeting a wall at
  // t, left the part drawn across through a hole on its way there.
  bool LeftThroughHole(const TubeSection& s, const QvVertex& u, float t) const;
  // Winds every face of the strip between the rings whose vertices start
  // at `first` and at `next` (`stride` apart) the same way round.
  void OrientStrip(int first, int next, int divisions, int stride);
  void AddRingVertex(const QvVertex& p, const QvVertex& n);
};
