folvane_bench(bench_alias ${CMAKE_CURRENT_LIST_DIR}/bench_alias.cpp LIBS platform)
