// PLY files as a reference mesh: read, processed, its octree built and cast
// into.
#include "fuzz/QvFuzzSupport.h"
#include "fuzz/QvFuzzTarget.h"

QV_FUZZ_TARGET(ply) { QvFuzzReferenceLoad(QvFuzzWriteInput("input.ply", data, size)); }
