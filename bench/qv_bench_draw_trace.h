// The section trace of Draw's benchmark: milliseconds per section traced
// across a torus of about a million triangles, for screen lines of 400 and
// 800 pixels over the same part of it; prints both and, last, their ratio
// (a trace whose work grows with the number of crossings stays near 2).
#pragma once

// Runs the trace part; returns the ratio it printed.
double QvRunDrawTraceBench();
