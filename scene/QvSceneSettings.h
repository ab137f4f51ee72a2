// The settings the scene's own operations read, with their defaults. The
// scene derives from this record, so they are read as members (m_symmetryOn,
// m_threadCount, ...); the configuration language writes them, as it writes
// the view's settings (view/QvViewSettings.h).
//
// Two settings live in the scene's parts because their owners had them
// first: m_rejectInner ("reject_inner", default 1) in the mesh
// (QvSceneMesh) and m_logLevel ("VERBOSE", default 0) in the log.
#pragma once

struct QvSceneSettings {
  int m_threadCount = 1;  // worker threads for conforming and the conform cache
  int m_yUp = 1;          // "up_axis": 1 = Y is up, 0 = Z is up

  // ---- symmetry, welding and export ----------------------------------------------
  int m_symmetryOn = 0;  // "symmetry"
  // "SYMTOLERANCE" and "SYMZEROSNAP", thousandths of a scene unit; set by the
  // configuration, these stand in until it runs.
  int m_symTolerance = 10;
  int m_symZeroSnap = 5;
  float m_weldTolerance = 0.005f;  // "SNAPDIST" n sets 1 / n (and the view's snap distance n)
  int m_exportGroups = 0;          // "export_groups"

  // ---- the reference's octree -------------------------------------------------------
  // Build parameters, set by the configuration; these stand in until it
  // runs. The unitized reference spans -1..1, so the root is a little wider.
  float m_octreeHalfWidth = 1.1f;  // "OCTREEHALFWIDTH" n / 1000
  int m_octreeMaxLeaves = 128;     // "OCTREEMAXNUMLEAVES": the smallest leaf is 1 / n
  int m_octreeMaxTris = 32;        // "OCTREEMAXNUMTRIS"

  // ---- the counters file ("qv_dynamic.cfg") ------------------------------------------
  int m_startCount = 0;  // "NE"
  int m_crashCount = 0;  // "NC"
};
