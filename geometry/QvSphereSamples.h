// Evenly spread unit directions over the whole sphere (a Hammersley point
// set): deterministic, the same n always gives the same directions in order.
#pragma once

// Writes n directions as 3n floats (x, y, z per direction) into out, which
// the caller provides; nothing is written for n <= 0.
void SampleSphereHammersley(float* out, int n);
