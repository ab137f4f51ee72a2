// The comparison libraries of the octree benchmark behind plain functions, so
// that each heavy header is compiled in one file of its own.
#pragma once

#include <cstddef>

// Embree 3: a BVH over the triangles (positions: 3 floats per vertex,
// triangles: 3 0-based vertex numbers each).
struct QvEmbreeScene;
QvEmbreeScene* QvEmbreeCreate(const float* positions, size_t vertexCount, const int* triangles,
                              size_t triangleCount);
// Builds the BVH (all cores, as Embree does by default); returns seconds.
double QvEmbreeCommit(QvEmbreeScene* scene);
// Nearest hit with t > 0 of each ray (origin, direction: 3 floats each), on
// the calling thread; t[i] < 0 and triangle[i] = -1 on a miss.
void QvEmbreeCast(QvEmbreeScene* scene, const float* origins, const float* directions, size_t count,
                  float* t, int* triangle);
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
