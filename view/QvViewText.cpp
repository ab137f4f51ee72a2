/*
 * Prepares what the view shows or feeds to the graphics card without needing a window: status
 * statistics, help tips, shader text and a far-to-near face order. The functions keep no shared
 * state; results go back as return values or into the caller's containers. The statistics come
 * both as finished text and as a comparable snapshot, and both take the visible triangle count
 * from the same group walk. Tips pass a size limit and a markup check before parsing, and are then
 * looked up by index.
 */
#include "view/QvViewText.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>

#include "geometry/QvObjModel.h"
#include "scene/QvFileIo.h"
#include "scene/QvScene.h"
#include "scene/QvXmlMarkup.h"

const char* const kQvTipsFile = "tips.xml";

namespace {
// The shipped tips are 22 KB, three elements deep.
constexpr size_t kMaxTipsBytes = size_t(16) << 20;
constexpr int kMaxTipsDepth = 16;
}  // namespace

int QvVisibleReferenceTriangles(const QvObjModel* model) {
  int visible = 0;
  if (!model) return visible;
  for (const QvObjGroup* g = model->groups; g; g = g->next)
    if (g->visible) visible += static_cast<int>(g->triangleCount);
  return visible;
}

std::string QvStatusStatistics(const QvScene& scene, const std::string& referenceName) {
  // Both tests are needed: the pointer is dereferenced below, and a model can be set while its
  // loaded flag is still 0.
  if (!scene.m_reference || !scene.m_referenceLoaded) return std::string();
  int triangles = 0;
  // Only four-sided faces count double, so 10 faces of which 4 are quads give 14 triangles.
  for (int i = 0; i < scene.m_numFaces; ++i) triangles += scene.m_faces[i].numVerts == 4 ? 2 : 1;
  const std::string head = std::to_string(QvVisibleReferenceTriangles(scene.m_reference)) + "/" +
                           std::to_string(scene.m_reference->triangleCount) +
                           " reference triangles (";
  return head + referenceName + "), " + std::to_string(scene.m_numFaces) + " faces(" +
         std::to_string(triangles) + " triangles), " + std::to_string(scene.m_numEdges) +
         " edges, " + std::to_string(scene.m_numVertices) + " verts, " +
         std::to_string(scene.m_numUVs) + " uvs.";
}

bool operator==(const QvStatusCounts& a, const QvStatusCounts& b) {
  // The reference is compared by address, not by content. The name comes last, so strings are
  // compared only when all the numbers agree.
  return a.reference == b.reference && a.loaded == b.loaded &&
         a.visibleTriangles == b.visibleTriangles && a.vertices == b.vertices &&
         a.edges == b.edges && a.faces == b.faces && a.uvs == b.uvs &&
         a.geometryUpdates == b.geometryUpdates && a.referenceName == b.referenceName;
}

QvStatusCounts QvStatusCountsOf(const QvScene& scene, const std::string& referenceName) {
  QvStatusCounts c;
  c.reference = scene.m_reference;
  c.loaded = scene.m_referenceLoaded;
  c.visibleTriangles = QvVisibleReferenceTriangles(scene.m_reference);
  c.vertices = scene.m_numVertices;
  c.edges = scene.m_numEdges;
  c.faces = scene.m_numFaces;
  c.uvs = scene.m_numUVs;
  c.geometryUpdates = scene.m_geometryUpdates;
  c.referenceName = referenceName;
  return c;
}

QvTipsResult QvReadTips(const std::string& path, std::vector<QvTip>& tips) {
  tips.clear();
  // The file sits in the user's folder: read whole (bounded), checked before
  // the XML parser sees it.
  std::string text;
  if (!QvReadRegularFile(path, text, kMaxTipsBytes)) return QvTipsResult::kNoDocument;
  // A UTF-8 byte order mark is skipped here, so the check and the parser both start at the same
  // byte.
  const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (!QvCheckXmlMarkup(text, start, kMaxTipsDepth).empty()) return QvTipsResult::kNoDocument;
  TiXmlDocument doc;
  doc.Parse(text.c_str() + start, nullptr, TIXML_ENCODING_UTF8);
  if (doc.Error()) return QvTipsResult::kNoDocument;
  // The handle passes a missing node along as null, so a document without this root ends in
  // kNoRoot.
  const TiXmlElement* root = TiXmlHandle(&doc).FirstChild("qorvanetips").ToElement();
  if (!root) return QvTipsResult::kNoRoot;
  for (const TiXmlElement* tip = root->FirstChildElement("tip"); tip;
       tip = tip->NextSiblingElement("tip")) {
    QvTip block;
    if (const char* name = tip->Attribute("name")) block.name = name;
    for (const TiXmlElement* p = tip->FirstChildElement("p"); p; p = p->NextSiblingElement("p")) {
      const char* text = p->GetText();
      // GetText gives null when the first child is not text, as in an empty element; an empty
      // paragraph is kept in its place.
      block.paragraphs.push_back(text ? text : "");
    }
    tips.push_back(std::move(block));
  }
  return QvTipsResult::kOk;
}

int QvFindTip(const std::vector<QvTip>& tips, const std::string& name) {
  for (size_t i = 0; i < tips.size(); ++i)
    if (tips[i].name == name) return static_cast<int>(i);
  return -1;
}

bool QvReadShaderSource(const std::string& path, std::string& source) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  // Cleared only after the open succeeded, so a failed call leaves the caller's earlier text
  // intact.
  source.clear();
  char piece[512];
  // The 512-byte buffer holds 511 characters and the terminator, so a 600-character line arrives
  // as 511 and then 89 plus its own newline.
  while (std::fgets(piece, sizeof piece, f)) {
    source += piece;
    source += '\n';
  }
  std::fclose(f);
  return true;
}

void QvSortByDepth(std::vector<QvFaceDepth>& table) {
  // The comparison must stay strict, as std::sort requires; faces of equal depth end up in no
  // particular order.
  std::sort(table.begin(), table.end(),
            [](const QvFaceDepth& a, const QvFaceDepth& b) { return a.depth > b.depth; });
}
