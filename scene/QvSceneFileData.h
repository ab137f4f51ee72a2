// The content of a scene file, between the live scene and the file formats.
// Readers parse a whole file into this record before the scene is touched, so
// a file that turns out unreadable, of another version or cut short leaves
// the user's scene as it was; writers take a copy of the scene into it, which
// is also what the backup writer hands to its thread.
#pragma once

#include <string>
#include <vector>

#include "scene/QvSymmetry.h"

// How a position read from a file becomes the one the view holds, along one
// axis: view = (sign x file - centre) x scale, computed in double precision
// and rounded once to single precision. The loads and the writers of
// positions share it, so that a writer can write the text that loads back as
// the value held. The identity map is that of positions stored in view units.
struct QvSceneAxis {
  double sign = 1.0;  // -1 where a file's axis runs against the view's
  double centre = 0.0;
  double scale = 1.0;
  float ToView(double file) const;
  // A file value that ToView takes to view; where none does (a file's
  // values reach only some of the floats), one that it takes to the value
  // nearest view of those it reaches.
  double FileValueOf(float view) const;
};

// Vertices and uvs are named by their place in the file, so one whose
// numbers could not be read keeps its place, marked not valid; the load
// leaves it out and renumbers the others.
struct QvSceneFileVertex {
  int group = 0;
  // The stored position (reference or view units), as read: a load brings it
  // into the view through the axes' ToView.
  double x = 0.0, y = 0.0, z = 0.0;
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
  bool valid = true;
};

struct QvSceneFileUV {
  float u = 0.0f, v = 0.0f;
  bool valid = true;
};

struct QvSceneFileEdge {
  int group = 0, v1 = -1, v2 = -1;
};

struct QvSceneFileFace {
  int numVerts = 0, group = 0;
  int v[4] = {-1, -1, -1, -1};
  int uv[4] = {-1, -1, -1, -1};
};

// The records a reader found but could not take, for a number that is not
// one ("abc", "1.5x", ""), not finite or out of its field's range, or a
// symmetry plane whose normal gives it no direction. Edges,
// faces, planes and warps are left out of the lists; vertices and uvs are
// only counted here (they stay in their lists, marked). A scene setting
// keeps its default. planeWarps counts the warps that went with the planes
// left out (valid or not). notes names the first few, for the log.
struct QvSceneFileInvalid {
  int vertices = 0, uvs = 0, edges = 0, faces = 0, planes = 0, warps = 0, settings = 0;
  int planeWarps = 0;
  std::vector<std::string> notes;
  static constexpr size_t kMaxNotes = 10;
  // Counts the note, keeping its text while there is room.
  void Note(const std::string& note) {
    if (notes.size() < kMaxNotes) notes.push_back(note);
  }
};

// The range of the scene's reals: every position, normal, uv and plane or
// warp value the scene takes from a file lies within +-kQvSceneRange as the
// scene holds it, in single precision. A symmetry plane is taken only where
// mirroring any point of this range through it stays finite
// (QvSymPlaneMirrorsFinitely).
constexpr double kQvSceneRange = 1.0e30;

// Reads a number that fills the whole of [begin, end) (blanks around it
// allowed), in the C locale's spelling: false for text that is no number or
// more than one, for an empty one, and for a value out of the field's range.
// A real is narrowed to the single precision the scene holds it in, and that
// value must lie within kQvSceneRange; out is the narrowed value. why, when
// given, says which it was.
bool QvParseSceneInt(const char* begin, const char* end, int& out, const char** why = nullptr);
bool QvParseSceneReal(const char* begin, const char* end, double& out, const char** why = nullptr);
// A stored position: refused as QvParseSceneReal refuses, but out is the
// value as written, in double precision, for the axis's ToView to round once.
bool QvParseScenePosition(const char* begin, const char* end, double& out,
                          const char** why = nullptr);

// Appends a real of the scene files so that QvParseSceneReal reads it back as
// the single-precision value the scene holds of it: fixed point with six
// decimals ("%f"), as the files have always been written, wherever that text
// reads back so; else the fewest decimals that do ("0.0000004" for 4e-7,
// which six decimals would turn into 0). A value that single precision
// cannot hold is written with six decimals, for the reader to refuse.
void QvAppendSceneReal(std::string& out, double value);
// Appends a stored position so that its load (QvParseScenePosition, then the
// axis's ToView) brings it to exactly the view value axis.ToView(file): six
// decimals where some text of six or fewer loads so (the fewest, padded to
// six: a file's "85.977804" or "0" comes back as written), else the fewest
// decimals that do.
void QvAppendScenePosition(std::string& out, double file, const QvSceneAxis& axis);
// The same for a real of an exported OBJ file, whose reader reads it in
// single precision before the axis's ToView: the text that an import brings
// to the view value held, or to the nearest one an OBJ file can give.
void QvAppendObjReal(std::string& out, float held, const QvSceneAxis& axis);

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
  // How the writers' positions load back into the view, per axis; the
  // identity for positions in view units and for what a reader read.
  QvSceneAxis axes[3];
  int textVersion = 3;  // text form only: 2 files carry no uvs
  QvSceneFileInvalid invalid;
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

// What a load or merge could not take from a file as it stands: records it
// left out (those whose numbers could not be read, planes without a
// direction, with their warps; edges and faces also for
// ends or corners that name no vertex, repeats, degenerate ones, faces of
// other than three or four corners), scene settings that kept their default,
// and vertices whose position could not be brought into the view within the
// scene's range (kept, at the origin). notes names the first records that
// could not be read.
struct QvSceneFileSkips {
  int edges = 0;
  int faces = 0;
  int vertices = 0;
  int leftVertices = 0, uvs = 0, planes = 0, warps = 0, settings = 0;
  int planeWarps = 0;  // the warps of the planes left out
  std::vector<std::string> notes;
  bool Any() const {
    return edges || faces || vertices || leftVertices || uvs || planes || warps || settings ||
           planeWarps;
  }
};

// The last log line of a scene load that left records out.
extern const char* const kLoadedPartly;  // "Scene loaded partly\n"

// Ends the log of a load or merge of file: the line whole (none when null)
// when it left nothing out; else the warning listing what it left out, the
// line partly (none when null), and a message box under the caption.
void QvReportSceneFileSkips(QvScene& scene, const std::string& file, const QvSceneFileSkips& skips,
                            const char* caption, const char* whole, const char* partly);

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
