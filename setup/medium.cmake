# Folvane's own installation medium in build/medium/: the script SETUP.INI (CP932,
# CR LF), the installer SETUP, the program FOLVANE, the archive library LHA.DLL (when it
# is built), the help file FOLVANE.HLP and the templates under FORM\.
set(medium_dir ${PROJECT_BINARY_DIR}/medium)
set(machine_files ${PROJECT_SOURCE_DIR}/resources/machine/drive_c/FOLVANE)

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
  COMMAND ${CMAKE_COMMAND} -E copy ${machine_files}/FOLVANE.HLP ${medium_dir}/FOLVANE.HLP
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${machine_files}/FORM ${medium_dir}/FORM)
set(medium_depends setup folvane ${CMAKE_CURRENT_BINARY_DIR}/SETUP.INI.utf8)
if(TARGET lhadll)
  list(APPEND medium_commands COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:lhadll> ${medium_dir}/LHA.DLL)
  list(APPEND medium_depends lhadll)
endif()

add_custom_command(OUTPUT ${medium_dir}/SETUP.INI ${medium_commands}
  DEPENDS ${medium_depends} ${machine_files}/FOLVANE.HLP
  COMMENT "Installation medium in ${medium_dir}" VERBATIM)
add_custom_target(medium ALL DEPENDS ${medium_dir}/SETUP.INI)
