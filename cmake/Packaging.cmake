# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where, in two components, and the two Debian packages CPack builds
# from them (one package per component):
#   kavio      component "window": the window, its desktop entry, AppStream data, icons, kavio(1)
#   kavio-cli  component "cli": the command line and kavio-cli(1); it links no GUI library
# Both carry the machine-readable copyright file and the Debian changelog in /usr/share/doc/PACKAGE.
# Man pages and changelog are compressed with `gzip -9n` (no name or time stamp inside, so the same
# sources give the same package).

set(kavio_package_dir ${KAVIO_SOURCE_DIR}/resources/package)
set(kavio_gz_dir ${CMAKE_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${kavio_gz_dir})

# The version is set once in CMakeLists.txt; the files that must repeat it are checked against it
# here, so that a new version cannot be packaged with an old changelog, release entry or man page.
string(REPLACE "." "\\." kavio_version_re "${KAVIO_FILE_VERSION}")
file(STRINGS ${kavio_package_dir}/changelog kavio_changelog_top LIMIT_COUNT 1)
if(NOT kavio_changelog_top MATCHES "^kavio \\(${kavio_version_re}\\) ")
  message(FATAL_ERROR "resources/package/changelog: the newest entry is not version ${KAVIO_FILE_VERSION}")
endif()
file(READ ${KAVIO_SOURCE_DIR}/resources/de.kavio.Kavio.metainfo.xml kavio_metainfo)
if(NOT kavio_metainfo MATCHES "<release version=\"${kavio_version_re}\"")
  message(FATAL_ERROR "resources/de.kavio.Kavio.metainfo.xml: no release entry for version ${KAVIO_FILE_VERSION}")
endif()
foreach(page kavio kavio-cli)
  file(STRINGS ${KAVIO_SOURCE_DIR}/docs/${page}.1 kavio_th REGEX "^\\.TH ")
  if(NOT kavio_th MATCHES "\"Kavio ${kavio_version_re}\"")
    message(FATAL_ERROR "docs/${page}.1: the .TH line does not name Kavio ${KAVIO_FILE_VERSION}")
  endif()
endforeach()

# kavio_gzip(SOURCE NAME): SOURCE compressed to ${kavio_gz_dir}/NAME.gz, made by the default build.
set(kavio_gz_files)
function(kavio_gzip source name)
  set(out ${kavio_gz_dir}/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${source} ${out}
    DEPENDS ${source} VERBATIM)
  set(kavio_gz_files ${kavio_gz_files} ${out} PARENT_SCOPE)
endfunction()
kavio_gzip(${KAVIO_SOURCE_DIR}/docs/kavio.1 kavio.1)
kavio_gzip(${KAVIO_SOURCE_DIR}/docs/kavio-cli.1 kavio-cli.1)
kavio_gzip(${kavio_package_dir}/changelog changelog)
add_custom_target(kavio_package_files ALL DEPENDS ${kavio_gz_files})

set(kavio_components cli)
install(FILES ${kavio_gz_dir}/kavio-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
install(FILES ${kavio_package_dir}/copyright ${kavio_gz_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kavio-cli COMPONENT cli)

if(TARGET kavio)
  list(APPEND kavio_components window)
  install(FILES ${KAVIO_SOURCE_DIR}/resources/de.kavio.Kavio.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
  install(FILES ${KAVIO_SOURCE_DIR}/resources/de.kavio.Kavio.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT window)
  install(FILES ${KAVIO_SOURCE_DIR}/resources/icons/kavio.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT window)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${KAVIO_SOURCE_DIR}/resources/icons/kavio-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kavio.png COMPONENT window)
  endforeach()
  install(FILES ${kavio_gz_dir}/kavio.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT window)
  install(FILES ${kavio_package_dir}/copyright ${kavio_gz_dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kavio COMPONENT window)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${kavio_components})
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_PACKAGE_NAME kavio)
set(CPACK_PACKAGE_VERSION ${KAVIO_FILE_VERSION})
set(CPACK_PACKAGE_VENDOR "Kavio-Projekt")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kavio-Projekt <kavio@example.org>")
# One source for both packages: the changelog is that of "kavio".
set(CPACK_DEBIAN_PACKAGE_SOURCE kavio)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Run-time dependencies worked out by dpkg-shlibdeps from each package's own program.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

# The first line is the synopsis; the rest is one paragraph (CPack indents it for the control file).
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME kavio)
set(CPACK_DEBIAN_WINDOW_DESCRIPTION
    "Exportierten Maildateien Datum und Absender geben (Fenster)
Kavio liest aus exportierten E-Mails (.eml, Outlook-.msg) Datum und Absender,
zeigt die neuen Namen und Dateizeiten neben den jetzigen und benennt und
datiert die Dateien nach einer Bestätigung um, auf Wunsch mit Zip-Backup. Der
Inhalt der Mails bleibt unverändert. Dieses Paket enthält das Fenster; die
Befehlszeile steht im Paket kavio-cli.")
# Besides the libraries: Qt's German texts and the platform plugins, which the window loads by name.
# libzip is loaded only when a backup is written or read, so dpkg-shlibdeps does not see it: its
# package is named after its soname (libzip.so.4: libzip4).
string(REGEX REPLACE "^libzip\\.so\\.([0-9]+)$" "libzip\\1" kavio_libzip_package "${KAVIO_LIBZIP_SONAME}")
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "qt6-translations-l10n, qt6-qpa-plugins, ${kavio_libzip_package}")
# Wine's free Tahoma gives the window the metrics it was laid out for.
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "fonts-wine")
set(CPACK_DEBIAN_WINDOW_PACKAGE_SUGGESTS "kavio-cli")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME kavio-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "${kavio_libzip_package}")
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "Exportierten Maildateien Datum und Absender geben (Befehlszeile)
kavio-cli liest aus exportierten E-Mails (.eml, Outlook-.msg) Datum und
Absender, zeigt die neuen Namen und Dateizeiten neben den jetzigen und benennt
und datiert die Dateien auf Wunsch um, mit Zip-Backup. Der Inhalt der Mails
bleibt unverändert. Die Befehlszeile arbeitet ohne Fenster und ohne grafische
Bibliotheken, für Skripte und sehr große Ordner.")
include(CPack)
