#include "geometry/QvPlyReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "geometry/QvFaceTriangulation.h"
#include "geometry/QvLargeArrays.h"
#include "geometry/QvNameText.h"
#include "geometry/QvPlyFile.h"

namespace {

// As in the OBJ reader: larger coordinates cannot be brought to unit size in
// single precision.
constexpr double kMaxCoordinate = 1.0e30;

// The longest element name a message quotes.
constexpr size_t kQuotedName = 24;

}  // namespace

// Everything one read needs. Each read has its own, so reads never see each
// other's triangles and a failed read leaves nothing behind.
struct QvPlyReader::Context {
  QvObjModel* model = nullptr;
  long vertexNumber = -1;  // instance of "vertex" being filled
  long faceNumber = -1;    // instance of "face" being filled
  long cornerCount = 0;
  int firstCorner = 0, previousCorner = 0;  // 0-based file indices
  bool shortFace = false;                   // fewer than three corners: left out
  uint32_t shortFaces = 0;
  size_t faceFirstTriangle = 0;
  std::vector<std::array<int, 3>> triangles;  // 1-based vertex numbers
  // Faces of more than three corners (first triangle, corners): their fans
  // are looked at once every position is known.
  std::vector<std::pair<uint32_t, uint32_t>> wideFaces;
  // The triangle strip being read: its instance, and the corners since the
  // strip began or last restarted (the last two kept).
  long stripNumber = -1;
  long stripCorners = 0;
  int stripCorner[2] = {0, 0};  // 0-based file indices, the older first
  uint32_t degenerateStripTriangles = 0;
  std::string error;

  int Fail(const std::string& message) {
    if (error.empty()) error = message;
    return 0;
  }
};

namespace {

using Context = QvPlyReader::Context;

Context* ContextOf(qvply::PlyArgument* argument) {
  void* userData = nullptr;
  qvply::ply_get_argument_user_data(argument, &userData, nullptr);
  return static_cast<Context*>(userData);
}

// The vertex a value belongs to: whichever callback sees a new instance
// first starts the vertex (white until its colour bytes arrive).
unsigned VertexSlot(Context* context, qvply::PlyArgument* argument) {
  long instance = 0;
  qvply::ply_get_argument_element(argument, nullptr, &instance);
  if (instance != context->vertexNumber) {
    ++context->vertexNumber;
    if (context->model->hasColours) {
      unsigned char* colour = &context->model->colours[3 * (size_t(context->vertexNumber) + 1)];
      colour[0] = colour[1] = colour[2] = 255;
    }
  }
  return static_cast<unsigned>(context->vertexNumber) + 1;
}

int OnCoordinate(qvply::PlyArgument* argument, int axis) {
  Context* context = ContextOf(argument);
  const unsigned vertex = VertexSlot(context, argument);
  const double value = qvply::ply_get_argument_value(argument);
  if (!std::isfinite(value) || std::fabs(value) > kMaxCoordinate) {
    return context->Fail("vertex " + std::to_string(vertex - 1) + " has a coordinate that is " +
                         (std::isfinite(value) ? "too large" : "not a number"));
  }
  context->model->vertices[3 * size_t(vertex) + axis] = static_cast<float>(value);
  return 1;
}

int OnColour(qvply::PlyArgument* argument, int channel) {
  Context* context = ContextOf(argument);
  const unsigned vertex = VertexSlot(context, argument);
  const double value = qvply::ply_get_argument_value(argument);
  // Truncate to an integer and keep the low byte; out-of-range and NaN
  // values (possible with float channels) become 0 instead of undefined.
  long long integer = 0;
  if (std::isfinite(value) && std::fabs(value) < 9.0e18) integer = static_cast<long long>(value);
  context->model->colours[3 * size_t(vertex) + channel] = static_cast<unsigned char>(integer & 255);
  return 1;
}

// Whether a corner of a face or a strip names one of the file's vertices;
// if not, the read fails naming the element.
bool IsVertex(Context* context, double value, const char* element, long instance) {
  const uint32_t vertexCount = context->model->vertexCount;
  if (value >= 0.0 && value < static_cast<double>(vertexCount)) return true;
  context->Fail(std::string(element) + " " + std::to_string(instance) + " uses vertex " +
                std::to_string(static_cast<long long>(value)) + " but the file has " +
                std::to_string(vertexCount) + " vertices");
  return false;
}

}  // namespace

