// The wall of a round part (a limb, a finger) as seen from a point inside
// it: the distance out to the surface along each direction of a ring round
// that point. Where a direction leaves the part through a hole in the
// surface there is no wall to measure; its distance is taken from the
// directions that met the wall, so that a ring vertex there lies where the
// wall would be.
#pragma once

#include <vector>

// Fills the distances of the directions not known. `angles` are the
// directions' angles round the ring (radians, ascending, within one turn);
// a distance is known where `known` is non-zero and it is above 0. Each gap
// takes the ellipse that fits the points of the known distances best (a
// plane through a point inside a round part cuts its wall in about that;
// with fewer than five points one centred on the ring's centre), scaled by
// how far the known distances either side of the gap stand off it, mixed
// by angle. Where no ellipse fits, or one swings out past half the least or
// twice the greatest known distance, the neighbours either side alone.
// Returns false, the distances unchanged, when none is known.
bool QvFillRingWall(const std::vector<float>& angles, std::vector<float>& distances,
                    const std::vector<char>& known);

// The weights of the known directions either side of direction k for its
// gap: `before` and `after` the nearest known ones round the ring (the same
// when only one is known), their weights mixed by angle and adding up to 1.
// False when none is known.
bool QvRingNeighbours(const std::vector<float>& angles, const std::vector<char>& known, int k,
                      int& before, int& after, float& weightBefore, float& weightAfter);
