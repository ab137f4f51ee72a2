# A 2048 x 2048 normal-map bake from a 1.3-million-triangle reference: the
# reference octree, the cage and the ray-cast workers against a fixed anchor.
qv_add_bench(qv_bench_bake ${CMAKE_CURRENT_LIST_DIR}/qv_bench_bake.cpp)
