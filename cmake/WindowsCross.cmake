# The Windows build made on Linux: Wine runs its tests, and the install rules copy the runtime that
# windeployqt would (a cross-built Qt has no windeployqt).

# The MinGW runtime the programs load, found where the compiler keeps it.
set(MDE_MINGW_RUNTIME)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "the MinGW runtime ${dll} is not where ${CMAKE_CXX_COMPILER} says")
  endif()
  list(APPEND MDE_MINGW_RUNTIME ${path})
endforeach()

# Wine, with a prefix of this build's own, runs every program the build or the tests start.
find_program(MDE_WINE NAMES wine64 wine REQUIRED)
set(MDE_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "Wine prefix of this build's tests")
set(mde_wine_path "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
foreach(dll ${MDE_MINGW_RUNTIME})
  get_filename_component(dir ${dll} DIRECTORY)
  list(APPEND mde_wine_path ${dir})
endforeach()
list(REMOVE_DUPLICATES mde_wine_path)
list(TRANSFORM mde_wine_path PREPEND "Z:")
string(REPLACE ";" "\\;" MDE_WINE_PATH "${mde_wine_path}")
set(MDE_WINE_FONTS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
  /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
  /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf)
string(REPLACE ";" " " MDE_WINE_FONTS "${MDE_WINE_FONTS}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
  WORLD_EXECUTE)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()
# The test programs are listed when CTest runs (under Wine, started by make windows-test), not
# while building: the build needs no Wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
