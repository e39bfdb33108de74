folvane_bench(bench_lha ${CMAKE_CURRENT_LIST_DIR}/bench_lha.cpp LIBS ${CMAKE_DL_LIBS})
target_compile_definitions(bench_lha PRIVATE LHA_DLL="$<TARGET_FILE:lhadll>")
add_dependencies(bench_lha lhadll)
