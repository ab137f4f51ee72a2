# One Brush dab (gather, relax, reprojection, position update) on 50k and
# 200k vertex scenes over a 1M-triangle reference.
qv_add_bench(qv_bench_brush ${CMAKE_CURRENT_LIST_DIR}/qv_bench_brush.cpp)
