# Draw's section trace on a million-triangle torus; the lead's qv_bench_draw
# calls QvRunDrawTraceBench, this target runs it alone.
qv_add_bench(qv_bench_draw_trace ${CMAKE_CURRENT_LIST_DIR}/qv_bench_draw_trace.cpp)
target_compile_definitions(qv_bench_draw_trace PRIVATE QV_DRAW_TRACE_MAIN)
