// Literal, scan-everything models of the selection walks, the shortest path
// and the uv merge, written as the rules read (recursion, a scan of every
// face and edge per step, a quadratic merge), to check the scene's indexed
// versions against on small random meshes.
#pragma once

#include <cmath>
#include <vector>

#include "view/QvView.h"

namespace ref {

// Reads just the first numVerts entries of face.v, so whatever lies in the slots beyond a
// triangle's third corner cannot match.
inline bool Corner(const QvScene& s, int v, int f) {
  const QvFace& face = s.m_faces[f];
  for (int k = 0; k < face.numVerts; ++k)
    if (face.v[k] == v) return true;
  return false;
}

// Asks for both ends among the corners, not for a side: for the quad 0-1-2-3 an edge 0-2 across it
// passes as well.
inline bool EdgeOfFace(const QvScene& s, int e, int f) {
  return Corner(s, s.m_edges[e].v1, f) && Corner(s, s.m_edges[e].v2, f);
}

// Direction does not matter, and among duplicates the lowest index wins. Ring may pass -1 for a
// corner it did not find, which matches no edge with real ends and gives -1.
inline int FindEdge(const QvScene& s, int a, int b) {
  for (int e = 0; e < s.m_numEdges; ++e) {
    const QvEdge& edge = s.m_edges[e];
    if ((edge.v1 == a && edge.v2 == b) || (edge.v1 == b && edge.v2 == a)) return e;
  }
  return -1;
}

// Triangles count as well as quads, so four faces at a vertex do not by themselves mean four
// quads; LoopThrough checks the sizes separately.
inline int CountFaces(const QvScene& s, int v) {
  int n = 0;
  for (int f = 0; f < s.m_numFaces; ++f) n += Corner(s, v, f) ? 1 : 0;
  return n;
}

// An edge with no face at all is a border too.
inline bool Border(const QvScene& s, int e) { return s.m_edges[e].faces.size() < 2; }

// The marks are the visited set, so they must be 0 beforehand on edges the walk may enter. The
// starting edge takes m and those reached from it take 1; a nonzero m keeps a closed ring from
// entering the start again.
inline void Ring(QvScene& s, int e, int m) {
  s.m_edges[e].mark = m;
  const int a = s.m_edges[e].v1, b = s.m_edges[e].v2;
  for (int f = 0; f < s.m_numFaces; ++f) {
    const QvFace& face = s.m_faces[f];
    if (face.numVerts != 4 || !EdgeOfFace(s, e, f)) continue;
    // Finds the two corners off the edge. In the quad 0-1-2-3 with edge 0-1 they are 2 and 3, so
    // the walk goes on over edge 2-3.
    int first = -1, k = 0;
    for (; k < 4; ++k) {
      if (face.v[k] != a && face.v[k] != b) {
        first = face.v[k];
        break;
      }
    }
    int second = -1;
    for (++k; k < 4; ++k) {
      if (face.v[k] != a && face.v[k] != b && face.v[k] != first) {
        second = face.v[k];
        break;
      }
    }
    const int next = FindEdge(s, first, second);
    if (next != -1 && s.m_edges[next].mark == 0) Ring(s, next, 1);
  }
}

inline void LoopThrough(QvScene& s, int b, int c);

// Marks before walking, so a closed loop stops on coming round to an edge it has taken. Each end
// is then walked away from the other.
inline void Loop(QvScene& s, int e) {
  s.m_edges[e].mark = 1;
  const int b = s.m_edges[e].v1, c = s.m_edges[e].v2;
  LoopThrough(s, b, c);
  LoopThrough(s, c, b);
}

// Continues past b, having come from c. Among four quads around b, two hold the edge b-c; the
// other two share the edge straight ahead. Fewer than two such quads, or a face count other than
// four, ends the loop here.
inline void LoopThrough(QvScene& s, int b, int c) {
  if (CountFaces(s, b) != 4) return;
  int q1 = -1, q2 = -1;
  for (int f = 0; f < s.m_numFaces; ++f) {
    if (s.m_faces[f].numVerts != 4 || !Corner(s, b, f) || Corner(s, c, f)) continue;
    if (q1 < 0) {
      q1 = f;
    } else {
      q2 = f;
      break;
    }
  }
  if (q2 < 0) return;
  for (int e = 0; e < s.m_numEdges; ++e) {
    if (s.m_edges[e].mark == 0 && EdgeOfFace(s, e, q1) && EdgeOfFace(s, e, q2)) {
      Loop(s, e);
      return;
    }
  }
}

// Floods over unmarked border edges that share an end, taking all branches where several meet. The
// starting edge itself is not tested for being a border.
inline void BorderLoop(QvScene& s, int e) {
  s.m_edges[e].mark = 1;
  const QvEdge& edge = s.m_edges[e];
  for (int o = 0; o < s.m_numEdges; ++o) {
    const QvEdge& other = s.m_edges[o];
    if (o == e || other.mark != 0 || !Border(s, o)) continue;
    if (other.v1 == edge.v1 || other.v1 == edge.v2 || other.v2 == edge.v1 || other.v2 == edge.v2)
      BorderLoop(s, o);
  }
}

// The finalise-the-nearest search, lower index first on ties; the vertices
// it selects.
inline std::vector<int> PathVertices(const QvScene& s, int start, int end,
                                     const std::vector<int>& allowed) {
  const int n = s.m_numVertices;
  std::vector<int> dist(n), pred(n, -1), done(n, 0), selected(n, 0);
  int allowedCount = 0;
  for (int v = 0; v < n; ++v) {
    // Both starting values mean unreached: the search below takes a vertex only once its distance
    // has dropped under 2000000.
    dist[v] = allowed[v] ? 2000000 : 2100000;
    allowedCount += allowed[v] ? 1 : 0;
  }
  dist[start] = 0;
  for (int round = 0; round < allowedCount; ++round) {
    int best = -1;
    for (int v = 0; v < n; ++v)
      if (!done[v] && dist[v] < 2000000 && (best == -1 || dist[v] < dist[best])) best = v;
    if (best == -1) break;
    done[best] = 1;
    for (int e = 0; e < s.m_numEdges; ++e) {
      const QvEdge& edge = s.m_edges[e];
      if (edge.v1 != best && edge.v2 != best) continue;
      const int o = edge.v1 == best ? edge.v2 : edge.v1;
      if (!done[o] && dist[best] + 1 < dist[o]) {
        dist[o] = dist[best] + 1;
        pred[o] = best;
      }
    }
  }
  // Walks back from the end, which is not selected itself. On a path 0-1-2 from 0 to 2 this
  // selects 1 and 0. An end never reached has no predecessor and selects nothing, as does an end
  // equal to the start.
  for (int v = end; v != start && v != -1;) {
    v = pred[v];
    if (v != -1) selected[v] = 1;
  }
  return selected;
}

// The merge as the rule states it: every uv, merged or not, takes the later
// unmerged uvs within reach, into the count of groups made so far.
inline std::vector<int> MergeAsStated(const std::vector<QvUV>& uvs, std::vector<QvUV>& out) {
  const int n = static_cast<int>(uvs.size());
  std::vector<int> flag(n, 0), index(n, -1);
  out.clear();
  int c = 0;
  for (int i = 0; i < n; ++i) {
    // A uv still free at its turn founds a group; c moves on only after its scan, so the uvs it
    // takes share the index of its entry in out.
    const bool made = !flag[i];
    if (made) {
      out.push_back(uvs[i]);
      flag[i] = 1;
      index[i] = c;
    }
    for (int j = i + 1; j < n; ++j) {
      if (flag[j]) continue;
      const float a = uvs[j].u - uvs[i].u, b = uvs[j].v - uvs[i].v;
      if (std::sqrt(a * a + b * b) <= 0.0001f) {
        flag[j] = 1;
        index[j] = c;
      }
    }
    if (made) ++c;
  }
  return index;
}

// The merge with the chain mended: a uv joins the first kept uv within reach.
inline std::vector<int> MergeFirstKept(const std::vector<QvUV>& uvs, std::vector<QvUV>& out) {
  const int n = static_cast<int>(uvs.size());
  std::vector<int> index(n, -1);
  out.clear();
  for (int j = 0; j < n; ++j) {
    for (int m = 0; m < static_cast<int>(out.size()); ++m) {
      const float a = uvs[j].u - out[m].u, b = uvs[j].v - out[m].v;
      if (std::sqrt(a * a + b * b) <= 0.0001f) {
        index[j] = m;
        break;
      }
    }
    if (index[j] == -1) {
      index[j] = static_cast<int>(out.size());
      out.push_back(uvs[j]);
    }
  }
  return index;
}

}  // namespace ref
