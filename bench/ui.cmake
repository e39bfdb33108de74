# The owner-drawn list with 100 000 lines: filling, appending line by line, scrolling.
if(TARGET ui)
  folvane_bench(bench_ui ${CMAKE_CURRENT_LIST_DIR}/bench_ui.cpp LIBS ui)
endif()
