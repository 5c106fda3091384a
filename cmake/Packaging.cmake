# CPack: a .deb on Linux, a portable ZIP on Windows, a drag-and-drop disk image on macOS.
set(CPACK_PACKAGE_NAME music-data-editor)
set(CPACK_PACKAGE_VENDOR "The music_data.json editor developers")
set(CPACK_PACKAGE_CONTACT "${MDE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor for a rhythm game's song table (music_data.json)")
# The lines as the package's description shows them: Debian's tools want them under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A desktop editor for music_data.json, the song table of a rhythm game: search"
  "and sort the songs, edit one in a form, add songs with a free song number,"
  "fill title, genre and artist from a BMS chart, and save the canonical form"
  "with a backup of the old file. The music-data tool checks and normalises the"
  "same files from scripts.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}")

if(WIN32)
  # Portable: unpacked into any folder the user can write (the editor writes app.log and
  # config.json into its working folder); and an installer where makensis is at hand.
  set(CPACK_GENERATOR ZIP)
  find_program(MDE_MAKENSIS makensis)
  if(MDE_MAKENSIS)
    list(APPEND CPACK_GENERATOR NSIS)
    include(NsisInstaller)
  endif()
elseif(APPLE)
  set(CPACK_GENERATOR DragNDrop)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Japanese texts need a Japanese font; Qt's own texts in Japanese come with its translations.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, qt6-translations-l10n")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-noto-color-emoji")
endif()
include(CPack)
