# Installing the program as a Linux program (`cmake --install`, `make install PREFIX=…`) and
# the Debian package made from the same rules (`make package`):
#
#   bin/partivox                                          the program (stripped in the package)
#   share/applications/partivox.desktop                   the desktop menu's entry
#   share/icons/hicolor/{scalable,256x256}/apps/partivox  its icon: the program's own artwork
#   share/metainfo/com.orvella.partivox.metainfo.xml      what software centres show
#   share/man/man1/partivox.1.gz                          the man page
#   share/doc/partivox/                                   the manual (PDF), copyright, changelog
#   share/doc-base/partivox-manual                        the manual in the system's documentation list
#   lib/systemd/user/partivox.service                     --no-window at login (not enabled)

include(GNUInstallDirs)

set(PARTIVOX_PACKAGE_MAINTAINER "Orvella <packages@orvella.com>" CACHE STRING
    "Who the Debian package and its changelog name as maintainer")

set(PARTIVOX_PACKAGING_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(PARTIVOX_PACKAGING_BINARY ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${PARTIVOX_PACKAGING_BINARY})
set(PARTIVOX_ICON_SVG ${CMAKE_CURRENT_SOURCE_DIR}/resources/web/icon.svg)

find_program(RSVG_CONVERT rsvg-convert)
find_program(GZIP_PROGRAM gzip)
if(NOT RSVG_CONVERT OR NOT GZIP_PROGRAM)
    message(FATAL_ERROR "Installing needs rsvg-convert (package librsvg2-bin) and gzip: run scripts/install-deps.sh")
endif()

# What the build makes for installing: the icon at 256 px, the man page and changelog
# compressed as Debian wants them (-n: no name or time inside, so the same bytes each time),
# the copyright file with the built-in fonts' terms added from their own licence file.
set(PARTIVOX_ICON_PNG ${PARTIVOX_PACKAGING_BINARY}/partivox-256.png)
set(PARTIVOX_MAN_PAGE ${PARTIVOX_PACKAGING_BINARY}/partivox.1.gz)
set(PARTIVOX_CHANGELOG ${PARTIVOX_PACKAGING_BINARY}/changelog.gz)
set(PARTIVOX_COPYRIGHT ${PARTIVOX_PACKAGING_BINARY}/copyright)
add_custom_command(OUTPUT ${PARTIVOX_ICON_PNG}
    COMMAND ${RSVG_CONVERT} --width 256 --height 256 --output ${PARTIVOX_ICON_PNG} ${PARTIVOX_ICON_SVG}
    DEPENDS ${PARTIVOX_ICON_SVG}
    VERBATIM)
add_custom_command(OUTPUT ${PARTIVOX_MAN_PAGE}
    COMMAND sh -c "${GZIP_PROGRAM} -9 -n -c \"$0\" > \"$1\"" ${CMAKE_CURRENT_SOURCE_DIR}/docs/partivox.1 ${PARTIVOX_MAN_PAGE}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/docs/partivox.1
    VERBATIM)
configure_file(${PARTIVOX_PACKAGING_SOURCE}/changelog.in ${PARTIVOX_PACKAGING_BINARY}/changelog @ONLY)
add_custom_command(OUTPUT ${PARTIVOX_CHANGELOG}
    COMMAND sh -c "${GZIP_PROGRAM} -9 -n -c \"$0\" > \"$1\"" ${PARTIVOX_PACKAGING_BINARY}/changelog ${PARTIVOX_CHANGELOG}
    DEPENDS ${PARTIVOX_PACKAGING_BINARY}/changelog
    VERBATIM)
file(READ ${PARTIVOX_PACKAGING_SOURCE}/copyright PARTIVOX_COPYRIGHT_TEXT)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/resources/fonts/LICENSE-LiberationFonts.txt PARTIVOX_FONTS_LICENCE)
# The fonts' file is a copyright file of its own: its paragraphs after the header, for the
# folder the program embeds them from.
string(FIND "${PARTIVOX_FONTS_LICENCE}" "\nFiles:" PARTIVOX_FONTS_FIRST_FILES)
string(SUBSTRING "${PARTIVOX_FONTS_LICENCE}" ${PARTIVOX_FONTS_FIRST_FILES} -1 PARTIVOX_FONTS_LICENCE)
string(REPLACE "\nFiles: *\n" "\nFiles: resources/fonts/*\n" PARTIVOX_FONTS_LICENCE "${PARTIVOX_FONTS_LICENCE}")
string(STRIP "${PARTIVOX_COPYRIGHT_TEXT}" PARTIVOX_COPYRIGHT_TEXT)
file(WRITE ${PARTIVOX_COPYRIGHT}.tmp "${PARTIVOX_COPYRIGHT_TEXT}\n${PARTIVOX_FONTS_LICENCE}")
configure_file(${PARTIVOX_COPYRIGHT}.tmp ${PARTIVOX_COPYRIGHT} COPYONLY)
configure_file(${PARTIVOX_PACKAGING_SOURCE}/com.orvella.partivox.metainfo.xml.in
    ${PARTIVOX_PACKAGING_BINARY}/com.orvella.partivox.metainfo.xml @ONLY)
