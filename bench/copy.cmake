folvane_bench(bench_copy ${CMAKE_CURRENT_LIST_DIR}/bench_copy.cpp LIBS fileops)
