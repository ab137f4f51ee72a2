# Catmull-Clark subdivision: the preview's level loop to level 4 on one
# thread against a fixed anchor, and the peak memory of a level-5 run.
qv_add_bench(qv_bench_subdiv ${CMAKE_CURRENT_LIST_DIR}/qv_bench_subdiv.cpp)
