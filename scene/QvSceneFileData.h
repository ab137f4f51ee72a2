// The content of a scene file, between the live scene and the file formats.
// Readers parse a whole file into this record before the scene is touched, so
// a file that turns out unreadable, of another version or cut short leaves
// the user's scene as it was; writers take a copy of the scene into it, which
// is also what the backup writer hands to its thread.
#pragma once

#include <string>
#include <vector>

#include "scene/QvSymmetry.h"

struct QvSceneFileVertex {
  int group = 0;
  double x = 0.0, y = 0.0, z = 0.0;  // stored position (reference or view units)
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
};

struct QvSceneFileUV {
  float u = 0.0f, v = 0.0f;
};

struct QvSceneFileEdge {
  int group = 0, v1 = -1, v2 = -1;
};

struct QvSceneFileFace {
  int numVerts = 0, group = 0;
  int v[4] = {-1, -1, -1, -1};
  int uv[4] = {-1, -1, -1, -1};
};

struct QvSceneFileData {
  std::string appVersion;
  std::string sceneVersion;
  int yUp = 1;
  std::string refMesh;
  std::vector<std::string> groupNames;  // the reference groups that have triangles
  std::vector<QvSymPlane> planes;       // user planes only, with their warps
  std::vector<QvSceneFileVertex> vertices;
  std::vector<QvSceneFileUV> uvs;
  std::vector<QvSceneFileEdge> edges;
  std::vector<QvSceneFileFace> faces;
  int textVersion = 3;  // text form only: 2 files carry no uvs
};

// How a reader ended.
enum class QvSceneReadStatus {
  kOk,
  kUnreadable,  // missing, not readable, not well formed, wrong root element
  kBadVersion,  // a version this program does not read
  kMalformed,   // well formed but cut short or holding impossible counts
};

// The text of the XML scene file ("qorvanescene"). The backup leaves out the
// planes' "selected" attribute.
std::string QvWriteSceneXml(const QvSceneFileData& data, bool withSelected);
// Parses an XML scene file. The versions are filled whenever the root element
// was found, also when the version is refused.
QvSceneReadStatus QvReadSceneXml(const std::string& path, QvSceneFileData& data,
                                 std::string* error = nullptr);

class QvScene;

// What a load or merge could not take from a file as it stands: edges and
// faces it left out (ends or corners that name no vertex, repeats,
// degenerate ones, faces of other than three or four corners) and vertices
// whose position could not be brought into the view (kept, at the origin).
struct QvSceneFileSkips {
  int edges = 0;
  int faces = 0;
  int vertices = 0;
  bool Any() const { return edges || faces || vertices; }
};

// Tells the user what a load or merge of file left out: a warning line in
// the log and a message box under the caption. Nothing when nothing was.
void QvReportSceneFileSkips(QvScene& scene, const std::string& file, const QvSceneFileSkips& skips,
                            const char* caption);

// Reserves room for that many more records (beside those the scene keeps when
// keep is set, else in place of them) before a loader changes the scene, so
// that a file too large for memory is refused with the scene unchanged.
// False when the memory cannot be had.
bool QvReserveSceneRecords(QvScene& scene, size_t vertices, size_t edges, size_t faces, size_t uvs,
                           bool keep);

// Runs one of the readers below with a failed allocation (a file too large
// for memory) turned into kUnreadable with its reason; data is then empty.
using QvSceneReader = QvSceneReadStatus (*)(const std::string& path, QvSceneFileData& data,
                                            std::string* error);
QvSceneReadStatus QvReadSceneGuarded(QvSceneReader read, const std::string& path,
                                     QvSceneFileData& data, std::string* error);

// The text scene form, written as version 3; versions 2 and 3 are read.
std::string QvWriteSceneText(const QvSceneFileData& data);
QvSceneReadStatus QvReadSceneText(const std::string& path, QvSceneFileData& data,
                                  std::string* error = nullptr);
