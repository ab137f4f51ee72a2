// Exaggerating the detail of baked normals: a hit normal that leans away
// from the ray is pushed further away from it, strongly even for small
// deviations, so fine surface detail reads more clearly in the map.
#pragma once

#include "extensions/bake/BakeTriangle.h"

// The factor of an "exaggeratedetails" amount (amount / 100 x 10); an
// amount of 0 turns the step off.
float ExaggerationFactor(int amount);

// The hit normal hitNormal turned about (10 ray) x (10 hitNormal) by
// -factor x (ray . hitNormal) degrees with the rotation built from that
// unnormalised axis, then normalised: it ends at the angle with the ray
// whose tangent grows by 100 x sin(angle) x sin(deviation), and a normal
// along the ray stays as it is. ray is the unit ray direction.
BakeVec3 ExaggerateNormal(const BakeVec3& ray, const BakeVec3& hitNormal, float factor);
