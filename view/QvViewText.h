// Texts and tables of the view that need no window: the status bar's
// statistics, the help tips file, the shader source text and the depth
// order of see-through faces.
#pragma once

#include <string>
#include <vector>

#include "view/QvTextBlock.h"

class QvScene;
struct QvObjModel;

// ---- status bar statistics --------------------------------------------------
// Triangles of the reference groups whose visible flag is set (0 without a
// model).
int QvVisibleReferenceTriangles(const QvObjModel* model);
// The statistics field: "%d/%d reference triangles (%s), %d faces(%d
// triangles), %d edges, %d verts, %d uvs." with quads counted as two
// triangles. Empty when no reference is loaded (the field is then left
// alone).
std::string QvStatusStatistics(const QvScene& scene, const std::string& referenceName);
// What the statistics field is made of, to tell cheaply whether the field
// still shows the scene: the reference, its visible triangles, the counts
// and the geometry updates run (which turn edge cycles into triangles and
// quads).
struct QvStatusCounts {
  const QvObjModel* reference = nullptr;
  int loaded = 0, visibleTriangles = 0, vertices = 0, edges = 0, faces = 0, uvs = 0;
  unsigned geometryUpdates = 0;
  std::string referenceName;
};
bool operator==(const QvStatusCounts& a, const QvStatusCounts& b);
inline bool operator!=(const QvStatusCounts& a, const QvStatusCounts& b) { return !(a == b); }
QvStatusCounts QvStatusCountsOf(const QvScene& scene, const std::string& referenceName);

// ---- help tips ------------------------------------------------------------------
extern const char* const kQvTipsFile;  // "tips.xml", in the working folder
enum class QvTipsResult { kOk, kNoDocument, kNoRoot };
// Reads the tips of the file: every "tip" of the root "qorvanetips" in file
// order, named by its "name" attribute, its "p" elements as paragraphs.
// Leaves tips empty unless the result is kOk.
QvTipsResult QvReadTips(const std::string& path, std::vector<QvTip>& tips);
// Index of the first tip of that name, -1 when none has it.
int QvFindTip(const std::vector<QvTip>& tips, const std::string& name);

// ---- shader source ---------------------------------------------------------------
// Reads a shader file as the compiler receives it: in pieces of at most 511
// characters (a line, or the part of a longer line that fits), each piece
// followed by "\n". False when the file cannot be opened.
bool QvReadShaderSource(const std::string& path, std::string& source);

// ---- depth order of faces ---------------------------------------------------------
struct QvFaceDepth {
  int face;
  float depth;
};
// Sorts by decreasing depth (farthest first).
void QvSortByDepth(std::vector<QvFaceDepth>& table);
