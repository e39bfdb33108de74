folvane_bench(bench_profile ${CMAKE_CURRENT_LIST_DIR}/bench_profile.cpp LIBS platform)
