// Reads a PLY reference mesh into the triangle model the OBJ reader makes:
// vertices from "x", "y", "z", colours from "red", "green", "blue", faces
// from the list "vertex_indices" fanned into triangles and the triangle
// strips of the element "tristrips" (as range scanners write them, -1
// restarting a strip) cut into their triangles, all in one group "world".
//
// A file is refused as a whole (null, and a one-line message in error when
// given): unreadable or malformed files, a body shorter than its header,
// coordinates that are not finite numbers or too large and corners outside
// the vertices. What is left out is counted in the model for the load's
// message: faces of fewer than three corners (shortFaceCount), strip
// triangles that repeat a corner (degenerateStripTriangleCount), and
// elements the reader does not read, faces or strips without a corner list
// among them (unreadElementCount, unreadElementNames). A concave face is
// split inside itself rather than fanned. Values of properties the reader
// does not keep (normals, say) are not looked at, in any format.
#pragma once

#include <functional>
#include <string>

#include "geometry/QvObjModel.h"

class QvPlyReader {
 public:
  using LogFunction = std::function<void(const std::string&)>;

  // log receives the reader's progress lines ("numverts=...", "numtris=...",
  // "done"); it may be empty.
  static QvObjModel* ReadPly(const std::string& path, const LogFunction& log,
                             std::string* error = nullptr);

  struct Context;  // the state of one read, shared by its callbacks
};
