// The reference model: the dense mesh read from an OBJ or PLY file that the
// artist retopologises. Every reader fills it, every user of the reference
// reads it.
//
// Numbering: vertices, colours, normals, texture coordinates and facet normals
// are 1-based (element 0 of each array exists and is never used, so vertex k
// occupies vertices[3k..3k+2]); triangles, polygons and the entries of a
// group's triangle list are 0-based. An empty array stands for "none".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct QvObjTriangle {
  int vertexIndices[3] = {0, 0, 0};     // 1-based, corners in file order
  int normalIndices[3] = {0, 0, 0};     // 1-based; 0 when the face gave none
  int texCoordIndices[3] = {0, 0, 0};   // 1-based; 0 when the face gave none
  int facetNormalIndex = 0;             // 1-based; 0 until facet normals exist
  int groupOrdinal = 0;                 // position among the groups that have triangles
  unsigned char colour[3] = {0, 0, 0};  // the group's colour
};

// Most corners a polygon-model face keeps in its own arrays. A wider face
// (a cylinder's cap of 32 corners, say) keeps its first kQvObjMaxCorners
// corners there and every vertex index in the model's wideCorners.
constexpr int kQvObjMaxCorners = 30;

struct QvObjPolygon {
  int vertexIndices[kQvObjMaxCorners] = {};
  int normalIndices[kQvObjMaxCorners] = {};    // -1 where the face gives none
  int texCoordIndices[kQvObjMaxCorners] = {};  // -1 where the face gives none
  int facetNormalIndex = 0;
  // May exceed kQvObjMaxCorners: read the vertices of any face through
  // QvObjModel::PolygonVertices, never past kQvObjMaxCorners in the arrays.
  int cornerCount = 0;
  int wideFirst = -1;  // where a wider face's vertices start in wideCorners
};

// Most render batches a group may hold.
constexpr unsigned kQvObjMaxRenderBatches = 10000;

// Entries of one render batch (index into QvObjGroup::batchTables[n]): six
// GL buffer names and two counts.
enum QvObjBatchTable : int {
  kBatchPositions = 0,      // buffer: 3 floats per batch vertex
  kBatchNormalColours = 1,  // buffer: normal encoded as 4 unsigned bytes
  kBatchColours = 2,        // buffer: vertex colours, 4 unsigned bytes
  kBatchNormals = 3,        // buffer: 3 floats per batch vertex
  kBatchTexCoords = 4,      // buffer: 2 floats per batch vertex
  kBatchTriangleElems = 5,  // buffer: 3 unsigned 16-bit numbers per triangle
  kBatchPointElems = 6,     // buffer: unsigned 16-bit 0 .. vertices - 1
  kBatchTriangleCount = 7,  // count of the batch's triangles
  kBatchVertexCount = 8,    // count of the batch's vertices
  kBatchTableCount = 9
};

struct QvObjGroup {
  std::string name;
  uint32_t triangleCount = 0;
  std::vector<int> triangles;  // 0-based triangle numbers, in reading order
  int visible = 1;             // drawn, in the octree, used for conforming
  int active = 1;              // chosen in the groups window
  unsigned displayList = 0;    // GL display-list name, 0 = none
  unsigned normalColourDisplayList = 0;
  // Render batches, batchTables[n][table]; grown by the uploader up to
  // kQvObjMaxRenderBatches entries.
  std::vector<std::array<unsigned, kBatchTableCount>> batchTables;
  uint32_t batchCount = 0;
  unsigned char colour[3] = {0, 0, 0};
  QvObjGroup* next = nullptr;
};

