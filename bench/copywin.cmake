if(TARGET ui_testsupport)
  folvane_bench(bench_copy_windows ${CMAKE_CURRENT_LIST_DIR}/bench_copy_windows.cpp LIBS filewin ui_testsupport)
endif()
