# Toolchain of the Windows cross build: MinGW-w64 (posix threads) for x86_64, Qt and GoogleTest from the cache.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MDE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MDE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MDE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MDE_MINGW_TRIPLE}-windres)

# The folder scripts/install-windows-deps builds into; try_compile projects re-read this file, so it
# is found again from the environment or the same default rather than passed down.
if(NOT MDE_WINDOWS_ROOT)
  if(DEFINED ENV{MDE_WINDOWS_ROOT})
    set(MDE_WINDOWS_ROOT "$ENV{MDE_WINDOWS_ROOT}")
  elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(MDE_WINDOWS_ROOT "$ENV{XDG_CACHE_HOME}/music-data-editor/windows")
  else()
    set(MDE_WINDOWS_ROOT "$ENV{HOME}/.cache/music-data-editor/windows")
  endif()
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MDE_WINDOWS_ROOT)

# The MinGW sysroot and our own prefixes only: nothing of the Linux system's headers or libraries.
set(CMAKE_FIND_ROOT_PATH /usr/${MDE_MINGW_TRIPLE} ${MDE_WINDOWS_ROOT}/qt ${MDE_WINDOWS_ROOT}/gtest
  ${MDE_WINDOWS_ROOT}/rapidjson)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's build tools (moc, rcc, uic) are the Linux host's own, of the same Qt version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
