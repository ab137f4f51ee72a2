#include "geometry/QvObjModel.h"

#include <cmath>
#include <mutex>

#include "geometry/QvRandomSequence.h"

QvObjModel::~QvObjModel() {
  QvObjGroup* group = groups;
  while (group) {
    QvObjGroup* next = group->next;
    delete group;
    group = next;
  }
  groups = nullptr;
}

QvObjGroup* QvObjModel::FindGroup(const QvObjModel* model, const std::string& name) {
  for (QvObjGroup* group = model->groups; group; group = group->next) {
    if (group->name == name) return group;
  }
  return nullptr;
}

namespace {

// The group colours draw from rand()'s unseeded sequence, kept apart from
// the process's rand(): a run that loads the same files in the same order
// gets the same group colours, whatever else in the process draws numbers.
// Readers may run on worker threads, hence the lock.
std::mutex g_groupColourLock;
QvRandomSequence g_groupColours;

int NextGroupColourNumber() {
  std::lock_guard<std::mutex> lock(g_groupColourLock);
  return g_groupColours.Next();
}

}  // namespace

void QvObjModel::RestartGroupColours() {
  std::lock_guard<std::mutex> lock(g_groupColourLock);
  g_groupColours.Restart(1);
}

QvObjGroup* QvObjModel::FindOrAddGroup(QvObjModel* model, const std::string& name) {
  if (QvObjGroup* found = FindGroup(model, name)) return found;
  QvObjGroup* group = new QvObjGroup;
  group->name = name;
  const int k = (NextGroupColourNumber() & 255) % 255;
  float rgb[3];
  HsvToRgb(static_cast<float>(k) * 360.0f / 256.0f, 1.0f, 1.0f, rgb);
  for (int c = 0; c < 3; ++c) group->colour[c] = static_cast<unsigned char>(rgb[c]);
  group->next = model->groups;
  model->groups = group;
  ++model->groupCount;
  return group;
}

void QvObjModel::HsvToRgb(float hue, float saturation, float value, float* rgb) {
  if (hue == 360.0f) hue = 0.0f;
  const float h = hue / 60.0f;
  const float i = std::floor(h);
  const float f = h - i;
  const float v = value;
  const float p = v * (1.0f - saturation);
  const float q = v * (1.0f - saturation * f);
  const float t = v * (1.0f - saturation * (1.0f - f));
  float r = v, g = t, b = p;
  switch (static_cast<int>(i)) {
    case 0:
      r = v;
      g = t;
      b = p;
      break;
    case 1:
      r = q;
      g = v;
      b = p;
      break;
    case 2:
      r = p;
      g = v;
      b = t;
      break;
    case 3:
      r = p;
      g = q;
      b = v;
      break;
    case 4:
      r = t;
      g = p;
      b = v;
      break;
    default:
      r = v;
      g = p;
      b = q;
      break;
  }
  const float channels[3] = {r, g, b};
  for (int c = 0; c < 3; ++c) {
    rgb[c] = static_cast<float>(static_cast<int>(channels[c] * 255.0f) & 255);
  }
}

void QvObjModel::ApplyGroupColours(QvObjModel* model) {
  int ordinal = 0;
  for (QvObjGroup* group = model->groups; group; group = group->next) {
    if (group->triangleCount == 0) continue;
    for (uint32_t i = 0; i < group->triangleCount; ++i) {
      QvObjTriangle& tri = model->triangles[group->triangles[i]];
      for (int c = 0; c < 3; ++c) tri.colour[c] = group->colour[c];
      tri.groupOrdinal = ordinal;
    }
    ++ordinal;
  }
}

void QvObjModel::Delete(QvObjModel* model) { delete model; }

std::string QvObjModel::LinesLeftOut(const QvObjModel* model, const char* what) {
  if (!model || model->lineCount == 0) return std::string();
  return "Left out " + std::to_string(model->lineCount) + " l lines (" +
         std::to_string(model->lineEdgeCount) + " edges without a face) of " + what +
         ": only its faces are read.\n";
}

std::string QvObjModel::ShortFacesLeftOut(const QvObjModel* model, const char* what) {
  if (!model || model->shortFaceCount == 0) return std::string();
  return "Left out " + std::to_string(model->shortFaceCount) +
         (model->shortFaceCount == 1 ? " face of " : " faces of ") + what +
         " with fewer than three corners.\n";
}

std::string QvObjModel::UnreadLeftOut(const QvObjModel* model, const char* what) {
  if (!model) return std::string();
  std::string text;
  if (model->unreadStatementCount == 1) {
    text += "Left out 1 line of " + std::string(what) + " that is not read (\"" +
            model->firstUnreadStatement + "\").\n";
  } else if (model->unreadStatementCount > 1) {
    text += "Left out " + std::to_string(model->unreadStatementCount) + " lines of " + what +
            " that are not read (the first: \"" + model->firstUnreadStatement + "\").\n";
  }
  if (model->unreadColourCount > 0) {
    text +=
        model->unreadColourCount == 1
            ? "Left out the colour of 1 vertex of " + std::string(what) + " given on its v line.\n"
            : "Left out the colours of " + std::to_string(model->unreadColourCount) +
                  " vertices of " + what + " given on their v lines.\n";
  }
  if (model->unreadElementCount > 0) {
    text += "Left out " + std::to_string(model->unreadElementCount) + " PLY element" +
            (model->unreadElementCount == 1 ? "" : "s") + " of " + what + " that " +
            (model->unreadElementCount == 1 ? "is" : "are") + " not read (" +
            model->unreadElementNames + ").\n";
  }
  if (model->degenerateStripTriangleCount > 0) {
    text += "Left out " + std::to_string(model->degenerateStripTriangleCount) + " triangle" +
            (model->degenerateStripTriangleCount == 1 ? "" : "s") + " of the triangle strips of " +
            what + " that repeat a corner.\n";
  }
  return text;
}

std::string QvObjModel::LeftOut(const QvObjModel* model, const char* what) {
  return LinesLeftOut(model, what) + ShortFacesLeftOut(model, what) + UnreadLeftOut(model, what);
}

size_t QvObjModel::MemoryBytes(const QvObjModel* model) {
  size_t bytes = sizeof(QvObjModel);
  bytes += model->vertices.capacity() * sizeof(float);
  bytes += model->colours.capacity();
  bytes += model->normals.capacity() * sizeof(float);
  bytes += model->texCoords.capacity() * sizeof(float);
  bytes += model->facetNormals.capacity() * sizeof(float);
  bytes += model->triangles.capacity() * sizeof(QvObjTriangle);
  bytes += model->polygons.capacity() * sizeof(QvObjPolygon);
  bytes += (model->wideCorners.capacity() + model->lineEdges.capacity()) * sizeof(int);
  for (const QvObjGroup* group = model->groups; group; group = group->next) {
    bytes +=
        sizeof(QvObjGroup) + group->name.capacity() + group->triangles.capacity() * sizeof(int);
  }
  return bytes;
}
