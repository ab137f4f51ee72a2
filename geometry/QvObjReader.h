// Wavefront OBJ reader in its two forms: the triangle model (faces fanned
// into triangles, sorted into groups, "#MRGB" vertex colours) and the polygon
// model (faces kept whole, however many corners they have, and the edges of
// "l" lines, which the triangle model only counts).
//
// Both read the file twice: the first pass counts and creates the groups, so
// that the second can fill arrays allocated once at their exact size.
//
// A file is refused as a whole: the readers return null and, when error is
// given, a one-line message naming the file and the line; they never hand
// back a partly filled model and write nothing to the log themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "geometry/QvObjModel.h"

class QvProgressSink;

class QvObjReader {
 public:
  static QvObjModel* ReadObj(const std::string& path, QvProgressSink* progress,
                             std::string* error = nullptr);
  static QvObjModel* ReadObjPolygons(const std::string& path, std::string* error = nullptr);

  // Decodes the text that follows a "#MRGB" token (its separating blank and
  // line break included) into the 1-based colours of vertices firstVertex,
  // firstVertex + 1, ...; entries past vertexCount are ignored. Returns the
  // number of entries on the line.
  static int ParseMrgb(unsigned char* colours, std::string_view rest, uint32_t firstVertex,
                       uint32_t vertexCount);

  struct Source;  // the file, read in large blocks

 private:
  static QvObjModel* Read(const std::string& path, int type, QvProgressSink* progress,
                          std::string* error);
  static bool FirstPass(Source& file, QvObjModel* model);
  static bool ReadTriangles(QvObjModel* model, Source& file);
  static bool ReadPolygons(QvObjModel* model, Source& file);
};
