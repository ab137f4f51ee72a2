// Program entry. GLEW is built for GLX, so the toolkit must run on X11 even
// in a Wayland session; a termination signal closes the main frame the
// orderly way, so the log keeps its shutdown line; SIGUSR1 asks for the
// state report a test may name.
#include <csignal>
#include <cstdlib>

#include "app/QvStateReport.h"
#include "app/gui/QorvaneFrmApp.h"
#include "app/gui/Qv3DFrame.h"

wxIMPLEMENT_APP_NO_MAIN(QorvaneFrmApp);

namespace {

void OnTerminationSignal(int) { QvRequestTermination(); }

// Asks for the state report that QV_STATE_REPORT names (app/QvStateReport.h).
void OnStateReportSignal(int) { QvRequestStateReport(); }

}  // namespace

int main(int argc, char** argv) {
  setenv("GDK_BACKEND", "x11", 1);
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  action.sa_handler = OnStateReportSignal;
  sigaction(SIGUSR1, &action, nullptr);
#ifdef QV_SOURCE_DATA_DIR
  QorvaneFrmApp::SetSourceDataFolder(QV_SOURCE_DATA_DIR);
#endif
  return wxEntry(argc, argv);
}
