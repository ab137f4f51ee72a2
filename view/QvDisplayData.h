// The flat arrays the net of the new mesh is drawn from: per vertex a
// position, a normal and a colour, and six index lists saying which vertices
// are drawn as ordinary or border points and which edges as ordinary,
// selected, border or selected border lines. Built from the records after
// every structural edit; only positions are copied during drags.
#pragma once

#include <cstdint>
#include <vector>

class QvView;

struct QvDisplayStats {
  int visibleVertices = 0, selectedVertices = 0;
  int visibleEdges = 0, selectedEdges = 0;
  int visibleFaces = 0, selectedFaces = 0;
};

struct QvDisplayData {
  std::vector<float> positions;                // x, y, z per vertex
  std::vector<float> normals;                  // nx, ny, nz per vertex
  std::vector<unsigned char> colours;          // r, g, b, a per vertex
  std::vector<uint32_t> points, borderPoints;  // vertex numbers
  // Pairs of vertex numbers.
  std::vector<uint32_t> edges, selEdges, borderEdges, selBorderEdges;
  QvDisplayStats stats;
};

// Group visibility table of a reference: entry 0 is 1 (records without a
// group are always visible), entry k is 1 when the k-th group in list order
// has triangles and is visible. Without a reference only entry 0 exists.
std::vector<int> QvGroupVisibility(const QvView& scene);

// Rebuilds everything from the records and the scene's display settings,
// and writes every vertex's and edge's visible flag from its group.
// activeGroup is the 1-based active group, 0 for none. Records whose group
// lies outside the table count as visible.
void QvBuildDisplayData(QvView& scene, int activeGroup, QvDisplayData& out);
// Copies positions and normals only; false (and nothing copied) when the
// vertex count differs from the last rebuild's.
bool QvUpdateDisplayPositions(const QvView& scene, QvDisplayData& data);
