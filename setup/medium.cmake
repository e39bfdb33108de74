# Folvane's own installation medium in build/medium/: the script SETUP.INI (CP932,
# CR LF), the installer SETUP, the program FOLVANE, the archive library LHA.DLL (when it
# is built), the help file FOLVANE.HLP, the settings file FOLVANE.INI (the display names
# of the templates) and the templates under FORM\, as a new machine has them.
set(medium_dir ${PROJECT_BINARY_DIR}/medium)
set(machine_files ${PROJECT_SOURCE_DIR}/resources/machine/drive_c/FOLVANE)

file(GLOB templates CONFIGURE_DEPENDS RELATIVE ${machine_files}/FORM ${machine_files}/FORM/*)
list(FILTER templates EXCLUDE REGEX "^\\.")
list(SORT templates)
set(app_files FOLVANE FOLVANE.HLP FOLVANE.INI)
foreach(t ${templates})
  list(APPEND app_files "FORM\\${t}")
endforeach()
list(LENGTH app_files n)
set(FOLVANE_MEDIUM_APPDIR "File=${n}\n")
set(i 0)
foreach(f ${app_files})
  math(EXPR i "${i} + 1")
  string(APPEND FOLVANE_MEDIUM_APPDIR "${i}=${f}\n")
endforeach()

if(TARGET lhadll)
  set(FOLVANE_MEDIUM_SYSDIR "\n[SysDir]\nFile=1\n1=LHA.DLL\n")
else()
  set(FOLVANE_MEDIUM_SYSDIR "")
endif()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/medium/SETUP.INI.in ${CMAKE_CURRENT_BINARY_DIR}/SETUP.INI.utf8 @ONLY)

set(medium_commands
  COMMAND ${CMAKE_COMMAND} -E make_directory ${medium_dir}/FORM
  COMMAND sh -c "sed 's/$/\\r/' '${CMAKE_CURRENT_BINARY_DIR}/SETUP.INI.utf8' | iconv -f UTF-8 -t CP932 > '${medium_dir}/SETUP.INI'"
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:setup> ${medium_dir}/SETUP
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:folvane> ${medium_dir}/FOLVANE
  COMMAND ${CMAKE_COMMAND} -E copy ${machine_files}/FOLVANE.HLP ${machine_files}/FOLVANE.INI ${medium_dir}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${machine_files}/FORM ${medium_dir}/FORM)
set(medium_depends setup folvane ${CMAKE_CURRENT_BINARY_DIR}/SETUP.INI.utf8)
if(TARGET lhadll)
  list(APPEND medium_commands COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:lhadll> ${medium_dir}/LHA.DLL)
  list(APPEND medium_depends lhadll)
endif()

add_custom_command(OUTPUT ${medium_dir}/SETUP.INI ${medium_commands}
  DEPENDS ${medium_depends} ${machine_files}/FOLVANE.HLP ${machine_files}/FOLVANE.INI
  COMMENT "Installation medium in ${medium_dir}" VERBATIM)
add_custom_target(medium ALL DEPENDS ${medium_dir}/SETUP.INI)
