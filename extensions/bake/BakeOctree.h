// The bake's ray queries: the reference octree over the prepared reference
// (the triangles of its shown groups) and the dummy octree over the
// occlusion dummies. Both are thin owners of one QvOctree, the tree the 3D
// view uses, built with the bake's log lines; each query keeps its settings
// on the caller's stack, so any number of workers may query at once while
// the tree is not rebuilt.
#pragma once

#include <cstdint>
#include <vector>

#include "extensions/bake/BakeTriangle.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvOctree.h"
#include "geometry/QvProgressSink.h"

class BakeReport;

// Which side of a cage point a bake ray may hit; the values of the bake
// window's "intersectrule" choice and of the octree's ray modes.
enum BakeIntersectRule : int { RULE_INSIDE_CAGE = 1, RULE_OUTSIDE_CAGE = 2, RULE_BOTH_SIDES = 3 };

static_assert(int{RULE_INSIDE_CAGE} == int{RAYMODE_BEHIND} &&
                  int{RULE_OUTSIDE_CAGE} == int{RAYMODE_AHEAD} &&
                  int{RULE_BOTH_SIDES} == int{RAYMODE_EITHER},
              "a rule is the octree's ray mode");

// The log lines of the bake's octree builds; no lines at teardown.
QvOctreeLogTexts BakeOctreeLogTexts();

// The limits of a bake octree build from the octree window's "maxdivs" and
// "maxtris": a value below 1 is raised to 1 (logged through report); a cell
// of fewer than maxtris triangles, or of half size below 1 / maxdivs, is not
// split.
struct BakeOctreeLimits {
  int maxTrianglesPerLeaf = 1;
  float minHalfSize = 1.0f;
};
BakeOctreeLimits BakeOctreeLimitsFrom(int maxDivs, int maxTris, BakeReport& report);
// The octree window's defaults, for a bake without the window.
constexpr int kBakeOctreeDefaultMaxDivs = 10000;
constexpr int kBakeOctreeDefaultMaxTris = 50;

// Sends an octree build's log lines and progress to a bake report.
class BakeReportSink : public QvProgressSink {
 public:
  explicit BakeReportSink(BakeReport& report) : m_report(report) {}
  void SetProgress(int percent, const char* text) override;
  void Log(const char* text) override;

 private:
  BakeReport& m_report;
};

class BakeOctree {
 public:
  // model: the prepared reference, which must outlive the octree and not
  // change while it exists. includeMask: one byte per model triangle,
  // nonzero = indexed; read only by Build.
  BakeOctree(const QvObjModel* model, const unsigned char* includeMask);

  // Indexes the masked triangles among the first triangleCount in a root
  // cell of half size rootHalfSize about the origin; a cell is split while
  // it holds at least maxTrianglesPerLeaf triangles and its half size is
  // not below minHalfSize. False when the build failed (then nothing is hit).
  bool Build(QvProgressSink* api, unsigned triangleCount, float rootHalfSize,
             int maxTrianglesPerLeaf, float minHalfSize);

  // The nearest hit under the rule (smallest |t| below maxDistance; of equal
  // |t| the lower triangle number), with the triangle's colour and group
  // ordinal. A maxDistance at most 1e-12 counts as 1e7. Adds 1 to
  // *raysFired (the caller's own counter; null counts nothing). A miss, or a
  // rule other than the three, leaves the hit flag 0.
  bool CastRay(const float* origin, const float* direction, float maxDistance, int rule,
               QvOctreeHit* hit, uint64_t* raysFired) const;

  // For occlusion rays: true when a triangle is hit ahead, farther than
  // minDistance (measured from origin + minDistance direction) and closer
  // than maxDistance; the first such hit ends the search. A maxDistance at
  // most 1e-12 counts as 1e7; minDistance at or above maxDistance finds
  // nothing.
  bool Occluded(const float* origin, const float* direction, float minDistance,
                float maxDistance) const;

  const QvObjModel& Model() const { return *m_model; }
  const QvOctree& Tree() const { return m_tree; }

 private:
  const QvObjModel* m_model;
  QvOctree m_tree;
};

class DummyOctree {
 public:
  // The occlusion dummies' triangles (only the positions are read), kept
  // with the octree in the order given.
  explicit DummyOctree(std::vector<BakeTriangle> triangles);

  // Indexes every triangle, with the limits as BakeOctree::Build.
  bool Build(QvProgressSink* api, unsigned triangleCount, float rootHalfSize,
             int maxTrianglesPerLeaf, float minHalfSize);

  // As BakeOctree::Occluded: the dummies are only ever asked about hits
  // ahead.
  bool Occluded(const float* origin, const float* direction, float minDistance,
                float maxDistance) const;

  const std::vector<BakeTriangle>& Triangles() const { return m_triangles; }
  const QvOctree& Tree() const { return m_tree; }

 private:
  std::vector<BakeTriangle> m_triangles;
  QvObjModel m_model;  // the triangles as a model the octree reads
  QvOctree m_tree;
};
