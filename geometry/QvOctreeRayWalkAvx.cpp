// The ray walks with the node test eight lanes wide, compiled for AVX (and
// without fused multiply-add, so that each operation rounds as in the
// four-lane walks). Called only where the CPU has AVX (QvOctreeRayTree.cpp
// asks); nothing here runs before.
#include "geometry/QvOctreeRayWalk.h"

#ifndef __AVX__
#error "compile this file with -mavx"
#endif

QvOctree::SearchWalk QvOctree::WideSearchWalk(int mode, bool any, bool zero) {
  return SearchWalkOf<true>(mode, any, zero);
}

QvOctree::CollectWalk QvOctree::WideCollectWalk(int mode, bool zero) {
  return CollectWalkOf<true>(mode, zero);
}
