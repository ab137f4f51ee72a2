# Reference loading: our OBJ/PLY load against tinyobjloader, and the generator
# of large test references.
qv_add_bench(qv_bench_load ${CMAKE_CURRENT_LIST_DIR}/qv_bench_load.cpp)
qv_add_bench(qv_gen_mesh ${CMAKE_CURRENT_LIST_DIR}/qv_gen_mesh.cpp)

find_package(tinyobjloader CONFIG QUIET)
if(TARGET tinyobjloader::tinyobjloader)
  target_link_libraries(qv_bench_load PRIVATE tinyobjloader::tinyobjloader)
  target_compile_definitions(qv_bench_load PRIVATE QV_HAVE_TINYOBJ=1)
else()
  message(STATUS "tinyobjloader not found: qv_bench_load is built without --vs-tinyobj")
endif()