// The callbacks under the names the rest of the reader uses for them.
namespace QvPlyReaderCallbacks {
int OnVertexX(qvply::PlyArgument* a) { return OnCoordinate(a, 0); }
int OnVertexY(qvply::PlyArgument* a) { return OnCoordinate(a, 1); }
int OnVertexZ(qvply::PlyArgument* a) { return OnCoordinate(a, 2); }
int OnVertexRed(qvply::PlyArgument* a) { return OnColour(a, 0); }
int OnVertexGreen(qvply::PlyArgument* a) { return OnColour(a, 1); }
int OnVertexBlue(qvply::PlyArgument* a) { return OnColour(a, 2); }

int OnFace(qvply::PlyArgument* argument) {
  Context* context = ContextOf(argument);
  long instance = 0, valueIndex = 0;
  qvply::ply_get_argument_element(argument, nullptr, &instance);
  qvply::ply_get_argument_property(argument, nullptr, nullptr, &valueIndex);
  if (instance != context->faceNumber) {
    ++context->faceNumber;
    context->cornerCount = 0;
    context->shortFace = false;
  }
  const double value = qvply::ply_get_argument_value(argument);
  if (valueIndex == -1) {
    // A face of fewer than three corners has no area: it is left out and
    // counted, and the rest of the file loads.
    if (value < 3.0) {
      context->shortFace = true;
      ++context->shortFaces;
    }
    return 1;
  }
  if (!IsVertex(context, value, "face", instance)) return 0;
  if (context->shortFace) return 1;
  const int corner = static_cast<int>(value);
  if (context->cornerCount == 0) {
    context->firstCorner = corner;
    context->faceFirstTriangle = context->triangles.size();
  } else if (context->cornerCount >= 2) {
    context->triangles.push_back(
        {context->firstCorner + 1, context->previousCorner + 1, corner + 1});
    if (context->cornerCount == 3) {
      context->wideFaces.emplace_back(static_cast<uint32_t>(context->faceFirstTriangle), 4u);
    } else if (context->cornerCount > 3) {
      ++context->wideFaces.back().second;
    }
  }
  context->previousCorner = corner;
  ++context->cornerCount;
  return 1;
}

// A strip v0, v1, v2, ... gives the triangles (v0, v1, v2), (v2, v1, v3),
// (v2, v3, v4), ...: triangle i takes corners i, i + 1 and i + 2, the first
// two swapped for odd i, so that all keep the strip's winding. -1 restarts
// the strip. Triangles that repeat a corner (where a strip turns or joins
// the next) have no area: they are counted and left out.
int OnStrip(qvply::PlyArgument* argument) {
  Context* context = ContextOf(argument);
  long instance = 0, valueIndex = 0;
  qvply::ply_get_argument_element(argument, nullptr, &instance);
  qvply::ply_get_argument_property(argument, nullptr, nullptr, &valueIndex);
  if (instance != context->stripNumber) {
    context->stripNumber = instance;
    context->stripCorners = 0;
  }
  if (valueIndex == -1) return 1;  // the list's length
  const double value = qvply::ply_get_argument_value(argument);
  if (value == -1.0) {
    context->stripCorners = 0;
    return 1;
  }
  if (!IsVertex(context, value, "triangle strip", instance)) return 0;
  const int corner = static_cast<int>(value);
  if (context->stripCorners >= 2) {
    int a = context->stripCorner[0], b = context->stripCorner[1];
    if ((context->stripCorners - 2) % 2 == 1) std::swap(a, b);
    if (a == b || b == corner || corner == a) {
      ++context->degenerateStripTriangles;
    } else {
      context->triangles.push_back({a + 1, b + 1, corner + 1});
    }
  }
  context->stripCorner[0] = context->stripCorner[1];
  context->stripCorner[1] = corner;
  ++context->stripCorners;
  return 1;
}
}  // namespace QvPlyReaderCallbacks

namespace {

void CollectError(const char* message, void* userData) {
  std::string* error = static_cast<std::string*>(userData);
  if (error->empty()) *error = message;
}

struct PlyCloser {
  void operator()(qvply::PlyFile* file) const { qvply::ply_close(file); }
};

}  // namespace

