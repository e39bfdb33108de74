folvane_bench(bench_lha ${CMAKE_CURRENT_LIST_DIR}/bench_lha.cpp LIBS ${CMAKE_DL_LIBS})
target_compile_definitions(bench_lha PRIVATE LHA_DLL="$<TARGET_FILE:lhadll>"
  LHA_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/lha/data")
add_dependencies(bench_lha lhadll)
