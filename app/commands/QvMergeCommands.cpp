// Merging, bridging and relaxing the selected vertices. Each converts the
// selection to vertices first and is one command step: one undo step, the
// display rebuilt and the view drawn at its end.
// The nearest-vertex searches go through a grid over the vertices; merging
// runs in a removal batch, so the grid's vertex numbers stay valid.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/QvDialogs.h"
#include "app/QvFrameCore.h"
#include "app/commands/QvCommandSteps.h"
#include "app/commands/QvSelectionCommands.h"
#include "app/commands/QvTopologyCommands.h"
#include "scene/QvVertexGrid.h"
#include "view/QvView.h"

namespace {

const char* const kRelaxCaption = "Relax Vertices";
const char* const kRelaxMessage = "Relax amount(0..1):";
const char* const kRelaxInitial = "1.0";
const char* const kRelaxing = "Relaxing Vertices...";
const char* const kConforming = "Conforming Vertices...";
const char* const kDone = "Done...";

// Each of the selected vertices' way (in the order given) to the mean of its
// neighbours (all of them, or only the selected ones), from the positions
// before any vertex moves. A vertex with no neighbour to average has no way
// to go.
std::vector<QvVertex> RelaxSteps(QvScene& s, const std::vector<int>& selected, bool selectedOnly) {
  std::vector<QvVertex> steps(selected.size());
  for (size_t i = 0; i < selected.size(); ++i) {
    const int v = selected[i];
    const QvVertex& p = s.m_vertices[v];
    double x = 0.0, y = 0.0, z = 0.0;
    int count = 0;
    for (int e : s.EdgesAtVertex(v)) {
      const int o = s.EdgeOtherVertex(v, e);
      if (o < 0 || o >= s.m_numVertices) continue;
      const QvVertex& q = s.m_vertices[o];
      if (selectedOnly && !q.selected) continue;
      x += q.x;
      y += q.y;
      z += q.z;
      ++count;
    }
    if (count == 0) continue;
    steps[i].x = static_cast<float>(x / count) - p.x;
    steps[i].y = static_cast<float>(y / count) - p.y;
    steps[i].z = static_cast<float>(z / count) - p.z;
  }
  return steps;
}

// Relaxes the selected vertices: a local edit, it visits the selection and
// the edges round it, never the whole mesh.
void Relax(QvScene& s, float amount, bool selectedOnly) {
  s.SetProgress(0, kRelaxing);
  const std::vector<int> selected = s.SelectedVertices();
  const std::vector<QvVertex> steps = RelaxSteps(s, selected, selectedOnly);
  for (size_t i = 0; i < selected.size(); ++i) {
    const int v = selected[i];
    QvVertex& p = s.m_vertices[v];
    p.x += steps[i].x * amount;
    p.y += steps[i].y * amount;
    p.z += steps[i].z * amount;
    if (selectedOnly) s.SetProgress(30 + 70 * v / s.m_numVertices, kRelaxing);
  }
  s.SetProgress(90, kConforming);
  s.ConformVertices(-1);
  s.SetProgress(100, kDone);
}

// The nearest vertex among `candidates` (ascending) that is visible, still
// selected and not joined to `vertex`, within the vertex searches' bound:
// what the grid's linear search answers among selected partners, at the cost
// of the candidates.
int NearestSelectedAmong(const QvScene& s, const std::vector<int>& candidates, int vertex) {
  const QvVertex& from = s.m_vertices[vertex];
  int best = -1;
  float bestD = kQvVertexSearchBound;
  for (int i : candidates) {
    const QvVertex& p = s.m_vertices[i];
    if (!p.visible) continue;
    const float d = QvVertex::Distance2(from, p);
    if (!(d < bestD || (best != -1 && d == bestD && i < best))) continue;
    if (i == vertex || !p.selected || s.FindEdge(vertex, i) != -1) continue;
    bestD = d;
    best = i;
  }
  return best;
}

// Joins each selected vertex, in index order, to its nearest unconnected
// vertex by a new edge, and deselects both. Among selected partners only, a
// vertex without a partner ends the pairing (it stays selected); with any
// partner, it is only deselected.
void Bridge(QvFrameCore* frame, bool selectedPartners) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_to_verts(frame);
  // Only these can be selected while the pairing goes on: it deselects, and
  // adding edges selects nothing. A few of them among themselves are
  // searched directly, without a grid over the whole mesh.
  const std::vector<int> selected = s->SelectedVertices();
  const int queries = static_cast<int>(selected.size());
  const bool amongSelected = selectedPartners && queries <= kQvScanQueries;
  // Adding edges moves no vertex: the searches may go through the scene's
  // spatial index, which the step leaves standing for the next command.
  std::unique_ptr<QvVertexGrid> grid;
  if (!amongSelected) grid = std::make_unique<QvVertexGrid>(*s, queries, true);
  for (int v : selected) {
    if (!s->m_vertices[v].selected) continue;
    const int n = amongSelected ? NearestSelectedAmong(*s, selected, v)
                                : grid->NearestUnconnected(v, selectedPartners);
    if (n == -1 && selectedPartners) break;
    s->SetVertexSelected(v, 0);
    if (n == -1) continue;
    s->SetVertexSelected(n, 0);
    if (selectedPartners)
      s->AddEdge(v, n, 1);
    else
      s->AddEdge(n, v, 1);
  }
  step.Changed(kQvEditJoins);
}

}  // namespace

