/*
 * Walks two scenes in step and turns mismatches into text lines. The entry point at the end makes
 * one collector and hands it to the mesh, plane and reference passes in turn, so they share its
 * list, its limit and its closeness rules. The mesh pass runs first and its false result ends the
 * comparison, while the later passes stop only themselves. Records are paired by index, which is
 * why list lengths are checked before elements are read.
 */
#include "scene/QvSceneCompare.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "geometry/QvObjModel.h"
#include "scene/QvScene.h"

namespace {

// Collects the differences, stopping at max.
class QvDifferences {
 public:
  QvDifferences(const QvSceneComparison& how, size_t max) : m_how(how), m_max(max) {}

  bool Full() const { return m_lines.size() >= m_max; }
  std::vector<std::string>& Lines() { return m_lines; }

  // Adds a line; false once the list is full.
  template <typename A, typename B>
  bool Differ(const std::string& what, const A& a, const B& b) {
    // With max 0 the list is full from the start, so an empty result then says nothing about the
    // scenes.
    if (Full()) return false;
    std::ostringstream line;
    // Nine significant digits tell any two distinct floats apart, so a one-step difference still
    // shows in the text.
    line.precision(9);
    line << what << ": " << a << " and " << b;
    m_lines.push_back(line.str());
    return !Full();
  }

  template <typename T>
  void Same(const std::string& what, const T& a, const T& b) {
    if (!(a == b)) Differ(what, a, b);
  }

  // A position: within the tolerance.
  void Near(const std::string& what, float a, float b, float tolerance) {
    // Both tests are written as a negated success, so a NaN on either side fails them and is
    // reported.
    if (m_how.exact ? !(a == b) : !(std::fabs(a - b) <= tolerance)) Differ(what, a, b);
  }
  void Position(const std::string& what, float a, float b) { Near(what, a, b, m_how.tolerance); }
  // The limit is fixed: a looser tolerance in the options does not loosen normals.
  void Normal(const std::string& what, float a, float b) { Near(what, a, b, 1e-6f); }

  // Any other real: within four units in the last place.
  void Real(const std::string& what, float a, float b) {
    // The allowance grows with the value: just above 1.0 four steps are about 4.8e-7.
    if (m_how.exact ? !(a == b) : !AlmostEqual(a, b)) Differ(what, a, b);
  }

 private:
  static bool AlmostEqual(float a, float b) {
    // Needed because two NaNs with the same bits would have distance 0 and pass as equal.
    if (std::isnan(a) || std::isnan(b)) return false;
    return UlpDistance(a, b) <= 4;
  }
  // Distance in representable floats, with -0 and +0 one value.
  static uint64_t UlpDistance(float a, float b) {
    auto biased = [](float f) {
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      // Maps sign and magnitude onto one rising scale centred on 0x80000000. Both zeros land
      // there; the smallest negative float gives 0x7fffffff and the smallest positive 0x80000001,
      // two steps apart.
      return (bits & 0x80000000u) ? static_cast<uint64_t>(~bits + 1u)
                                  : static_cast<uint64_t>(bits) + 0x80000000u;
    };
    const uint64_t x = biased(a), y = biased(b);
    return x > y ? x - y : y - x;
  }

