# The Windows installer (CPack's NSIS generator): per user when started normally, for all users
# when started as administrator; a Start-menu entry whose working folder is the user's own.
set(MDE_DISPLAY_NAME "music_data.json Editor")
set(CPACK_PACKAGE_INSTALL_DIRECTORY music-data-editor)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY music-data-editor)
set(CPACK_NSIS_PACKAGE_NAME "${MDE_DISPLAY_NAME}")
set(CPACK_NSIS_DISPLAY_NAME "${MDE_DISPLAY_NAME}")
set(CPACK_NSIS_MUI_ICON ${MDE_ICONS}/music-data-editor.ico)
set(CPACK_NSIS_MUI_UNIICON ${MDE_ICONS}/music-data-editor.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME music-data-editor.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
# The editor writes app.log and config.json into its working folder, and the program folder is
# not writable: the entry starts it in %APPDATA%\music-data-editor, which the shell expands for
# whoever starts it (NSIS would expand it once, for the installing user). The installer creates
# that folder for the installing user only.
# The NSIS code below reaches the installer script as written.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_NSIS_CREATE_ICONS_EXTRA "
  Push $0
  StrCpy $0 $OUTDIR
  SetShellVarContext current
  CreateDirectory '$APPDATA\\music-data-editor'
  StrCmp $SV_ALLUSERS 'AllUsers' 0 +2
    SetShellVarContext all
  StrCpy $OUTDIR '%APPDATA%\\music-data-editor'
  CreateShortCut '$SMPROGRAMS\\$STARTMENU_FOLDER\\${MDE_DISPLAY_NAME}.lnk' '$INSTDIR\\music-data-editor.exe'
  StrCpy $OUTDIR $0
  Pop $0")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "
  Delete '$SMPROGRAMS\\$MUI_TEMP\\${MDE_DISPLAY_NAME}.lnk'")

# "Open with" for .json: a file type of the editor's own, listed among the types that may open
# .json, and the program's entry under Applications. The default program of .json stays whose it
# was: its default value is neither read nor written, and the uninstaller takes back only these.
set(MDE_NSIS_PROGID "${MDE_APP_ID}.json")
set(mde_classes "Software\\Classes")
set(mde_command "\"$INSTDIR\\music-data-editor.exe\" \"%1\"")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
  WriteRegStr SHCTX '${mde_classes}\\${MDE_NSIS_PROGID}' '' 'JSON (${MDE_DISPLAY_NAME})'
  WriteRegStr SHCTX '${mde_classes}\\${MDE_NSIS_PROGID}\\DefaultIcon' '' '$INSTDIR\\music-data-editor.exe,0'
  WriteRegStr SHCTX '${mde_classes}\\${MDE_NSIS_PROGID}\\shell\\open\\command' '' '${mde_command}'
  WriteRegStr SHCTX '${mde_classes}\\.json\\OpenWithProgids' '${MDE_NSIS_PROGID}' ''
  WriteRegStr SHCTX '${mde_classes}\\Applications\\music-data-editor.exe' 'FriendlyAppName' '${MDE_DISPLAY_NAME}'
  WriteRegStr SHCTX '${mde_classes}\\Applications\\music-data-editor.exe\\SupportedTypes' '.json' ''
  WriteRegStr SHCTX '${mde_classes}\\Applications\\music-data-editor.exe\\shell\\open\\command' '' '${mde_command}'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  DeleteRegValue SHCTX '${mde_classes}\\.json\\OpenWithProgids' '${MDE_NSIS_PROGID}'
  DeleteRegKey SHCTX '${mde_classes}\\${MDE_NSIS_PROGID}'
  DeleteRegKey SHCTX '${mde_classes}\\Applications\\music-data-editor.exe'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'")

# CMake's own installer script, with three changes: it asks for no elevation (an administrator
# starts it elevated to install for all users), it is a 64-bit program like the ones it installs,
# and a per-user install goes under the user's local programs folder rather than the documents.
set(mde_template ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in)
file(READ ${mde_template} mde_nsis)
set(mde_edits
  "RequestExecutionLevel admin" "RequestExecutionLevel user\n  Target amd64-unicode"
  "StrCpy $INSTDIR \"$DOCUMENTS\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\""
  "StrCpy $INSTDIR \"$LOCALAPPDATA\\Programs\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\"")
list(LENGTH mde_edits n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET mde_edits ${i} from)
  list(GET mde_edits ${j} to)
  string(FIND "${mde_nsis}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${mde_template} has no \"${from}\" any more: update cmake/NsisInstaller.cmake")
  endif()
  string(REPLACE "${from}" "${to}" mde_nsis "${mde_nsis}")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/nsis/NSIS.template.in "${mde_nsis}")
list(PREPEND CPACK_MODULE_PATH ${CMAKE_BINARY_DIR}/nsis)
