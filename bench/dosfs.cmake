folvane_bench(bench_dosfs ${CMAKE_CURRENT_LIST_DIR}/bench_dosfs.cpp LIBS platform)
