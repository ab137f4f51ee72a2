// The undo history: named full snapshots of the scene, a current position and
// a bound on their number. The scene owns one; the history window only shows
// its entries and calls its operations.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/QvVertex.h"
#include "scene/QvSceneRecords.h"
#include "scene/QvSymmetry.h"

class QvScene;

// One undo step: a full copy of the scene as it was when the step was named.
// Copies are independent of the scene, so restoring leaves no sharing behind.
//
// The records are kept with their index lists emptied, and the lists' entries
// one after another in flat arrays: a step then costs a handful of large
// allocations instead of one or two small ones per vertex and edge, which is
// what bounded the time of a step on large meshes.
class Qv3DHistory {
 public:
  Qv3DHistory(QvScene* view, const std::string& name);
  virtual ~Qv3DHistory() = default;
  // Takes the snapshot anew, reusing the storage this one already has.
  void Take(QvScene* view, const std::string& name);
  // Copies the snapshot back into its scene, then re-derives the geometry;
  // its saved mark stays.
  void Restore();
  // The records as they were, lists included (a copy, for inspection).
  std::vector<QvVertex> Vertices() const;
  std::vector<QvEdge> Edges() const;

  std::string m_name;
  QvScene* m_view = nullptr;
  int m_counts[4] = {0, 0, 0, 0};  // vertices, edges, faces, uvs
  // m_lastVertex, m_chainVertexA, m_chainVertexB, m_lastMirrorVertex,
  // m_chainMirrorVertexA, m_chainMirrorVertexB, m_chainVertsAdded
  int m_chain[7] = {0, 0, 0, 0, 0, 0, 0};
  std::vector<QvVertex> m_vertices;  // lists empty: see m_vertexLists
  std::vector<QvEdge> m_edges;       // lists empty: see m_edgeLists
  std::vector<QvFace> m_faces;
  std::vector<QvUV> m_uvs;
  std::vector<QvSymPlane> m_planes;  // warps included
  int m_saved = 0;                   // the scene file holds this state

  // Per vertex its face list then its edge list, per edge its face list, in
  // record order; the lengths say where each ends.
  std::vector<int> m_vertexLists, m_edgeLists;
  std::vector<int> m_vertexFaceCounts, m_vertexEdgeCounts, m_edgeFaceCounts;
};

class QvHistory {
 public:
  static constexpr int kDefaultMaximum = 10;
  static const char* const kStartName;  // "START"

  explicit QvHistory(QvScene* view);
  ~QvHistory();
  QvHistory(const QvHistory&) = delete;
  QvHistory& operator=(const QvHistory&) = delete;

  // What the history window does once its controls exist: the built-in
  // symmetry planes, then the first entry, marked saved.
  void Start();
  // Records a step: drops the entries after the current one, appends a
  // snapshot and makes it current; the oldest entries fall off beyond the
  // maximum.
  void AddEntry(const std::string& name);
  // A step named after the command the dispatcher is about to run.
  void AddPendingEntry();
  void SetPendingName(const std::string& name) { m_pendingName = name; }
  const std::string& PendingName() const { return m_pendingName; }
  void DropRedoEntries();
  // Each returns 1 when it moved to another entry and restored it, else 0.
  int Undo();
  int Redo();
  // Jumps to an entry and restores it, keeping the later ones (list click).
  int Select(int entry);
  // Jumps to an entry and drops every later one (list double click).
  int RevertTo(int entry);
  // Empties the history and records the first entry anew (not saved).
  void Reset();
  // The scene was saved, or loaded, as it is now: every entry's saved mark
  // is set anew, the current entry's on and every other's off, as they
  // differ from the file. Undo and redo keep the marks, so that going back
  // to the saved entry leaves nothing unsaved.
  void MarkAllSaved();
  // 1 when the current entry was saved, and when there is no entry.
  int IsCurrentSaved() const;
  // "HISTORYLEVELS". The entry just recorded must survive, so values below 1
  // count as 1; a lower maximum trims the oldest entries at the next step.
  void SetMaximum(int levels);
  int Maximum() const { return m_maximum; }
  int Count() const { return static_cast<int>(m_entries.size()); }
  int Current() const { return m_current; }  // -1 when empty
  const Qv3DHistory& Entry(int entry) const { return *m_entries[entry]; }
  const std::string& Name(int entry) const { return m_entries[entry]->m_name; }
  // Deletes every entry.
  void Clear();

  // Called after every change of the entries or of the current position, so
  // that the window can follow.
  std::function<void()> m_onChanged;

 private:
  void Changed();
  int Move(int entry);
  // Keeps a dropped snapshot for the storage of the next one.
  void Recycle(std::unique_ptr<Qv3DHistory> entry);

  QvScene* m_view = nullptr;
  std::vector<std::unique_ptr<Qv3DHistory>> m_entries;
  std::unique_ptr<Qv3DHistory> m_spare;  // at most one, so memory stays bounded
  int m_current = -1;
  int m_maximum = kDefaultMaximum;
  std::string m_pendingName;
};
