// The bake workers' part of the ThreadSanitizer program.
#pragma once

class QvThreadPool;

// Bakes a plane fixture on four workers of pool and on one; the number of
// differences from the one-worker bake and from the expected values.
int BakeWorkersFailures(QvThreadPool& pool);
