# The main window, the child-window registry, the main-window commands and the start
# steps that need the windows. Included from app/CMakeLists.txt.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_library(frame STATIC
  ${CMAKE_CURRENT_LIST_DIR}/arrange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/arrange.h
  ${CMAKE_CURRENT_LIST_DIR}/childform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/childform.h
  ${CMAKE_CURRENT_LIST_DIR}/commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogparts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogparts.h
  ${CMAKE_CURRENT_LIST_DIR}/fontadapt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fontadapt.h
  ${CMAKE_CURRENT_LIST_DIR}/frmAbout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmAbout.h
  ${CMAKE_CURRENT_LIST_DIR}/frmFukidashi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmFukidashi.h
  ${CMAKE_CURRENT_LIST_DIR}/frmMDI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmMDI.h
  ${CMAKE_CURRENT_LIST_DIR}/layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout.h
  ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry.h
  ${CMAKE_CURRENT_LIST_DIR}/windowstart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windowstart.h)
set_target_properties(frame PROPERTIES AUTOMOC ON)
target_link_libraries(frame PUBLIC app ui names platform Qt6::Widgets)
