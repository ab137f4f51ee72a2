// The application object: refuses a start that overlaps another one, makes
// and shows the main frame, finishes its OpenGL start-up on the shown window
// and opens the file named on the command line; the 3D view accepts dropped
// files.
#pragma once

#include <wx/app.h>
#include <wx/dnd.h>

#include <string>

class Qv3DFrame;
class Qv3DGLCanvas;
class wxSingleInstanceChecker;

class QorvaneFrmApp : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;
  int FilterEvent(wxEvent& event) override;

  // Where the data tree lies in the source tree, for runs from a build
  // folder that has no copy beside the program.
  static void SetSourceDataFolder(const std::string& folder);

 private:
  wxSingleInstanceChecker* m_checker = nullptr;
  Qv3DFrame* m_frame = nullptr;
};

// Opens the first of the dropped files: a reference mesh (".obj", ".ply") or
// a scene (".qvs"); anything else is accepted and ignored.
class FileDropTarget : public wxFileDropTarget {
 public:
  explicit FileDropTarget(Qv3DGLCanvas* view) : m_view(view) {}
  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

 private:
  Qv3DGLCanvas* m_view;
};

// Opens a file by its extension on the view, as the command line and a drop
// do: "obj" and "ply" as the reference mesh, "qvs" as the named scene.
// Returns false for other extensions.
bool QvOpenFileByExtension(Qv3DGLCanvas* view, const std::string& path);

// The source tree's data folder as the program was told it (may be empty).
const std::string& QvSourceDataFolder();

wxDECLARE_APP(QorvaneFrmApp);
