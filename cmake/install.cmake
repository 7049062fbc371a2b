# Installation and the Debian package. Included by the root CMakeLists.txt after the program
# target; `cmake --install` lays out the program with its desktop entry, icons, metainfo and
# manual page under the prefix, and `cpack -G DEB` wraps the same tree into a .deb.

if(NOT TARGET suiteov OR APPLE)
  return()
endif()

if(WIN32)
  # Windows: a zip holding the program and its README; `cpack` in the build folder makes it.
  get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)
  install(TARGETS suiteov RUNTIME DESTINATION .)
  install(FILES "${root}/packaging/windows/README.txt" DESTINATION .)
  # Free faces for Windows editions (and Wine) without the look's own, with their
  # licences, from Debian's packages. Copied beside the program in the build folder too,
  # so that it finds them there.
  set(fallback_fonts
    /usr/share/fonts/opentype/inter/Inter-Regular.otf
    /usr/share/fonts/opentype/inter/Inter-SemiBold.otf
    /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf)
  foreach(font IN LISTS fallback_fonts)
    get_filename_component(name "${font}" NAME)
    configure_file("${font}" "${CMAKE_BINARY_DIR}/fonts/${name}" COPYONLY)
  endforeach()
  configure_file(/usr/share/doc/fonts-inter/copyright "${CMAKE_BINARY_DIR}/fonts/Inter-LICENSE.txt" COPYONLY)
  configure_file(/usr/share/doc/fonts-dejavu-core/copyright "${CMAKE_BINARY_DIR}/fonts/DejaVu-LICENSE.txt" COPYONLY)
  install(DIRECTORY "${CMAKE_BINARY_DIR}/fonts" DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME suite-ov)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME suite-ov-${PROJECT_VERSION}-windows-x64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

include(GNUInstallDirs)
get_filename_component(SUITEOV_ROOT "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)
set(SUITEOV_PACKAGING "${SUITEOV_ROOT}/packaging")

# The desktop entry, icon and metainfo all carry the window's application id (its X11 class),
# so that desktops tie the running window to its entry.
set(SUITEOV_APP_ID suite-ov-launcher)
set(SUITEOV_PACKAGE suite-ov)

install(TARGETS suiteov RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${SUITEOV_PACKAGING}/${SUITEOV_APP_ID}.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${SUITEOV_PACKAGING}/${SUITEOV_APP_ID}.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(SUITEOV_ICONS "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
foreach(size 16 24 32 48 64 96 128 256)
  install(FILES "${SUITEOV_ROOT}/assets/icons/${size}/${SUITEOV_APP_ID}.png"
          DESTINATION ${SUITEOV_ICONS}/${size}x${size}/apps)
endforeach()
install(FILES "${SUITEOV_ROOT}/assets/ov-logo.svg"
        DESTINATION ${SUITEOV_ICONS}/scalable/apps RENAME ${SUITEOV_APP_ID}.svg)

# Manual page and changelog ship compressed; -n keeps the result byte-identical between builds.
find_program(SUITEOV_GZIP gzip REQUIRED)
set(docs_dir "${CMAKE_BINARY_DIR}/packaging")
set(docs "")
foreach(doc suiteov.1 changelog)
  add_custom_command(
    OUTPUT "${docs_dir}/${doc}.gz"
    COMMAND ${CMAKE_COMMAND} -E copy "${SUITEOV_PACKAGING}/${doc}" "${docs_dir}/${doc}"
    COMMAND ${SUITEOV_GZIP} -n -9 -f "${docs_dir}/${doc}"
    DEPENDS "${SUITEOV_PACKAGING}/${doc}"
    VERBATIM)
  list(APPEND docs "${docs_dir}/${doc}.gz")
endforeach()
add_custom_target(suiteov_docs DEPENDS ${docs})
add_dependencies(suiteov suiteov_docs)
install(FILES "${docs_dir}/suiteov.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${docs_dir}/changelog.gz" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${SUITEOV_PACKAGE})

# Release lists are kept by hand; catch a version bump that forgot one.
file(READ "${SUITEOV_PACKAGING}/${SUITEOV_APP_ID}.metainfo.xml" metainfo)
if(NOT metainfo MATCHES "<release version=\"${PROJECT_VERSION}\"")
  message(WARNING "packaging/${SUITEOV_APP_ID}.metainfo.xml lists no release ${PROJECT_VERSION}")
endif()
file(STRINGS "${SUITEOV_PACKAGING}/changelog" changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^${SUITEOV_PACKAGE} \\(${PROJECT_VERSION}\\) ")
  message(WARNING "packaging/changelog does not start with release ${PROJECT_VERSION}")
endif()

set(CPACK_PACKAGE_NAME ${SUITEOV_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop launcher for the apps of the Orvane suite")
set(CPACK_PACKAGE_DESCRIPTION
  "Suite OV lists the apps of the Orvane suite as cards or as a table, installs,
updates and uninstalls them, opens them with per-app launch options and
announces new releases. Downloads are done by curl and archives are unpacked
by bsdtar.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvane Suite maintainers <suite-ov-maintainers@orvane.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Linked libraries come from dpkg-shlibdeps. SDL opens libGL.so.1 (libgl1) at run time, which
# shlibdeps cannot see; curl, bsdtar and xdg-open are started as child processes.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, curl, libarchive-tools, xdg-utils")
# Looked up through fontconfig, with the system's sans-serif and monospace as fallback.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-inter, fonts-dejavu-core")

include(CPack)
