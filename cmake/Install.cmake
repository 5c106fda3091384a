# Install rules: the two programs, and on Linux the desktop entry, AppStream metainfo, icons,
# man page and license under share/; on Windows Qt's runtime beside the executables.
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
configure_file(${MDE_PACKAGING}/music-data.1.in ${CMAKE_BINARY_DIR}/packaging/music-data.1 @ONLY)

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
install(FILES ${CMAKE_BINARY_DIR}/packaging/music-data.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/music-data-editor)
# The tool's shell completions, where bash-completion and zsh look for packaged ones.
install(FILES ${MDE_PACKAGING}/completions/music-data.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME music-data)
install(FILES ${MDE_PACKAGING}/completions/_music-data
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
