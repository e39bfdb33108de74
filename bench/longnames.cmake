folvane_bench(bench_longnames ${CMAKE_CURRENT_LIST_DIR}/bench_longnames.cpp LIBS names)