void cmd_merge_with_closest_verts(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_to_verts(frame);
  s->BeginRemovalBatch();
  {
    // The vertices merged in this run, kept and gone: only they end up
    // selected. Merging selects nothing, so the vertices selected now are
    // the only ones to visit.
    std::unordered_set<int> merged;
    const std::vector<int> selected = s->SelectedVertices();
    QvVertexGrid grid(*s, static_cast<int>(selected.size()), true);
    for (int v : selected) {
      QvVertex& keep = s->m_vertices[v];
      if (!keep.selected || merged.count(v)) continue;
      const int n = grid.NearestUnconnected(v, false);
      // A vertex that was merged already in this run ends the merging too.
      if (n == -1 || merged.count(n)) break;
      QvVertex& gone = s->m_vertices[n];
      keep.x = (keep.x + gone.x) * 0.5f;
      keep.y = (keep.y + gone.y) * 0.5f;
      keep.z = (keep.z + gone.z) * 0.5f;
      s->DeselectVertex(v);
      s->DeselectVertex(n);
      merged.insert(v);
      merged.insert(n);
      grid.Remove(n);
      grid.Moved(v);
      s->WeldVertex(n, v, 1);
    }
    // The gone ones are removed; the kept ones are selected, and whatever
    // is still selected is not.
    for (int v : s->SelectedVertices()) s->DeselectVertex(v);
    std::vector<int> kept;
    for (int v : merged)
      if (!s->IsVertexRemoved(v)) kept.push_back(v);
    std::sort(kept.begin(), kept.end());
    for (int v : kept) s->SelectVertex(v);
  }
  s->EndRemovalBatch();
  s->ConformVertices(-1);
  step.Changed(kQvEditRecords);
}

void cmd_bridge_verts(QvFrameCore* frame) { Bridge(frame, true); }

void cmd_bridge_to_closest_verts(QvFrameCore* frame) { Bridge(frame, false); }

void cmd_relax(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_to_verts(frame);
  if (s->m_numVertices > 0) {
    std::string text = kRelaxInitial;
    if (AskTextAnswer(frame, text, kRelaxCaption, kRelaxMessage) == kQvDialogOk) {
      const float amount = static_cast<float>(QvEnteredNumber(text));
      if (amount > 0.0f) Relax(*s, amount, false);
    }
  }
  s->m_renderSuspended = 0;
  step.Changed(kQvEditRecords);
}

void cmd_relax_with_selected(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_to_verts(frame);
  const int selected = QvCountSelectedVertices(*s);
  // Asked again until OK with an amount above 0 or Cancel; without anyone
  // to answer, once.
  while (selected >= 2) {
    std::string text = kRelaxInitial;
    const QvDialogAnswer answer = AskTextAnswer(frame, text, kRelaxCaption, kRelaxMessage);
    if (answer == kQvDialogCancel || !QvGetDialogAsker()) break;
    if (answer != kQvDialogOk) continue;
    const float amount = static_cast<float>(QvEnteredNumber(text));
    if (amount <= 0.0f) continue;
    Relax(*s, amount, true);
    break;
  }
  s->m_renderSuspended = 0;
  step.Changed(kQvEditRecords);
}
