# Fails for a source that reaches past its layer, by RULE:
#   rapidjson     a program's source (under src/) includes RapidJSON: it is the tests' reference
#                 reader, and the programs are built without it
#   json_library  a source of the JSON library (src/json/) includes a header of the song table's
#                 rules (src/database/) or names the document's members: the song table's rules
#                 are built on the library, never the other way round
#   file_writes   a program's source outside the file library (src/fileio/) opens a file for
#                 writing (QFile, QSaveFile, QTemporaryFile, QLockFile, fopen, open(2), streams):
#                 the library is where links are refused, what was opened is checked, and the
#                 old file's identity is kept
#   cmake -DSOURCE_DIR=<source tree> -DRULE=<rule> -P this file
cmake_minimum_required(VERSION 3.25)
if(RULE STREQUAL "rapidjson")
  set(folder src)
  set(pattern "^[ \t]*#[ \t]*include[ \t]*[<\"]rapidjson/")
  set(summary "RapidJSON is included by the programs' sources (move it to tests/reference/)")
elseif(RULE STREQUAL "json_library")
  set(folder src/json)
  set(pattern "^[ \t]*#[ \t]*include[ \t]*\"database/|KEY_ORDER|KEY_TABLE|\"data_ver\"|\"data\"")
  set(summary "the JSON library knows of the song table")
elseif(RULE STREQUAL "file_writes")
  set(folder src)
  set(excluded src/fileio)
  # A write mode of QIODevice (also spelt through QFile or QFileDevice), the classes that create
  # files, the C and POSIX calls with a writing mode or flag, and the standard streams that write.
  set(pattern "(QIODevice|QFile|QFileDevice)::(WriteOnly|ReadWrite|Append|Truncate|NewOnly)|QSaveFile|QTemporaryFile|QLockFile|std::(o|)fstream|fopen[ \t]*\\(|freopen|O_(WRONLY|RDWR|CREAT|TRUNC|APPEND)|[^a-z_]creat[ \t]*\\(")
  set(summary "a file is opened for writing outside src/fileio (use the file library)")
endif()
if(NOT SOURCE_DIR OR NOT folder)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<dir> -DRULE=rapidjson|json_library|file_writes -P ${CMAKE_SCRIPT_MODE_FILE}")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
if(NOT files)
  message(FATAL_ERROR "no C++ files found under ${SOURCE_DIR}/${folder}")
endif()
set(faults "")
foreach(file IN LISTS files)
  if(excluded AND file MATCHES "^${SOURCE_DIR}/${excluded}/")
    continue()
  endif()
  file(STRINGS "${file}" lines REGEX "${pattern}")
  if(lines)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
    list(JOIN lines " | " shown)
    list(APPEND faults "${name}: ${shown}")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n  " listed)
  message(FATAL_ERROR "${summary}:\n  ${listed}")
endif()