QvObjModel* QvPlyReader::ReadPly(const std::string& path, const LogFunction& log,
                                 std::string* error) {
  using namespace QvPlyReaderCallbacks;
  Context context;
  std::string fileError;
  std::unique_ptr<QvObjModel> model;
  auto refuse = [&](const std::string& message) -> QvObjModel* {
    if (error) *error = message;
    return nullptr;
  };
  try {
    model = std::make_unique<QvObjModel>();
    model->type = 1;
    context.model = model.get();
    QvObjGroup* world = QvObjModel::FindOrAddGroup(model.get(), "world");

    std::unique_ptr<qvply::PlyFile, PlyCloser> file(
        qvply::ply_open(path.c_str(), CollectError, &fileError));
    if (!file) return refuse(fileError.empty() ? path + ": cannot open the file" : fileError);
    if (!qvply::ply_read_header(file.get())) return refuse(fileError);

    const long vertices = qvply::ply_set_read_cb(file.get(), "vertex", "x", OnVertexX, &context, 0);
    const long ys = qvply::ply_set_read_cb(file.get(), "vertex", "y", OnVertexY, &context, 0);
    const long zs = qvply::ply_set_read_cb(file.get(), "vertex", "z", OnVertexZ, &context, 0);
    const long reds = qvply::ply_set_read_cb(file.get(), "vertex", "red", OnVertexRed, &context, 0);
    // Colours are kept only when there is a red channel: without one there
    // is no colour array for green and blue to go into.
    if (reds != 0) {
      qvply::ply_set_read_cb(file.get(), "vertex", "green", OnVertexGreen, &context, 0);
      qvply::ply_set_read_cb(file.get(), "vertex", "blue", OnVertexBlue, &context, 0);
    }
    // Some writers name the corner list "vertex_index"; without the
    // fallback such files would load without a single triangle.
    const auto readCorners = [&](const char* element, qvply::PlyReadCallback callback) {
      return qvply::ply_set_read_cb(file.get(), element, "vertex_indices", callback, &context, 0) !=
                 0 ||
             qvply::ply_set_read_cb(file.get(), element, "vertex_index", callback, &context, 0) !=
                 0;
    };
    const bool facesRead = readCorners("face", OnFace);
    const bool stripsRead = readCorners("tristrips", OnStrip);
    // Every other element, and faces or strips without a corner list, is
    // left out: counted and named for the load's message.
    uint64_t unread = 0;
    for (const qvply::PlyElement* element = qvply::ply_get_next_element(file.get(), nullptr);
         element; element = qvply::ply_get_next_element(file.get(), element)) {
      const char* name = nullptr;
      long instances = 0;
      qvply::ply_get_element_info(element, &name, &instances);
      const std::string_view elementName(name);
      if (instances == 0 || elementName == "vertex" || (elementName == "face" && facesRead) ||
          (elementName == "tristrips" && stripsRead))
        continue;
      unread += static_cast<uint64_t>(instances);
      if (!model->unreadElementNames.empty()) model->unreadElementNames += ", ";
      model->unreadElementNames += QvHeldName(elementName.substr(0, kQuotedName));
    }
    model->unreadElementCount = static_cast<uint32_t>(std::min<uint64_t>(unread, UINT32_MAX));
    if (vertices == 0 || ys == 0 || zs == 0) {
      return refuse(path + ": the file holds no vertices with x, y and z");
    }
    model->vertexCount = static_cast<uint32_t>(vertices);
    model->hasColours = static_cast<int>(reds);
    QvLargeArrays::Assign(model->vertices, 3 * (size_t(vertices) + 1), 0.0f);
    if (model->hasColours) {
      QvLargeArrays::Assign(model->colours, 3 * (size_t(vertices) + 1),
                            static_cast<unsigned char>(255));
    }

    if (!qvply::ply_read(file.get())) {
      return refuse(context.error.empty() ? fileError : path + ": " + context.error);
    }
    file.reset();

    model->triangleCount = static_cast<uint32_t>(context.triangles.size());
    QvLargeArrays::Resize(model->triangles, context.triangles.size());
    QvLargeArrays::Resize(world->triangles, context.triangles.size());
    for (size_t i = 0; i < context.triangles.size(); ++i) {
      for (int c = 0; c < 3; ++c) model->triangles[i].vertexIndices[c] = context.triangles[i][c];
      world->triangles[i] = static_cast<int>(i);
    }
    world->triangleCount = model->triangleCount;
    model->shortFaceCount = context.shortFaces;
    model->degenerateStripTriangleCount = context.degenerateStripTriangles;
    // A concave face is split inside itself instead of fanned.
    QvFaceTriangulation::Scratch scratch;
    for (const auto& [first, cornerCount] : context.wideFaces)
      QvFaceTriangulation::RefitFace(model.get(), first, cornerCount, scratch);
    if (log) {
      log("numverts=" + std::to_string(model->vertexCount) + "\n");
      log("numtris=" + std::to_string(model->triangleCount) + "\n");
    }
    std::vector<std::array<int, 3>>().swap(context.triangles);
    std::vector<std::pair<uint32_t, uint32_t>>().swap(context.wideFaces);
  } catch (const std::bad_alloc&) {
    return refuse(path + ": not enough memory to read the file");
  } catch (const std::length_error&) {
    return refuse(path + ": not enough memory to read the file");
  }
  QvObjModel::ApplyGroupColours(model.get());
  if (log) log("done\n");
  if (error) error->clear();
  return model.release();
}
