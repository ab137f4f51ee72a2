// The comparison libraries of the octree benchmark behind plain functions, so
// that each heavy header is compiled in one file of its own.
#pragma once

#include <cstddef>

// Embree 3: a BVH over the triangles (positions: 3 floats per vertex,
// triangles: 3 0-based vertex numbers each).
struct QvEmbreeScene;
QvEmbreeScene* QvEmbreeCreate(const float* positions, size_t vertexCount, const int* triangles,
                              size_t triangleCount, bool allHits = false);
// Builds the BVH (all cores, as Embree does by default); returns seconds.
double QvEmbreeCommit(QvEmbreeScene* scene);
// Nearest hit with t > 0 of each ray (origin, direction: 3 floats each), on
// the calling thread; t[i] < 0 and triangle[i] = -1 on a miss.
void QvEmbreeCast(QvEmbreeScene* scene, const float* origins, const float* directions, size_t count,
                  float* t, int* triangle);
// The nearest hit with |t| < maxDistance on either side of the origin, as two
// casts (forward and backward, each within maxDistance), the smaller |t| kept
// (negative behind); t[i] = 0 and triangle[i] = -1 on a miss.
void QvEmbreeCastBothSides(QvEmbreeScene* scene, const float* origins, const float* directions,
                           size_t count, float maxDistance, float* t, int* triangle);
// Occlusion (rtcOccluded1) of each ray for t > 0: occluded[i] 1 or 0.
void QvEmbreeOcclude(QvEmbreeScene* scene, const float* origins, const float* directions,
                     size_t count, int* occluded);
// Every hit with t > 0 of each ray, gathered by an intersection filter that
// records each hit and rejects it so that the search goes on; hits[i] is the
// number found for ray i. The scene must have been made with allHits set.
void QvEmbreeAllHits(QvEmbreeScene* scene, const float* origins, const float* directions,
                     size_t count, int* hits);
void QvEmbreeDestroy(QvEmbreeScene* scene);

// CGAL: AABB tree with accelerated distance queries.
struct QvCgalTree;
// Builds the tree and its distance-query acceleration; seconds in *seconds.
QvCgalTree* QvCgalCreate(const float* positions, const int* triangles, size_t triangleCount,
                         double* seconds);
// Closest point (3 doubles each) and its squared distance, on the calling
// thread.
void QvCgalClosest(QvCgalTree* tree, const float* points, size_t count, double* closest,
                   double* distance2);
void QvCgalDestroy(QvCgalTree* tree);
