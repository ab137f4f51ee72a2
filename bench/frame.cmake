# Frame time of the 3D view with a large reference against a minimal program
# drawing the same triangles from one vertex buffer. Opens a window: run it
# under a display, e.g. `xvfb-run -a -s "-screen 0 1600x1200x24" qv_bench_frame`.
if(TARGET qvgui)
  qv_add_bench(qv_bench_frame ${CMAKE_CURRENT_LIST_DIR}/qv_bench_frame.cpp)
  target_link_libraries(qv_bench_frame PRIVATE qvgui)
  target_compile_definitions(qv_bench_frame PRIVATE
    QV_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/Data/Samples")
endif()
