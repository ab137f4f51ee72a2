# Undo history: the cost of taking and restoring a full snapshot of a
# 50k-face scene, against a plain copy of its arrays.
qv_add_bench(qv_bench_history ${CMAKE_CURRENT_LIST_DIR}/qv_bench_history.cpp)
