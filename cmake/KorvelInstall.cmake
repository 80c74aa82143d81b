# SPDX-License-Identifier: MIT
# Install rules and the Debian package.
#
# Refers to the program and library targets by name only, wherever they are defined:
# korvel-remote (the panel), korvel-tester, korvel-link (the shared library) and
# korvel-link-tool (the korvel-link program).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(_pkg_dir ${PROJECT_SOURCE_DIR}/packaging)
set(_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/korvel-remote)

# The programs find the link library through a path relative to themselves, so an
# installed tree works from any prefix and never reaches back into the build tree.
file(RELATIVE_PATH _bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
set(_programs)
foreach(_t korvel-remote korvel-tester korvel-link-tool)
    if(TARGET ${_t})
        list(APPEND _programs ${_t})
    endif()
endforeach()
set_target_properties(${_programs} PROPERTIES INSTALL_RPATH "$ORIGIN/${_bin_to_lib}")
install(TARGETS ${_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The library with its SONAME link and the development link; its header under korvel/.
install(TARGETS korvel-link LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES
    $<TARGET_PROPERTY:korvel-link,SOURCE_DIR>/korvel_link.h
    $<TARGET_PROPERTY:korvel-link,SOURCE_DIR>/korvel_link_ext.h
    $<TARGET_PROPERTY:korvel-link,SOURCE_DIR>/korvel_link_api.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvel)

# pkg-config and CMake package files, both relocatable: they find the prefix from where
# they are installed.
get_target_property(_link_version korvel-link VERSION)
get_target_property(_link_soversion korvel-link SOVERSION)
set(KORVEL_LINK_FILE libkorvel-link.so.${_link_version})
set(KORVEL_LINK_SONAME libkorvel-link.so.${_link_soversion})
set(_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/KorvelLink)
file(RELATIVE_PATH KORVEL_PC_TO_PREFIX /${_pc_dir} /)
file(RELATIVE_PATH KORVEL_CMAKE_TO_PREFIX /${_cmake_dir} /)
configure_file(${_pkg_dir}/korvel-link.pc.in korvel-link.pc @ONLY)
configure_file(${_pkg_dir}/KorvelLinkConfig.cmake.in KorvelLinkConfig.cmake @ONLY)
write_basic_package_version_file(KorvelLinkConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/korvel-link.pc DESTINATION ${_pc_dir})
install(FILES
    ${PROJECT_BINARY_DIR}/KorvelLinkConfig.cmake
    ${PROJECT_BINARY_DIR}/KorvelLinkConfigVersion.cmake
    DESTINATION ${_cmake_dir})

# Python module for the link and the example terminal agent.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/korvel_link
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/python3/dist-packages
    FILES_MATCHING PATTERN "*.py")
install(FILES ${PROJECT_SOURCE_DIR}/python/examples/terminal_agent.py DESTINATION ${_doc_dir}/examples)

if(TARGET korvel-remote)
    # Desktop entries and their icons: a scalable one and the usual fixed sizes.
    install(FILES ${_pkg_dir}/korvel-remote.desktop ${_pkg_dir}/korvel-tester.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(_icon korvel-remote korvel-tester)
        install(FILES ${_pkg_dir}/icons/${_icon}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
        foreach(_size 16 24 32 48 64 128 256)
            install(FILES ${_pkg_dir}/icons/${_size}/${_icon}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
        endforeach()
    endforeach()
endif()

# Manual pages, compressed as Debian wants them; the wire protocol document; the
# package's copyright and change log.
set(_gz_files)
foreach(_page korvel-remote.1 korvel-tester.1 korvel-link.1 korvel-link.7 changelog)
    if(_page STREQUAL "changelog")
        set(_source ${_pkg_dir}/changelog)
    else()
        set(_source ${_pkg_dir}/man/${_page})
    endif()
    set(_gz ${PROJECT_BINARY_DIR}/packaging/${_page}.gz)
    add_custom_command(OUTPUT ${_gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
        COMMAND gzip -9 -n -c ${_source} > ${_gz}
        DEPENDS ${_source} VERBATIM)
    list(APPEND _gz_files ${_gz})
endforeach()
add_custom_target(korvel-packaging-files ALL DEPENDS ${_gz_files})
install(FILES
    ${PROJECT_BINARY_DIR}/packaging/korvel-remote.1.gz
    ${PROJECT_BINARY_DIR}/packaging/korvel-tester.1.gz
    ${PROJECT_BINARY_DIR}/packaging/korvel-link.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/packaging/korvel-link.7.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man7)
install(FILES
    ${PROJECT_SOURCE_DIR}/docs/wire-protocol.md
    ${_pkg_dir}/copyright
    ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    DESTINATION ${_doc_dir})

# cpack -G DEB: one package; its dependencies come from the libraries the programs
# actually link (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME korvel-remote)
set(CPACK_PACKAGE_VENDOR "Korvel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "trade panel for manual backtesting in the MT4 strategy tester")
# The synopsis is the summary above; this is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Korvel Remote is a small always-on-top panel from which a trader places and
manages orders while a backtest runs. It talks to a terminal agent over a
local message link. The package also holds korvel-tester, a tester that plays
the terminal agent so a trader can backtest by hand, the korvel-link
command-line tool, and the link library with its C header, pkg-config and
CMake files and a Python module.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Korvel Remote developers <dev@${KORVEL_WEBSITE_HOST}>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${KORVEL_WEBSITE_HOST}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3")
# The package holds a shared library: the dynamic linker's cache is refreshed by trigger.
configure_file(${_pkg_dir}/triggers ${PROJECT_BINARY_DIR}/packaging/triggers COPYONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/triggers)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")
include(CPack)