  // Held by reference, so the options must outlive the collector.
  const QvSceneComparison& m_how;
  size_t m_max;
  std::vector<std::string> m_lines;
};

std::string Name(const char* kind, size_t i, const char* field = nullptr) {
  // Name("vertex", 3, "x") gives "vertex 3 x"; without a field, Name("face", 2) gives "face 2".
  return std::string(kind) + " " + std::to_string(i) + (field ? std::string(" ") + field : "");
}

// The custom planes of a scene, in order.
std::vector<const QvSymPlane*> CustomPlanes(const QvScene& s) {
  // The pointers lead into the scene's own list and hold only while that list is unchanged.
  std::vector<const QvSymPlane*> planes;
  for (const QvSymPlane& p : s.m_symPlanes) {
    if (!p.readOnly) planes.push_back(&p);
  }
  return planes;
}

// Returns false where a count differs, after which nothing more is compared.
bool CompareMesh(const QvScene& a, const QvScene& b, const QvSceneComparison& how,
                 QvDifferences& out) {
  const struct {
    const char* what;
    int a, b;
  } counts[] = {{"vertex count", a.m_numVertices, b.m_numVertices},
                {"edge count", a.m_numEdges, b.m_numEdges},
                {"face count", a.m_numFaces, b.m_numFaces},
                {"uv count", a.m_numUVs, b.m_numUVs}};
  // Only the first differing count is reported. Equal counts are what let the loops below index b
  // with a's limits.
  for (const auto& c : counts) {
    if (c.a != c.b) {
      out.Differ(c.what, c.a, c.b);
      return false;
    }
  }
  const char* const kXYZ[3] = {"x", "y", "z"};
  const char* const kNXYZ[3] = {"nx", "ny", "nz"};
  // Fullness is tested once per record; surplus differences within a record are dropped by the
  // collector.
  for (int i = 0; i < a.m_numVertices && !out.Full(); ++i) {
    const QvVertex& p = a.m_vertices[i];
    const QvVertex& q = b.m_vertices[i];
    const float pp[3] = {p.x, p.y, p.z}, qp[3] = {q.x, q.y, q.z};
    const float pn[3] = {p.nx, p.ny, p.nz}, qn[3] = {q.nx, q.ny, q.nz};
    for (int k = 0; k < 3; ++k) out.Position(Name("vertex", i, kXYZ[k]), pp[k], qp[k]);
    for (int k = 0; k < 3; ++k) out.Normal(Name("vertex", i, kNXYZ[k]), pn[k], qn[k]);
    out.Same(Name("vertex", i, "group"), p.group, q.group);
  }
  for (int i = 0; i < a.m_numEdges && !out.Full(); ++i) {
    const QvEdge& e = a.m_edges[i];
    const QvEdge& f = b.m_edges[i];
    out.Same(Name("edge", i, "v1"), e.v1, f.v1);
    out.Same(Name("edge", i, "v2"), e.v2, f.v2);
    out.Same(Name("edge", i, "group"), e.group, f.group);
  }
  for (int i = 0; i < a.m_numFaces && !out.Full(); ++i) {
    const QvFace& f = a.m_faces[i];
    const QvFace& g = b.m_faces[i];
    if (f.numVerts != g.numVerts) {
      out.Differ(Name("face", i, "corner count"), f.numVerts, g.numVerts);
      return false;
    }
    out.Same(Name("face", i, "group"), f.group, g.group);
    // At most four entries of a face's corner arrays are read, whatever its corner count says.
    for (int k = 0; k < f.numVerts && k < 4; ++k) {
      int at = k;
      const std::string corner = Name("face", i) + " corner " + std::to_string(k);
      if (how.cornersAsSets) {
        at = -1;
        for (int j = 0; j < g.numVerts && j < 4; ++j) {
          // For corners 4, 5, 6 against 6, 4, 5, corner 0 finds its vertex at position 1, so uv 0
          // is compared with the other face's uv 1.
          if (g.v[j] == f.v[k]) at = j;
        }
        if (at < 0) {
          out.Differ(corner + " vertex (not a corner of the other)", f.v[k], -1);
          return false;
        }
      }
      out.Same(corner + " vertex", f.v[k], g.v[at]);
      out.Same(corner + " uv", f.uv[k], g.uv[at]);
    }
  }
  for (int i = 0; i < a.m_numUVs && !out.Full(); ++i) {
    out.Real(Name("uv", i, "u"), a.m_uvs[i].u, b.m_uvs[i].u);
    out.Real(Name("uv", i, "v"), a.m_uvs[i].v, b.m_uvs[i].v);
  }
  return true;
}

void ComparePlanes(const QvScene& a, const QvScene& b, const QvSceneComparison& how,
                   QvDifferences& out) {
  const std::vector<const QvSymPlane*> pa = CustomPlanes(a), pb = CustomPlanes(b);
  if (pa.size() != pb.size()) {
    out.Differ("custom symmetry plane count", pa.size(), pb.size());
    return;
  }
  if (how.activePlane)
    out.Same("active symmetry plane", a.GetActiveSymPlane(), b.GetActiveSymPlane());
  // The number in the text counts custom planes only, so it can differ from the plane's position
  // in the scene's list.
  for (size_t i = 0; i < pa.size() && !out.Full(); ++i) {
    const QvSymPlane& p = *pa[i];
    const QvSymPlane& q = *pb[i];
    out.Same(Name("plane", i, "name"), p.name, q.name);
    for (int k = 0; k < 3; ++k) {
      out.Real(Name("plane", i, "point") + std::to_string(k), p.point[k], q.point[k]);
      out.Real(Name("plane", i, "normal") + std::to_string(k), p.normal[k], q.normal[k]);
    }
    if (p.warps.size() != q.warps.size()) {
      out.Differ(Name("plane", i, "warp count"), p.warps.size(), q.warps.size());
      // Leaves the remaining planes uncompared, but the reference pass still runs.
      return;
    }
    for (size_t w = 0; w < p.warps.size(); ++w) {
      const QvSymWarp& x = p.warps[w];
      const QvSymWarp& y = q.warps[w];
      const std::string warp = Name("plane", i) + " " + Name("warp", w);
      out.Same(warp + " name", x.name, y.name);
      out.Same(warp + " enabled", x.enabled, y.enabled);
      out.Real(warp + " radius", x.radius, y.radius);
      for (int k = 0; k < 3; ++k) {
        out.Real(warp + " centre" + std::to_string(k), x.centre[k], y.centre[k]);
        out.Real(warp + " target" + std::to_string(k), x.target[k], y.target[k]);
      }
      for (int k = 0; k < 2; ++k) {
        out.Real(warp + " handle1 " + std::to_string(k), x.handle1[k], y.handle1[k]);
        out.Real(warp + " handle2 " + std::to_string(k), x.handle2[k], y.handle2[k]);
      }
    }
  }
}

void CompareReference(const QvScene& a, const QvScene& b, QvDifferences& out) {
  out.Same("reference up axis", a.m_referenceYUp, b.m_referenceYUp);
  const std::vector<QvObjGroup*> ga = a.GroupsWithTriangles(), gb = b.GroupsWithTriangles();
  if (ga.size() != gb.size()) {
    out.Differ("reference groups with triangles", ga.size(), gb.size());
    return;
  }
  // Groups are paired by position, so the same names in another order are reported.
  for (size_t i = 0; i < ga.size(); ++i)
    out.Same(Name("group", i, "name"), ga[i]->name, gb[i]->name);
}

}  // namespace

std::vector<std::string> QvSceneDifferences(const QvScene& a, const QvScene& b,
                                            const QvSceneComparison& how, size_t max) {
  QvDifferences out(how, max);
  // Lines() returns a reference, so without the move the list would be copied out of the local
  // collector.
  if (!CompareMesh(a, b, how, out)) return std::move(out.Lines());
  if (how.planes) ComparePlanes(a, b, how, out);
  if (how.reference) CompareReference(a, b, out);
  return std::move(out.Lines());
}
