# Install rules: the two programs, and on Linux the desktop entry, AppStream metainfo, icons,
# man page and license under share/; on Windows Qt's runtime beside the executables.
include(GNUInstallDirs)
set(MDE_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(MDE_ICONS ${MDE_PACKAGING}/icons)
set(MDE_ICON_SIZES 48 64 128 256)

install(TARGETS music-data-editor music-data
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  BUNDLE DESTINATION .)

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
