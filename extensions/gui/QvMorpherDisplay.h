// The Morpher's drawing in the 3D view: its stored points after the
// topology (pass 4) and the green "M" in the top right corner while data is
// stored (pass 5).
#pragma once

class Morpher;

void QvRenderMorpher(const Morpher& morpher, int pass);
