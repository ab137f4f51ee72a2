# Scene files: load a scene (XML ".qvs" with its reference, the text form, or
# an OBJ to import) and save it in the format of the output's extension.
qv_add_bench(qv_bench_scene ${CMAKE_CURRENT_LIST_DIR}/qv_bench_scene.cpp)
