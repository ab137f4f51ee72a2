# A whole Draw evaluation (a loft and sweeps) into an empty scene and into
# scenes of 50k and 200k vertices, display rebuilt as the view does.
qv_add_bench(qv_bench_draw_eval ${CMAKE_CURRENT_LIST_DIR}/qv_bench_draw_eval.cpp)
