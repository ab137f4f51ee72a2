// Program entry. GLEW is built for GLX, so the toolkit must run on X11 even
// in a Wayland session.
#include <wx/wx.h>

#include <cstdlib>

class QorvaneStartApp : public wxApp {
 public:
  bool OnInit() override {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Qorvane", wxDefaultPosition, wxSize(1280, 990));
    wxPanel* view = new wxPanel(frame, wxID_ANY);
    view->SetBackgroundColour(wxColour(58, 62, 70));
    frame->CreateStatusBar(2);
    frame->SetStatusText("Not Ready", 0);
    frame->SetStatusText("No reference model loaded.", 1);
    frame->Show();
    return true;
  }
};

wxIMPLEMENT_APP_NO_MAIN(QorvaneStartApp);

int main(int argc, char** argv) {
  setenv("GDK_BACKEND", "x11", 1);
  return wxEntry(argc, argv);
}
