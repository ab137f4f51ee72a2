# The built-in mesh commands through the headless dispatcher on a 50k-face
# and a 200k-face scene: local commands should not grow with the mesh.
qv_add_bench(qv_bench_commands ${CMAKE_CURRENT_LIST_DIR}/qv_bench_commands.cpp)
