# Install rules: the two programs, and on Linux the desktop entry, AppStream metainfo, icons,
# manual pages, license, copyright and changelog under share/; on Windows Qt's runtime beside the
# executables.
include(GNUInstallDirs)
set(MDE_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

# On Windows everything stands in one folder: the programs, the DLLs they load, their plugins.
if(WIN32)
  set(MDE_BIN_DIR .)
else()
  set(MDE_BIN_DIR ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS music-data-editor music-data
  RUNTIME DESTINATION ${MDE_BIN_DIR}
  BUNDLE DESTINATION .)

if(WIN32 AND CMAKE_CROSSCOMPILING)
  install(FILES LICENSE DESTINATION .)
  # What windeployqt would copy, which a cross-built Qt lacks: the Qt libraries the programs
  # link, the plugins they load, the MinGW runtime, Qt's own Japanese texts.
  foreach(module Core Gui Widgets)
    install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION .)
  endforeach()
  set(mde_qt_plugins ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})
  install(FILES ${mde_qt_plugins}/platforms/qwindows.dll ${mde_qt_plugins}/platforms/qoffscreen.dll
    DESTINATION platforms)
  install(FILES ${mde_qt_plugins}/styles/qwindowsvistastyle.dll DESTINATION styles)
  install(FILES ${mde_qt_plugins}/imageformats/qico.dll DESTINATION imageformats)
  install(FILES ${MDE_MINGW_RUNTIME} DESTINATION .)
  # Qt's translations are the same files on every platform: the host's (qt6-translations-l10n).
  find_file(MDE_QTBASE_JA qtbase_ja.qm PATHS /usr/share/qt6/translations NO_CMAKE_FIND_ROOT_PATH
    NO_DEFAULT_PATH)
  if(NOT MDE_QTBASE_JA)
    message(FATAL_ERROR "qtbase_ja.qm not found (Debian: qt6-translations-l10n)")
  endif()
  install(FILES ${MDE_QTBASE_JA} DESTINATION translations)
  # Without it Qt would look for its plugins and translations one folder above the programs.
  install(FILES ${MDE_PACKAGING}/windows/qt.conf DESTINATION .)
  return()
endif()

if(WIN32)
  install(FILES LICENSE DESTINATION .)
  # Copies the Qt libraries, the platform plugin and Qt's translations beside the executables.
  if(Qt6_VERSION VERSION_LESS 6.5)
    qt_generate_deploy_app_script(TARGET music-data-editor FILENAME_VARIABLE mde_deploy_script)
  else()
    qt_generate_deploy_app_script(TARGET music-data-editor OUTPUT_SCRIPT mde_deploy_script)
  endif()
  install(SCRIPT ${mde_deploy_script})
  return()
endif()

configure_file(${MDE_PACKAGING}/music-data-editor.desktop.in
  ${CMAKE_BINARY_DIR}/packaging/${MDE_APP_ID}.desktop @ONLY)
configure_file(${MDE_PACKAGING}/music-data-editor.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/packaging/${MDE_APP_ID}.metainfo.xml @ONLY)

# Manual pages and the changelog go compressed, as Debian's policy and man expect: gzip -9 -n
# leaves no time stamp in them, so a rebuild makes the same bytes.
find_program(MDE_GZIP gzip REQUIRED)
function(mde_gzip input output)
  execute_process(COMMAND ${MDE_GZIP} -9 -n -c ${input} OUTPUT_FILE ${output}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${input} failed")
  endif()
endfunction()
foreach(page music-data music-data-editor)
  configure_file(${MDE_PACKAGING}/${page}.1.in ${CMAKE_BINARY_DIR}/packaging/${page}.1 @ONLY)
  mde_gzip(${CMAKE_BINARY_DIR}/packaging/${page}.1 ${CMAKE_BINARY_DIR}/packaging/${page}.1.gz)
endforeach()

# The changelog's date as RFC 2822 wants it, from MDE_RELEASE_DATE (Sakamoto's weekday rule).
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" mde_date "${MDE_RELEASE_DATE}")
math(EXPR mde_year "${CMAKE_MATCH_1}")
math(EXPR mde_month "${CMAKE_MATCH_2}")
math(EXPR mde_day "${CMAKE_MATCH_3}")
set(mde_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR mde_index "${mde_month} - 1")
list(GET mde_offsets ${mde_index} mde_offset)
set(mde_y ${mde_year})
if(mde_month LESS 3)
  math(EXPR mde_y "${mde_y} - 1")
endif()
math(EXPR mde_weekday
  "(${mde_y} + ${mde_y} / 4 - ${mde_y} / 100 + ${mde_y} / 400 + ${mde_offset} + ${mde_day}) % 7")
set(mde_weekdays Sun Mon Tue Wed Thu Fri Sat)
set(mde_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET mde_weekdays ${mde_weekday} mde_weekday_name)
list(GET mde_months ${mde_index} mde_month_name)
set(MDE_RELEASE_DATE_RFC2822
  "${mde_weekday_name}, ${mde_day} ${mde_month_name} ${mde_year} 00:00:00 +0000")
configure_file(${MDE_PACKAGING}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
mde_gzip(${CMAKE_BINARY_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)

# Debian's copyright file, in its machine-readable form, holding LICENSE as it stands.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE mde_license_lines)
set(MDE_LICENSE_BODY "")
foreach(line IN LISTS mde_license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(MDE_COPYRIGHT_HOLDERS "${CMAKE_MATCH_1}")
  endif()
  if(line STREQUAL "")
    set(line ".")
  endif()
  string(APPEND MDE_LICENSE_BODY " ${line}\n")
endforeach()
string(REGEX REPLACE "\n$" "" MDE_LICENSE_BODY "${MDE_LICENSE_BODY}")
if(NOT MDE_COPYRIGHT_HOLDERS)
  message(FATAL_ERROR "LICENSE has no \"Copyright (c) ...\" line")
endif()
configure_file(${MDE_PACKAGING}/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)

install(FILES ${CMAKE_BINARY_DIR}/packaging/${MDE_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${MDE_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${MDE_ICONS}/music-data-editor.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${MDE_APP_ID}.svg)
foreach(size ${MDE_ICON_SIZES})
  install(FILES ${MDE_ICONS}/music-data-editor-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${MDE_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/packaging/music-data.1.gz
  ${CMAKE_BINARY_DIR}/packaging/music-data-editor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES LICENSE ${CMAKE_BINARY_DIR}/packaging/copyright
  ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/music-data-editor)
# The tool's shell completions, where bash-completion and zsh look for packaged ones.
install(FILES ${MDE_PACKAGING}/completions/music-data.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME music-data)
install(FILES ${MDE_PACKAGING}/completions/_music-data
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
