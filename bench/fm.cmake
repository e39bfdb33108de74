if(TARGET ui_testsupport)
  folvane_bench(bench_frmFm ${CMAKE_CURRENT_LIST_DIR}/bench_frmFm.cpp LIBS filewin ui_testsupport)
endif()