add_custom_target(partivox_install_files ALL DEPENDS ${PARTIVOX_ICON_PNG} ${PARTIVOX_MAN_PAGE} ${PARTIVOX_CHANGELOG})

# All relocations resolved at start, so its tables can be made read-only (as Debian links).
target_link_options(Partivox PRIVATE -Wl,-z,relro,-z,now)

# The program, as `partivox` (the build keeps the framework's name for it). A stripped install
# (`cmake --install --strip`, the package) strips it as Debian does its executables.
install(PROGRAMS $<TARGET_FILE:Partivox> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME partivox)
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note --strip-unneeded
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/partivox\"
                        RESULT_VARIABLE stripped)
        if(NOT stripped EQUAL 0)
            message(FATAL_ERROR \"could not strip bin/partivox\")
        endif()
    endif()")

install(FILES ${PARTIVOX_PACKAGING_SOURCE}/partivox.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PARTIVOX_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME partivox.svg)
install(FILES ${PARTIVOX_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME partivox.png)
install(FILES ${PARTIVOX_PACKAGING_BINARY}/com.orvella.partivox.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PARTIVOX_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PARTIVOX_MANUAL_PDF} ${PARTIVOX_COPYRIGHT} ${PARTIVOX_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/partivox)


# The user unit names the program, and the documentation list the manual, by the paths they
# are installed at, which are known only when installing (the package installs under /usr
# whatever the build was configured with).
install(CODE "
    set(PARTIVOX_INSTALLED_BINARY \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/partivox\")
    set(PARTIVOX_INSTALLED_DOCS \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/doc/partivox\")
    configure_file(\"${PARTIVOX_PACKAGING_SOURCE}/partivox.service.in\" \"${PARTIVOX_PACKAGING_BINARY}/partivox.service\" @ONLY)
    configure_file(\"${PARTIVOX_PACKAGING_SOURCE}/partivox-manual.doc-base.in\" \"${PARTIVOX_PACKAGING_BINARY}/partivox-manual\" @ONLY)")
install(FILES ${PARTIVOX_PACKAGING_BINARY}/partivox.service DESTINATION lib/systemd/user)
install(FILES ${PARTIVOX_PACKAGING_BINARY}/partivox-manual DESTINATION ${CMAKE_INSTALL_DATADIR}/doc-base)

# ---------------------------------------------------------------------------
# The Debian package.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME partivox)
set(CPACK_PACKAGE_VENDOR Orvella)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PARTIVOX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "divides one keyboard into voices for up to 32 instruments")
# The synopsis above, then this as the long description (cpack indents it).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Partivox sits between a MIDI keyboard and a sequencer or sample player. It
divides what the player holds into up to eight voices, by pitch, and sends
every voice through a matrix of 32 rows to 32 virtual MIDI output ports (JACK,
PipeWire's JACK layer or ALSA sequencer), each row through a transposer, a
step repeater and a send-on-load trigger. Set-ups are presets; 100 quick-load
slots change them live. A tablet remote and any web browser on the local
network can drive it, also when it runs without a window.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://partivox.orvella.com)
# What it links, with the versions its symbols need, from dpkg-shlibdeps on the built binary;
# what it opens by name at run time is added by the script below, from the same binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "jackd2 | pipewire-jack, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
file(GENERATE OUTPUT ${PARTIVOX_PACKAGING_BINARY}/RuntimeLibraries.cmake
    INPUT ${PARTIVOX_PACKAGING_SOURCE}/RuntimeLibraries.cmake.in)
set(CPACK_PROJECT_CONFIG_FILE ${PARTIVOX_PACKAGING_BINARY}/RuntimeLibraries.cmake)
include(CPack)
