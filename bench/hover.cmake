# SimpleEdit's hover update with the partner search, per pointer move.
qv_add_bench(qv_bench_hover ${CMAKE_CURRENT_LIST_DIR}/qv_bench_hover.cpp)
