# Surface picks under the pointer (a view ray through the reference octree)
# against Embree's nearest hit for the same rays.
find_package(embree 3 CONFIG QUIET)
if(NOT embree_FOUND)
  message(STATUS "Embree 3 not found: qv_bench_pick is skipped")
else()
  qv_add_bench(qv_bench_pick
    ${CMAKE_CURRENT_LIST_DIR}/qv_bench_pick.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qv_bench_octree_embree.cpp)
  target_link_libraries(qv_bench_pick PRIVATE embree)
endif()
