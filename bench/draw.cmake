# Draw's sweep rings, walked and built, per ring in scenes of 50k and 200k vertices.
qv_add_bench(qv_bench_draw ${CMAKE_CURRENT_LIST_DIR}/qv_bench_draw.cpp)
