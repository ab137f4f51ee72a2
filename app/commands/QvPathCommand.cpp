// "select_path": the edges of a shortest path, counted in edges, between two
// selected vertices or the first ends of two selected edges.
#include <algorithm>
#include <vector>

#include "app/QvFrameCore.h"
#include "app/commands/QvCommandSteps.h"
#include "app/commands/QvSelectionCommands.h"
#include "view/QvView.h"

namespace {

std::vector<int> SelectedVertices(QvScene& s) { return s.SelectedVertices(); }

// Selects the edges whose ends are both selected, then deselects the
// vertices: "to_cedges" where the selected vertices are known (the only
// selected ones), at their cost.
void ClosedEdgesOf(QvScene& s, const std::vector<int>& vertices) {
  for (int v : vertices) {
    for (int e : s.EdgesAtVertex(v)) {
      const QvEdge& edge = s.m_edges[e];
      if (edge.v1 < 0 || edge.v2 < 0 || edge.v1 >= s.m_numVertices || edge.v2 >= s.m_numVertices)
        continue;
      if (s.m_vertices[edge.v1].selected && s.m_vertices[edge.v2].selected) s.SetEdgeSelected(e, 1);
    }
  }
  for (int v : vertices) s.SetVertexSelected(v, 0);
}

// The path between the two selected vertices (`selected`, ascending, are all
// the selected vertices); false when there are not exactly two.
bool PathBetweenSelectedVertices(QvFrameCore* frame, QvScene& s, const std::vector<int>& selected) {
  if (selected.size() != 2) return false;
  const int start = selected[0], end = selected[1];

  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  // The shell of the start is where the path may run. The ends in different
  // shells: nothing changes and no step is recorded.
  const std::vector<int> shell = s.VertexShell(start);
  if (std::find(shell.begin(), shell.end(), end) == shell.end()) return true;

  std::vector<int> onPath = s.SelectShortestPathInShell(start, end, shell);
  onPath.push_back(start);
  onPath.push_back(end);
  ClosedEdgesOf(s, onPath);
  if (s.m_symmetryOn) {
    // Every selected edge, not only the path, gets its mirror; the mirrors
    // are found before any is selected.
    for (int mirror : s.FindMirrorEdges(s.SelectedEdges()))
      if (mirror != -1) s.SetEdgeSelected(mirror, 1);
  }
  step.Changed(kQvEditSelection);
  return true;
}

}  // namespace

void cmd_select_path(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  const std::vector<int> selected = SelectedVertices(*s);
  if (PathBetweenSelectedVertices(frame, *s, selected)) return;
  // Two selected edges: the path between their first ends, the edges kept.
  int first = -1, second = -1, count = 0;
  for (int e : s->SelectedEdges()) {
    if (++count == 1)
      first = e;
    else
      second = e;
  }
  if (count != 2) return;
  for (int v : selected) s->SetVertexSelected(v, 0);
  std::vector<int> ends;
  for (int v : {s->m_edges[first].v1, s->m_edges[second].v1}) {
    if (v >= 0 && v < s->m_numVertices && !s->m_vertices[v].selected) {
      s->SetVertexSelected(v, 1);
      ends.push_back(v);
    }
  }
  std::sort(ends.begin(), ends.end());
  // With one shared first end only that vertex is selected, and the command
  // ends there.
  PathBetweenSelectedVertices(frame, *s, ends);
}
