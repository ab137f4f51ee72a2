# Reference octree: build against Embree's BVH, rays against Embree, nearest
# points against CGAL's AABB tree. CGAL stays in one file of its own.
find_package(embree 3 CONFIG QUIET)
find_path(QV_CGAL_INCLUDE CGAL/AABB_tree.h)
find_path(QV_BOOST_INCLUDE boost/version.hpp)
if(NOT embree_FOUND)
  message(STATUS "Embree 3 not found: qv_bench_octree is skipped")
elseif(NOT QV_CGAL_INCLUDE OR NOT QV_BOOST_INCLUDE)
  message(STATUS "CGAL not found: qv_bench_octree is skipped")
else()
  qv_add_bench(qv_bench_octree
    ${CMAKE_CURRENT_LIST_DIR}/qv_bench_octree.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qv_bench_octree_embree.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qv_bench_octree_cgal.cpp)
  target_include_directories(qv_bench_octree PRIVATE ${QV_CGAL_INCLUDE} ${QV_BOOST_INCLUDE})
  target_link_libraries(qv_bench_octree PRIVATE embree)
  target_compile_definitions(qv_bench_octree PRIVATE
    QV_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/Data/Samples")
  # CGAL's headers warn under -Wextra; they are not our code.
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/qv_bench_octree_cgal.cpp
    PROPERTIES COMPILE_OPTIONS "-w")
endif()
