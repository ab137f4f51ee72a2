// Every display and behaviour setting of the 3D view, with its default. The
// scene derives from this record so the settings are read as members
// (m_symmetryOn, m_threadCount, ...) by the headless core and the view alike;
// the configuration language writes them.
#pragma once

struct QvViewSettings {
  int m_threadCount = 1;  // worker threads for conforming and the conform cache
};
