#include "view/QvDisplayData.h"

#include "geometry/QvObjModel.h"
#include "view/QvView.h"

namespace {

int VisibleInTable(const std::vector<int>& table, int group) {
  // Records of a group the table does not know (no reference loaded, or one
  // with fewer groups) stay visible rather than vanish.
  if (group < 0 || group >= static_cast<int>(table.size())) return 1;
  return table[group];
}

void PutColour(unsigned char* out, const QvColour& c, int alpha) {
  out[0] = static_cast<unsigned char>(c.r);
  out[1] = static_cast<unsigned char>(c.g);
  out[2] = static_cast<unsigned char>(c.b);
  out[3] = static_cast<unsigned char>(alpha);
}

}  // namespace

std::vector<int> QvGroupVisibility(const QvView& scene) {
  std::vector<int> table(1, 1);
  if (!scene.m_referenceLoaded || !scene.m_reference) return table;
  for (const QvObjGroup* g = scene.m_reference->groups; g; g = g->next)
    table.push_back(g->triangleCount > 0 && g->visible ? 1 : 0);
  return table;
}

void QvBuildDisplayData(QvView& scene, int activeGroup, QvDisplayData& out) {
  const std::vector<int> table = QvGroupVisibility(scene);
  const int nv = scene.m_numVertices;
  const int ne = scene.m_numEdges;

  out.positions.assign(static_cast<size_t>(nv) * 3, 0.0f);
  out.normals.assign(static_cast<size_t>(nv) * 3, 0.0f);
  out.colours.assign(static_cast<size_t>(nv) * 4, 0);
  out.points.clear();
  out.borderPoints.clear();
  out.edges.clear();
  out.selEdges.clear();
  out.borderEdges.clear();
  out.selBorderEdges.clear();
  out.stats = QvDisplayStats();

  const QvColour grey{200, 200, 200};
  const int alpha = scene.m_pointAlpha;
  const bool borders = scene.m_showBorders != 0;
  for (int i = 0; i < nv; ++i) {
    QvVertex& v = scene.m_vertices[i];
    float* p = &out.positions[static_cast<size_t>(i) * 3];
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
    float* n = &out.normals[static_cast<size_t>(i) * 3];
    n[0] = v.nx;
    n[1] = v.ny;
    n[2] = v.nz;
    v.visible = VisibleInTable(table, v.group);
    if (!v.visible) continue;
    unsigned char* c = &out.colours[static_cast<size_t>(i) * 4];
    const bool border = borders && scene.IsBorderVertex(i);
    if (v.selected) {
      PutColour(c, scene.m_selPointColour, alpha);
      (border ? out.borderPoints : out.points).push_back(i);
    } else if (activeGroup && v.group != activeGroup) {
      PutColour(c, grey, alpha);
      out.points.push_back(i);
    } else if (border) {
      PutColour(c, scene.m_borderPointColour, alpha);
      out.borderPoints.push_back(i);
    } else {
      PutColour(c, scene.m_pointColour, alpha);
      out.points.push_back(i);
    }
  }

  for (int i = 0; i < ne; ++i) {
    QvEdge& e = scene.m_edges[i];
    e.visible = VisibleInTable(table, e.group);
    if (!e.visible) continue;
    const bool border = borders && e.faces.size() < 2;
    std::vector<uint32_t>* list;
    if (e.selected)
      list = border ? &out.selBorderEdges : &out.selEdges;
    else if (activeGroup && e.group != activeGroup)
      continue;  // other groups' edges are hidden while one group is active
    else
      list = border ? &out.borderEdges : &out.edges;
    list->push_back(static_cast<uint32_t>(e.v1));
    list->push_back(static_cast<uint32_t>(e.v2));
  }

  QvDisplayStats& s = out.stats;
  for (int i = 0; i < nv; ++i) {
    s.visibleVertices += scene.m_vertices[i].visible ? 1 : 0;
    s.selectedVertices += scene.m_vertices[i].selected ? 1 : 0;
  }
  for (int i = 0; i < ne; ++i) {
    s.visibleEdges += scene.m_edges[i].visible ? 1 : 0;
    s.selectedEdges += scene.m_edges[i].selected ? 1 : 0;
  }
  for (int i = 0; i < scene.m_numFaces; ++i) {
    s.visibleFaces += scene.m_faces[i].visible ? 1 : 0;
    s.selectedFaces += scene.m_faces[i].selected ? 1 : 0;
  }
}

bool QvUpdateDisplayPositions(const QvView& scene, QvDisplayData& data) {
  const int nv = scene.m_numVertices;
  if (data.positions.size() != static_cast<size_t>(nv) * 3) return false;
  for (int i = 0; i < nv; ++i) {
    const QvVertex& v = scene.m_vertices[i];
    float* p = &data.positions[static_cast<size_t>(i) * 3];
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
    float* n = &data.normals[static_cast<size_t>(i) * 3];
    n[0] = v.nx;
    n[1] = v.ny;
    n[2] = v.nz;
  }
  return true;
}
