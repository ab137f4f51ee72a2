// Program entry. GLEW is built for GLX, so the toolkit must run on X11 even
// in a Wayland session; a termination signal closes the main frame the
// orderly way, so the log keeps its shutdown line.
#include <csignal>
#include <cstdlib>

#include "app/gui/QorvaneFrmApp.h"
#include "app/gui/Qv3DFrame.h"

wxIMPLEMENT_APP_NO_MAIN(QorvaneFrmApp);

namespace {

void OnTerminationSignal(int) { QvRequestTermination(); }

}  // namespace

int main(int argc, char** argv) {
  setenv("GDK_BACKEND", "x11", 1);
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
#ifdef QV_SOURCE_DATA_DIR
  QorvaneFrmApp::SetSourceDataFolder(QV_SOURCE_DATA_DIR);
#endif
  return wxEntry(argc, argv);
}
