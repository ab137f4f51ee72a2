# The pick of the surface seen from outside against the plain pick, per
# pointer move over a scan-like reference with holes and a shell inside.
qv_add_bench(qv_bench_seen_pick ${CMAKE_CURRENT_LIST_DIR}/qv_bench_seen_pick.cpp)
