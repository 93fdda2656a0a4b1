# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where (the programs install themselves in src/app and src/cli). The
# Debian packages are built by debian/rules from this installation: kavio takes the window and its
# desktop files, kavio-cli the command line with its shell completions (debian/*.install).
# Man pages go in uncompressed; the package tools compress them.

# The version is set once in CMakeLists.txt; the files that must repeat it are checked against it
# here, so that a new version cannot be packaged with an old changelog, release entry or man page.
string(REPLACE "." "\\." kavio_version_re "${KAVIO_FILE_VERSION}")
file(STRINGS ${KAVIO_SOURCE_DIR}/debian/changelog kavio_changelog_top LIMIT_COUNT 1)
if(NOT kavio_changelog_top MATCHES "^kavio \\(${kavio_version_re}\\) ")
  message(FATAL_ERROR "debian/changelog: the newest entry is not version ${KAVIO_FILE_VERSION}")
endif()
file(READ ${KAVIO_SOURCE_DIR}/resources/de.kavio.Kavio.metainfo.xml kavio_metainfo)
if(NOT kavio_metainfo MATCHES "<release version=\"${kavio_version_re}\"")
  message(FATAL_ERROR "resources/de.kavio.Kavio.metainfo.xml: no release entry for version ${KAVIO_FILE_VERSION}")
endif()
# The man pages: English in docs/, German in docs/de/ (installed to man1 and de/man1).
foreach(page kavio kavio-cli de/kavio de/kavio-cli)
  file(STRINGS ${KAVIO_SOURCE_DIR}/docs/${page}.1 kavio_th REGEX "^\\.TH ")
  if(NOT kavio_th MATCHES "\"Kavio ${kavio_version_re}\"")
    message(FATAL_ERROR "docs/${page}.1: the .TH line does not name Kavio ${KAVIO_FILE_VERSION}")
  endif()
endforeach()

# Where the shell completions go: bash-completion's and fish's own folders, zsh's site folder
# (Debian's packages use zsh's vendor folder; debian/rules says so).
set(KAVIO_BASH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions CACHE STRING
    "Folder of bash completions, relative to the prefix")
set(KAVIO_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/site-functions CACHE STRING
    "Folder of zsh completions, relative to the prefix")
set(KAVIO_FISH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d CACHE STRING
    "Folder of fish completions, relative to the prefix")

set(kavio_completions ${KAVIO_SOURCE_DIR}/completions)
install(FILES ${KAVIO_SOURCE_DIR}/docs/kavio-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
install(FILES ${KAVIO_SOURCE_DIR}/docs/de/kavio-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1 COMPONENT cli)
install(FILES ${kavio_completions}/kavio-cli.bash DESTINATION ${KAVIO_BASH_COMPLETION_DIR} RENAME kavio-cli
        COMPONENT cli)
install(FILES ${kavio_completions}/_kavio-cli DESTINATION ${KAVIO_ZSH_COMPLETION_DIR} COMPONENT cli)
install(FILES ${kavio_completions}/kavio-cli.fish DESTINATION ${KAVIO_FISH_COMPLETION_DIR} COMPONENT cli)

if(TARGET kavio)
  set(kavio_resources ${KAVIO_SOURCE_DIR}/resources)
  install(FILES ${kavio_resources}/de.kavio.Kavio.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT window)
  # AppStream takes screenshots only from the web: with KAVIO_SCREENSHOT_URL (where
  # docs/screenshot.png is published) the installed data names it as the default screenshot.
  set(KAVIO_SCREENSHOT_URL "" CACHE STRING "Web address of docs/screenshot.png, for the AppStream data (empty: none)")
  set(kavio_metainfo_out ${CMAKE_BINARY_DIR}/de.kavio.Kavio.metainfo.xml)
  if(KAVIO_SCREENSHOT_URL)
    string(REPLACE "  <content_rating" "  <screenshots>
    <screenshot type=\"default\">
      <caption>The current names and times on the left, the new ones on the right</caption>
      <caption xml:lang=\"de\">Die jetzigen Namen und Zeiten links, die neuen rechts</caption>
      <image type=\"source\" width=\"1018\" height=\"605\">${KAVIO_SCREENSHOT_URL}</image>
    </screenshot>
  </screenshots>
  <content_rating" kavio_metainfo "${kavio_metainfo}")
  endif()
  file(CONFIGURE OUTPUT ${kavio_metainfo_out} CONTENT "${kavio_metainfo}" @ONLY)
  install(FILES ${kavio_metainfo_out} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT window)
  # The folder actions of the file managers: Dolphin's service menu and Nemo's action. They offer
  # Kavio in a folder's context menu and never make it the program that opens folders.
  install(FILES ${kavio_resources}/filemanager/de.kavio.Kavio.servicemenu.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus COMPONENT window)
  install(FILES ${kavio_resources}/filemanager/kavio.nemo_action DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions
          COMPONENT window)
  install(FILES ${kavio_resources}/icons/kavio.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          COMPONENT window)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${kavio_resources}/icons/kavio-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kavio.png COMPONENT window)
  endforeach()
  install(FILES ${KAVIO_SOURCE_DIR}/docs/kavio.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT window)
  install(FILES ${KAVIO_SOURCE_DIR}/docs/de/kavio.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1 COMPONENT window)
endif()

# The soname of the libzip that is loaded at run time, for the packages' dependency (debian/rules).
file(WRITE ${CMAKE_BINARY_DIR}/libzip-soname "${KAVIO_LIBZIP_SONAME}\n")
