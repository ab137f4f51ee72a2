// The program's request that long work stop where it safely can, because the
// program is ending (a termination signal: SIGTERM, SIGINT, SIGHUP). Work that
// runs for many seconds on the GUI thread or its workers (a bake) looks at it
// now and then and leaves off, writing nothing half done, so that the main
// frame can close the orderly way soon after the signal.
#pragma once

// Sets the request; async-signal-safe (one lock-free store). It is never
// taken back: the program is ending.
void QvRequestStop();

// Whether a stop was requested; any thread.
bool QvStopRequested();
