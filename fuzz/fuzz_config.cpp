// Configuration files run by a main frame with every built-in command, as
// start-up runs "qorvane.cfg": settings, windows, menus and check items,
// skin buttons, key bindings, projects and nested files (the input may
// execute itself as "input.cfg").
#include "fuzz/QvFuzzSupport.h"
#include "fuzz/QvFuzzTarget.h"

QV_FUZZ_TARGET(config) {
  const std::string path = QvFuzzWriteInput("input.cfg", data, size);
  QvFuzzFrame frame;
  frame.ExecuteConfigFile(path.c_str());
  frame.ListCommands();
}
