// Text scene files loaded into a fresh scene, then saved in the text form
// and loaded again.
#include "fuzz/QvFuzzSupport.h"
#include "fuzz/QvFuzzTarget.h"

QV_FUZZ_TARGET(qvt) { QvFuzzSceneRoundTrip(QvFuzzWriteInput("input.qvt", data, size), true); }
