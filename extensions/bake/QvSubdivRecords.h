// The records of the Catmull-Clark working mesh: what a level reads and
// writes, and nothing else. They are the mesh's own (not the host facade's
// records, which carry some thirty words each): a level-5 subdivision keeps
// millions of them.
#pragma once

struct QvSubdivVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  // Non-zero when the vertex lies on an edge of the faces handed to the
  // first level: moved vertices keep it, an edge point gets 1 when both ends
  // of its edge have it, a face point 0.
  int wire = 0;
  // 1 when a face of the mesh uses the vertex: AddVertex writes 0, every
  // face point and edge point of a level has 1, callers may set it.
  int faceUse = 0;
};

struct QvSubdivUv {
  float u = 0.0f, v = 0.0f;
};

// Side k joins corner k and corner (k + 1) mod count.
struct QvSubdivFace {
  int count = 0;  // 3 or 4
  int vertices[4] = {0, 0, 0, 0};
  int uvs[4] = {0, 0, 0, 0};
  int selected = 0;
};

// An edge joins two vertices, a uv edge two uvs; a and b run in the
// direction of the first face side that made it.
struct QvSubdivEdge {
  int a = 0, b = 0;
};

// A run of indices in one of the mesh's flat relation tables.
struct QvSubdivList {
  const int* items = nullptr;
  int count = 0;
  const int* begin() const { return items; }
  const int* end() const { return items + count; }
  int operator[](int i) const { return items[i]; }
};
