// "select_path": the edges of a shortest path, counted in edges, between two
// selected vertices or the first ends of two selected edges.
#include <vector>

#include "app/QvFrameCore.h"
#include "app/commands/QvCommandSteps.h"
#include "app/commands/QvSelectionCommands.h"
#include "view/QvView.h"

namespace {

void DeselectVertices(QvScene& s) {
  for (int v = 0; v < s.m_numVertices; ++v) s.m_vertices[v].selected = 0;
}

// The path between the two selected vertices; false when there are not
// exactly two.
bool PathBetweenSelectedVertices(QvFrameCore* frame, QvScene& s) {
  std::vector<int> saved;
  s.SaveVertexSelection(saved);
  int count = 0, start = -1, end = -1;
  for (int v = 0; v < s.m_numVertices; ++v) {
    if (!saved[v]) continue;
    if (++count == 1)
      start = v;
    else
      end = v;
  }
  if (count != 2) return false;

  QvHistoryPause pause;
  // The shells of the two ends are where the path may run.
  s.SelectConnected();
  std::vector<int> allowed;
  s.SaveVertexSelection(allowed);
  s.RestoreVertexSelection(saved);
  // The ends in different shells: nothing changes and no step is recorded.
  DeselectVertices(s);
  s.m_vertices[end].selected = 1;
  s.SelectConnected();
  const bool sameShell = s.m_vertices[start].selected != 0;
  s.RestoreVertexSelection(saved);
  if (!sameShell) return true;

  s.SelectShortestPath(start, end, allowed);
  cmd_to_cedges(frame);  // records nothing while the flag is clear
  DeselectVertices(s);
  if (s.m_symmetryOn) {
    // Every selected edge, not only the path, gets its mirror; the mirrors
    // are found before any is selected.
    std::vector<int> marked;
    for (int e = 0; e < s.m_numEdges; ++e) {
      s.m_edges[e].mark = s.m_edges[e].selected;
      if (s.m_edges[e].mark) marked.push_back(e);
    }
    for (int mirror : s.FindMirrorEdges(marked))
      if (mirror != -1) s.SetEdgeSelected(mirror, 1);
  }
  s.RebuildDisplayData();
  s.Render();
  pause.End();
  AddDefaultHistoryStep(1);
  return true;
}

}  // namespace

void cmd_select_path(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  if (PathBetweenSelectedVertices(frame, *s)) return;
  // Two selected edges: the path between their first ends, the edges kept.
  int first = -1, second = -1, count = 0;
  for (int e = 0; e < s->m_numEdges; ++e) {
    if (!s->m_edges[e].selected) continue;
    if (++count == 1)
      first = e;
    else
      second = e;
  }
  if (count != 2) return;
  DeselectVertices(*s);
  const int a = s->m_edges[first].v1, b = s->m_edges[second].v1;
  if (a >= 0 && a < s->m_numVertices) s->m_vertices[a].selected = 1;
  if (b >= 0 && b < s->m_numVertices) s->m_vertices[b].selected = 1;
  // With one shared first end only that vertex is selected, and the command
  // ends there.
  PathBetweenSelectedVertices(frame, *s);
}
