# SimpleEdit's marquees and soft selection over large quad grids.
qv_add_bench(qv_bench_select ${CMAKE_CURRENT_LIST_DIR}/qv_bench_select.cpp)
