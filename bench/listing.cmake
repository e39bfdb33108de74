folvane_bench(bench_listing ${CMAKE_CURRENT_SOURCE_DIR}/bench_listing.cpp LIBS filewin)
