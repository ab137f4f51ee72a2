// What the scene asks of the window around it: a frame drawn, its display
// data rebuilt, the reference uploaded, the user told or asked, and the
// plug-ins told what changed. The view side implements it (QvViewHost for
// the view without a window, and the 3D view window's host); the scene holds
// a pointer to one (QvScene::m_host) and reaches it only through its own
// operations of the same names (QvScene::Render, QvScene::ShowMessage, ...).
//
// Every seam does nothing here, which is what a scene without a window
// does. A scene with no host at all behaves the same, except that it also
// records no undo steps (the history starts with the main frame).
#pragma once

#include <string>

class QvSceneHost {
 public:
  virtual ~QvSceneHost() = default;

  // ---- the plug-ins ----
  // Every extension's OnNotify in creation order, then the active tool's.
  virtual void BroadcastNotify(int code) { (void)code; }
  // Told of each undo step after the scene's history has recorded it.
  virtual void HistoryStepAdded(const std::string& name, int markModified) {
    (void)name, (void)markModified;
  }
  // Whether the scene records undo steps; a host that times the edits
  // alone (a benchmark) leaves them out.
  virtual bool RecordsHistory() const { return true; }

  // ---- drawing ----
  // Draws one frame now (nothing while drawing is suspended).
  virtual void Render() {}
  // Rebuilds what the view draws from the records.
  virtual void RebuildDisplayData() {}
  // Takes the present vertex positions into what the view draws; the view
  // rebuilds instead when the counts no longer match.
  virtual void UpdateDisplayPositions() {}
  // The reference's upload to the graphics card (display lists or buffer
  // objects), and its release before the model is replaced or freed.
  virtual void UploadReferenceToView() {}
  virtual void ReleaseReferenceFromView() {}

  // ---- the user ----
  // A message box under the caption, or the toolkit's default caption
  // without one.
  virtual void ShowMessage(const char* text, const char* caption) { (void)text, (void)caption; }
  // A Yes/No box: 1 for Yes. No one to ask answers No.
  virtual int AskYesNo(const char* caption, const char* text) {
    (void)caption, (void)text;
    return 0;
  }
  // The status bar's statistics, with a text for its first field (null
  // keeps the field).
  virtual void UpdateStatusBar(const char* text) { (void)text; }
  virtual void SetBusyCursor(int busy) { (void)busy; }
  // The main window's title.
  virtual void SetFrameTitle(const std::string& title) { (void)title; }
};
