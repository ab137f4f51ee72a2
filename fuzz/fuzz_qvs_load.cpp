// XML scene files loaded into a fresh scene (the seeds name the fuzz
// folder's "ref.obj" as their reference), then saved and loaded again.
#include "fuzz/QvFuzzSupport.h"
#include "fuzz/QvFuzzTarget.h"

QV_FUZZ_TARGET(qvs_load) { QvFuzzSceneRoundTrip(QvFuzzWriteInput("input.qvs", data, size), false); }
