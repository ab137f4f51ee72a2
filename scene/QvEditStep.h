// One edit of the scene as one step. It is begun on the view (any scene)
// with the undo step's name and its modified mark, told what the edit
// changed as the edit goes, and ended when it goes out of scope. Its end
// does, once and in this order, what every edit needs afterwards:
//   1. the geometry update (faces derived from the edge cycles) when it was
//      told of changed records whose faces are still to derive
//      (kQvEditTopology) and none has run since, with its progress shown
//      when asked (ShowProgress);
//   2. the display update for what changed: the vertex positions only
//      (kQvEditPositions alone) or everything, which also bumps the
//      selection revision (Changed bumps it at once, for the edit's own
//      caches);
//   3. the undo step under its name, marking the scene modified when asked
//      (which bumps the geometry revision, unless it is a command's step
//      that changed only the selection or joins, kQvEditJoins); none when
//      the step has no name or was told of no change (Changed, Moved);
//   4. the notification codes it was asked to send, in order;
//   5. one frame drawn when anything changed or a redraw was asked for.
//      A Render() called while a step is open only asks for that frame.
//
// A step begun inside another joins it: the geometry update (1) still runs
// at its own end, for the edit that follows, while the display update and
// the frame (2, 5) wait for the outermost step. A named step inside a named
// step records no undo step of its own: the outer one is the one step,
// recorded when either was told of a change (its mark set when either
// asks). A named step inside unnamed ones only (a mouse event, a command
// being dispatched) records its own. An unnamed step inside a named one
// adds to what the outer one shows, not to whether it records: the named
// step is told itself what makes it an undo step.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QvScene;

// What an edit changed, for the end of its step.
enum QvEditChange : unsigned {
  // Vertex positions only, the counts unchanged: the display takes the new
  // positions (Moved also tells the spatial index of each vertex).
  kQvEditPositions = 1u << 0,
  // Selected or visible flags, or anything else the display shows anew: the
  // display is rebuilt.
  kQvEditSelection = 1u << 1,
  // Vertices, edges or faces added, removed or re-joined, or positions
  // shown with a full rebuild, their faces already derived: the display is
  // rebuilt.
  kQvEditRecords = 1u << 2,
  // The same with the faces still to derive: the geometry update runs first.
  // Told with kQvEditJoins, the faces still to derive of joins: the step
  // stays one of joins once they are derived.
  kQvEditTopology = 1u << 3,
  // Edges or faces added, removed or re-joined through the scene's calls,
  // their faces derived, and no position written but through calls that
  // tell the spatial index (Moved, the scene's conforming): the display is
  // rebuilt, and the undo step leaves the index's vertex positions standing
  // where kQvEditRecords makes it take them all anew.
  kQvEditJoins = 1u << 4,
  // Scene state that the undo step keeps beside the records and the view
  // draws without display data (the symmetry planes and their warps): the
  // undo step and a frame, no display update.
  kQvEditState = 1u << 5,
};

class QvEditStep {
 public:
  // An unnamed step: it records no undo step.
  explicit QvEditStep(QvScene& scene);
  // A named step: its undo step is recorded under the name; markModified
  // marks the scene for the next backup.
  QvEditStep(QvScene& scene, const std::string& name, int markModified);
  ~QvEditStep();
  QvEditStep(const QvEditStep&) = delete;
  QvEditStep& operator=(const QvEditStep&) = delete;

  // What the edit changed (QvEditChange bits); the selection revision
  // follows at once.
  void Changed(unsigned what);
  // A vertex whose position the edit wrote: the spatial index hears of it
  // (QvSceneIndex::VertexMoved), and the positions count as changed.
  void Moved(int vertex);
  // Asks for a frame at the end even when nothing changed.
  void Redraw() { m_redraw = true; }
  // The geometry update at the end shows its progress (a long one, or one
  // the user asked for).
  void ShowProgress() { m_progress = true; }
  // A code to send at the end, after the undo step.
  void NotifyAtEnd(int code) { m_notify.push_back(code); }
  // How the undo step is taken (name and mark as the step ends), instead of
  // the scene's AddHistoryStep: a command's step, under the dispatcher's
  // name. Whether it is taken at all is asked at the end; a step that may
  // not record adds nothing to the step it joins either.
  using Recorder = std::function<void(const std::string& name, int markModified)>;
  void RecordWith(Recorder record, std::function<bool()> recording);

  unsigned Changes() const { return m_changes; }
  bool Outermost() const { return m_outer == nullptr; }

 private:
  void End();
  // The nearest enclosing step that records an undo step, or null.
  QvEditStep* NamedAncestor() const;
  bool MayRecord() const { return !m_recording || m_recording(); }
  void Record();

  QvScene& m_scene;
  QvEditStep* m_outer = nullptr;  // the step this one joins
  bool m_named = false;
  std::string m_name;
  int m_mark = 1;
  unsigned m_changes = 0;
  bool m_changed = false;  // told of a change itself, or by a joined named step
  bool m_redraw = false;
  bool m_progress = false;
  std::vector<int> m_notify;
  // The scene's count of geometry updates when kQvEditTopology was told.
  unsigned m_updatesAtTopology = 0;
  Recorder m_record;
  std::function<bool()> m_recording;
  int m_exceptions = 0;  // in flight at the beginning
};

// An unnamed step on a scene that may not be there (a main frame before its
// view exists): no step then. The main frame runs each tool, extension and
// command handler inside one, so that what it edits is shown and drawn once.
class QvOptionalEditStep {
 public:
  explicit QvOptionalEditStep(QvScene* scene) {
    if (scene) m_step.emplace(*scene);
  }
  void Changed(unsigned what) {
    if (m_step) m_step->Changed(what);
  }
  void Redraw() {
    if (m_step) m_step->Redraw();
  }

 private:
  std::optional<QvEditStep> m_step;
};
