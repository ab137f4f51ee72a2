# Scene files: load a scene (XML ".qvs" with its reference, the text form, or
# an OBJ to import) and save it in the format of the output's extension.
qv_add_bench(qv_bench_scene ${CMAKE_CURRENT_LIST_DIR}/qv_bench_scene.cpp)

if(QV_BUILD_TESTS)
  add_test(NAME bench_scene_make
           COMMAND ${CMAKE_SOURCE_DIR}/tests/bench/scene_make_test.sh $<TARGET_FILE:qv_bench_scene>)
  set_tests_properties(bench_scene_make PROPERTIES LABELS "core" TIMEOUT 120)
endif()