struct QvObjModel {
  int type = 0;  // 1 = triangle model, 2 = polygon model
  uint32_t vertexCount = 0;
  std::vector<float> vertices;         // 3 per vertex, 1-based
  std::vector<unsigned char> colours;  // 3 per vertex, 1-based; only with hasColours
  uint32_t normalCount = 0;
  std::vector<float> normals;  // 3 per normal, 1-based
  uint32_t texCoordCount = 0;
  std::vector<float> texCoords;  // 2 per coordinate, 1-based
  uint32_t facetNormalCount = 0;
  std::vector<float> facetNormals;  // 3 per normal, 1-based
  uint32_t triangleCount = 0;
  std::vector<QvObjTriangle> triangles;  // 0-based, file order
  uint32_t polygonCount = 0;
  std::vector<QvObjPolygon> polygons;  // 0-based; polygon models only
  std::vector<int> wideCorners;        // 1-based vertex indices of the wider faces
  // "l" statements (edges without a face) and the edges they make, one per
  // pair of consecutive points; both forms count them, only the polygon
  // model keeps the edges (two 1-based vertex indices each, in file order).
  uint32_t lineCount = 0;
  uint32_t lineEdgeCount = 0;
  std::vector<int> lineEdges;
  // Faces of fewer than three corners in the file: they have no area and
  // are left out of both forms, so that the rest of the file loads.
  uint32_t shortFaceCount = 0;
  // OBJ statements the readers do not read that are more than settings
  // (points, free-form curves and surfaces, words no exporter writes):
  // counted, with the first one's keyword.
  uint32_t unreadStatementCount = 0;
  std::string firstUnreadStatement;
  // Vertices of an OBJ file that carry a colour on their "v" line, which
  // the readers do not keep (only "#MRGB" colours are read).
  uint32_t unreadColourCount = 0;
  // PLY elements other than vertices, faces and triangle strips, and faces
  // or strips without a corner list the reader knows: their instances
  // counted, their element names listed.
  uint32_t unreadElementCount = 0;
  std::string unreadElementNames;
  // Triangles of PLY triangle strips that repeat a corner (where a strip
  // turns or joins): they have no area and are left out.
  uint32_t degenerateStripTriangleCount = 0;
  uint32_t groupCount = 0;
  QvObjGroup* groups = nullptr;  // newest first; "world" always last
  int hasColours = 0;

  QvObjModel() = default;
  ~QvObjModel();
  QvObjModel(const QvObjModel&) = delete;
  QvObjModel& operator=(const QvObjModel&) = delete;

  // The 1-based vertex indices of a polygon's cornerCount corners.
  static const int* PolygonVertices(const QvObjModel* model, const QvObjPolygon& polygon) {
    return polygon.wideFirst < 0 ? polygon.vertexIndices : &model->wideCorners[polygon.wideFirst];
  }
  // The log line of a user of faces only, `what` ("the reference mesh"),
  // naming the lines it leaves out; empty when there are none.
  static std::string LinesLeftOut(const QvObjModel* model, const char* what);
  // The log line naming the faces of fewer than three corners the readers
  // left out; empty when there are none.
  static std::string ShortFacesLeftOut(const QvObjModel* model, const char* what);
  // The log lines naming the statements, elements and strip triangles the
  // readers left out; empty when there are none.
  static std::string UnreadLeftOut(const QvObjModel* model, const char* what);
  // All the lines above, for a user of faces only.
  static std::string LeftOut(const QvObjModel* model, const char* what);

  // Group list.
  static QvObjGroup* FindGroup(const QvObjModel* model, const std::string& name);
  // A new group takes the next colour of the run's sequence of group colours.
  static QvObjGroup* FindOrAddGroup(QvObjModel* model, const std::string& name);
  // Starts the group colours again where a fresh process starts them.
  static void RestartGroupColours();
  static void HsvToRgb(float hue, float saturation, float value, float* rgb);
  static void ApplyGroupColours(QvObjModel* model);
  // Releases the model with everything it owns; null is allowed.
  static void Delete(QvObjModel* model);

  // Processing after a read.
  static float Unitize(QvObjModel* model, float* centre);
  static void FacetNormals(QvObjModel* model);
  static void VertexNormals(QvObjModel* model);
  static void VertexNormalsCompact(QvObjModel* model);
  static void ReverseWinding(QvObjModel* model);

  // Bytes held by the model's arrays and groups (for memory budgets).
  static size_t MemoryBytes(const QvObjModel* model);
};
