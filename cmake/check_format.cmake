# Fails when a C++ file of the project differs from what clang-format makes of it:
#   cmake -DCLANG_FORMAT=... -DSOURCE_DIR=... -P check_format.cmake
# The file list is read when the test runs, so a new file is checked without a CMake change.
file(GLOB_RECURSE files LIST_DIRECTORIES false
  "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h"
  "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/tests/*.h"
  "${SOURCE_DIR}/bench/*.cpp" "${SOURCE_DIR}/bench/*.h"
  "${SOURCE_DIR}/fuzz/*.cpp" "${SOURCE_DIR}/fuzz/*.h")
list(FILTER files EXCLUDE REGEX "/tests/data/")
if(NOT files)
  message(FATAL_ERROR "no C++ files found under ${SOURCE_DIR}")
endif()
execute_process(
  COMMAND "${CLANG_FORMAT}" --dry-run --Werror --style=file ${files}
  WORKING_DIRECTORY "${SOURCE_DIR}"
  RESULT_VARIABLE status
  ERROR_VARIABLE findings)
if(NOT status EQUAL 0)
  # One line a file, not one a finding: the fix is clang-format -i on each.
  string(REGEX MATCHALL "[^\n]*:[0-9]+:[0-9]+: error" places "${findings}")
  set(differing "")
  foreach(place IN LISTS places)
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error$" "" file "${place}")
    list(APPEND differing "${file}")
  endforeach()
  list(REMOVE_DUPLICATES differing)
  list(JOIN differing "\n  " differing)
  message(FATAL_ERROR "these files differ from .clang-format (clang-format -i fixes them):\n  ${differing}")
endif()
list(LENGTH files checked)
message(STATUS "${checked} files keep .clang-format")
