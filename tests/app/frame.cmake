# The main-window tests (test_frame_*.cpp) also need the frame library, the Qt test
# library and the GUI test helpers.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
file(GLOB frame_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/test_frame_*.cpp)
foreach(t ${frame_tests})
  get_filename_component(name ${t} NAME_WE)
  target_link_libraries(app_${name} PRIVATE frame ui_testsupport Qt6::Test)
endforeach()
