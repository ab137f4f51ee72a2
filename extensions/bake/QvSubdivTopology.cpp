/*
 * Turns the corner indices of a face list into numbered edges, the edge of each side and counts
 * per point, and answers neighbourhood queries from them. Build works in passes that depend on
 * each other: corner uses, then edges, then valences and border counts. The three relation tables
 * are filled later, on first request, with row sizes taken from those counts, so the queries must
 * be given the same faces and corner member as Build. After a release the lookups return -1 or an
 * empty list until the next Build.
 */
#include "extensions/bake/QvSubdivTopology.h"

#include <cstddef>

#include "extensions/bake/QvSubdivArrays.h"

void QvSubdivTopology::Build(const std::vector<QvSubdivFace>& faces, Corners corners,
                             int pointCount) {
  // This also empties the relation tables; they are filled only while empty, so a leftover one
  // would go on answering for the old faces.
  ReleaseAll();
  m_pointCount = pointCount;
  const int faceCount = static_cast<int>(faces.size());

  QvSubdivAssign(uses, pointCount, 0);
  size_t sideCount = 0;
  for (const QvSubdivFace& face : faces) {
    const int* c = face.*corners;
    // The uses must be complete before the first edge is filed: Key compares them, and a count
    // still growing could file one edge under different ends.
    for (int k = 0; k < face.count; ++k) ++uses[c[k]];
    sideCount += face.count;
  }

  // A closed mesh has one edge per two sides; an open one grows the lists.
  QvSubdivAssign(m_head, pointCount, -1);
  QvSubdivReserve(m_next, sideCount / 2 + 16);
  QvSubdivReserve(edges, sideCount / 2 + 16);
  QvSubdivReserve(edgeFaceCounts, sideCount / 2 + 16);
  QvSubdivAssign(sides, static_cast<size_t>(faceCount) * 4, -1);
  for (int f = 0; f < faceCount; ++f) {
    const QvSubdivFace& face = faces[f];
    const int* c = face.*corners;
    int* side = &sides[static_cast<size_t>(f) * 4];
    for (int k = 0, n = face.count; k < n; ++k) {
      const int a = c[k];
      const int b = c[k + 1 < n ? k + 1 : 0];
      // Key gives the same end for both directions, so neighbouring faces meet in one edge. With
      // quads 0 1 2 3 and 1 4 5 2, side 1-2 makes edge 1, filed under point 1 on a tie of two uses
      // each; side 2-1 of the second quad finds it there and raises its count to 2.
      const int key = Key(a, b);
      int e = Filed(key, key == a ? b : a);
      if (e < 0) {
        e = static_cast<int>(edges.size());
        edges.push_back({a, b});
        edgeFaceCounts.push_back(0);
        // m_next grows in step with edges, so entry e belongs to edge e; the old head is saved
        // here before the next line replaces it.
        m_next.push_back(m_head[key]);
        m_head[key] = e;
      }
      ++edgeFaceCounts[e];
      side[k] = e;
    }
  }

  QvSubdivAssign(valences, pointCount, 0);
  QvSubdivAssign(borderEdges, pointCount, 0);
  const int edgeCount = static_cast<int>(edges.size());
  for (int e = 0; e < edgeCount; ++e) {
    const int a = edges[e].a;
    const int b = edges[e].b;
    const int border = edgeFaceCounts[e] < 2 ? 1 : 0;
    ++valences[a];
    borderEdges[a] += border;
    // An edge from a point to itself counts once, as PointEdges also lists it once; the row sizes
    // and the fill must agree.
    if (b != a) {
      ++valences[b];
      borderEdges[b] += border;
    }
  }
  m_built = true;
  m_hasEdges = true;
}

int QvSubdivTopology::FindEdge(int a, int b) const {
  // The range is tested before Key, which indexes uses with both points.
  if (!m_built || a < 0 || b < 0 || a >= m_pointCount || b >= m_pointCount) return -1;
  const int key = Key(a, b);
  return Filed(key, key == a ? b : a);
}

QvSubdivList QvSubdivTopology::Table::Row(int r) const {
  if (r < 0 || r + 1 >= static_cast<int>(start.size())) return {};
  return {items.data() + start[r], start[r + 1] - start[r]};
}

// Offsets from the row sizes; start[r + 1] serves as the fill position of
// row r while the items are placed, and ends as the start of row r + 1.
void QvSubdivTopology::StartRows(Table& table, const std::vector<int>& counts) {
  const size_t rows = counts.size();
  QvSubdivAssign(table.start, rows + 1, 0);
  int total = 0;
  for (size_t r = 0; r < rows; ++r) {
    // Counts 2, 3, 1 give starts 0, 0, 2, 5; once the rows are filled they read 0, 2, 5, 6, and
    // row 1 spans items 2 to 4.
    table.start[r + 1] = total;
    total += counts[r];
  }
  QvSubdivAssign(table.items, total, 0);
}

QvSubdivList QvSubdivTopology::PointEdges(int p) {
  if (!m_built) return {};
  if (m_pointEdges.start.empty()) {
    StartRows(m_pointEdges, valences);
    int* fill = m_pointEdges.start.data() + 1;
    for (int e = 0, n = static_cast<int>(edges.size()); e < n; ++e) {
      m_pointEdges.items[fill[edges[e].a]++] = e;
      if (edges[e].b != edges[e].a) m_pointEdges.items[fill[edges[e].b]++] = e;
    }
  }
  return m_pointEdges.Row(p);
}

QvSubdivList QvSubdivTopology::PointFaces(int p, const std::vector<QvSubdivFace>& faces,
                                          Corners corners) {
  if (!m_built) return {};
  if (m_pointFaces.start.empty()) {
    StartRows(m_pointFaces, uses);
    int* fill = m_pointFaces.start.data() + 1;
    for (int f = 0, n = static_cast<int>(faces.size()); f < n; ++f) {
      const int* c = faces[f].*corners;
      for (int k = 0; k < faces[f].count; ++k) m_pointFaces.items[fill[c[k]]++] = f;
    }
  }
  return m_pointFaces.Row(p);
}

QvSubdivList QvSubdivTopology::EdgeFaces(int e, const std::vector<QvSubdivFace>& faces) {
  if (!m_built) return {};
  if (m_edgeFaces.start.empty()) {
    StartRows(m_edgeFaces, edgeFaceCounts);
    int* fill = m_edgeFaces.start.data() + 1;
    for (int f = 0, n = static_cast<int>(faces.size()); f < n; ++f) {
      const int* side = &sides[static_cast<size_t>(f) * 4];
      // Stopping at the face's count keeps the -1 in a triangle's fourth slot from being used as a
      // row number.
      for (int k = 0; k < faces[f].count; ++k) m_edgeFaces.items[fill[side[k]]++] = f;
    }
  }
  return m_edgeFaces.Row(e);
}

void QvSubdivTopology::ReleaseWorking() {
  m_built = false;
  // With no points left, IsBorderPoint answers false instead of reading the emptied borderEdges.
  m_pointCount = 0;
  std::vector<int>().swap(sides);
  std::vector<int>().swap(edgeFaceCounts);
  std::vector<int>().swap(uses);
  std::vector<int>().swap(valences);
  std::vector<int>().swap(borderEdges);
  std::vector<int>().swap(m_head);
  std::vector<int>().swap(m_next);
  m_pointEdges = Table();
  m_pointFaces = Table();
  m_edgeFaces = Table();
}

void QvSubdivTopology::ReleaseAll() {
  ReleaseWorking();
  m_hasEdges = false;
  std::vector<QvSubdivEdge>().swap(edges);
}
