# SPDX-License-Identifier: MIT
# Install rules and the Debian packages.
#
# Refers to the program and library targets by name only, wherever they are defined:
# korvel-remote (the panel), korvel-tester, korvel-link (the shared library) and
# korvel-link-tool (the korvel-link program).
#
# Every file belongs to one install component, and each component becomes one Debian
# package, split as Debian splits a library and its users:
#   library      libkorvel-link1       the shared library, named after its SONAME
#   development  libkorvel-link-dev    header, .so link, pkg-config and CMake files
#   programs     korvel-remote         the panel, the tester, the korvel-link tool
#   python       python3-korvel-link   the Python module (needs only the library)
# `cmake --install` installs them all.

# Debian and its derivatives keep libraries in a folder named after the architecture
# (multiarch), so that the library of two architectures can be installed side by side
# and found by cross-builds; GNUInstallDirs does so only for the prefix /usr, this build
# for every prefix (the dynamic linker searches PREFIX/lib/<triplet> for /usr/local too).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE
    AND EXISTS /etc/debian_version)
    # Unless given: not yet in the cache, or put there by GNUInstallDirs itself (a build
    # folder configured before this rule).
    if(NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR}
        OR (DEFINED CACHE{_GNUInstallDirs_LAST_CMAKE_INSTALL_PREFIX} AND CMAKE_INSTALL_LIBDIR STREQUAL "lib"
            AND NOT KORVEL_MULTIARCH_LIBDIR))
        set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (LIBDIR)" FORCE)
    endif()
    set(KORVEL_MULTIARCH_LIBDIR ON CACHE INTERNAL "The library folder was chosen once; later changes are the user's")
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(_pkg_dir ${PROJECT_SOURCE_DIR}/packaging)
set(_gen_dir ${PROJECT_BINARY_DIR}/packaging)
set(_doc_root ${CMAKE_INSTALL_DATADIR}/doc)
set(KORVEL_LIBRARY_PACKAGE libkorvel-link1)
set(KORVEL_DEVELOPMENT_PACKAGE libkorvel-link-dev)
set(KORVEL_PROGRAMS_PACKAGE korvel-remote)
set(KORVEL_PYTHON_PACKAGE python3-korvel-link)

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
install(TARGETS ${_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

# The library and its SONAME link; the development link and the headers under korvel/.
# (A Windows build puts the DLL with the programs and the import library with the links.)
install(TARGETS korvel-link
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
# The public headers are the library's korvel_link*.h; the others are its own.
get_target_property(_link_source_dir korvel-link SOURCE_DIR)
file(GLOB _link_headers CONFIGURE_DEPENDS ${_link_source_dir}/korvel_link*.h)
install(FILES ${_link_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvel COMPONENT development)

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
install(FILES ${PROJECT_BINARY_DIR}/korvel-link.pc DESTINATION ${_pc_dir} COMPONENT development)
install(FILES
    ${PROJECT_BINARY_DIR}/KorvelLinkConfig.cmake
    ${PROJECT_BINARY_DIR}/KorvelLinkConfigVersion.cmake
    DESTINATION ${_cmake_dir} COMPONENT development)

# Python module for the link and the example terminal agent. The module is pure Python
# (so in lib/, not in the architecture's folder) and loads the library by its SONAME.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/korvel_link
    DESTINATION lib/python3/dist-packages COMPONENT python
    FILES_MATCHING PATTERN "*.py")
install(FILES ${PROJECT_SOURCE_DIR}/python/examples/terminal_agent.py
    DESTINATION ${_doc_root}/${KORVEL_PYTHON_PACKAGE}/examples COMPONENT python)

if(TARGET korvel-remote)
    # Desktop entries and their icons: a scalable one and the usual fixed sizes.
    install(FILES ${_pkg_dir}/korvel-remote.desktop ${_pkg_dir}/korvel-tester.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT programs)
    foreach(_icon korvel-remote korvel-tester)
        install(FILES ${_pkg_dir}/icons/${_icon}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT programs)
        foreach(_size 16 24 32 48 64 128 256)
            install(FILES ${_pkg_dir}/icons/${_size}/${_icon}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps COMPONENT programs)
        endforeach()
    endforeach()
endif()

# Manual pages and the change log, compressed as Debian wants them; the copyright file
# (machine-readable, naming the web site of this build).
set(_gz_files)
foreach(_page korvel-remote.1 korvel-tester.1 korvel-link.1 korvel-link.7 changelog)
    if(_page STREQUAL "changelog")
        set(_source ${_pkg_dir}/changelog)
    else()
        set(_source ${_pkg_dir}/man/${_page})
    endif()
    set(_gz ${_gen_dir}/${_page}.gz)
    add_custom_command(OUTPUT ${_gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_gen_dir}
        COMMAND gzip -9 -n -c ${_source} > ${_gz}
        DEPENDS ${_source} VERBATIM)
    list(APPEND _gz_files ${_gz})
endforeach()
add_custom_target(korvel-packaging-files ALL DEPENDS ${_gz_files})
configure_file(${_pkg_dir}/copyright ${_gen_dir}/copyright @ONLY)
set(_man_pages korvel-link.1)
if(TARGET korvel-remote)
    list(APPEND _man_pages korvel-remote.1)
endif()
if(TARGET korvel-tester)
    list(APPEND _man_pages korvel-tester.1)
endif()
list(TRANSFORM _man_pages PREPEND ${_gen_dir}/)
list(TRANSFORM _man_pages APPEND .gz)
install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
install(FILES ${_gen_dir}/korvel-link.7.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man7 COMPONENT programs)
install(FILES ${PROJECT_SOURCE_DIR}/docs/wire-protocol.md ${_gen_dir}/copyright ${_gen_dir}/changelog.gz
    DESTINATION ${_doc_root}/${KORVEL_PROGRAMS_PACKAGE} COMPONENT programs)
# Every Debian package carries its own copyright file and change log. Left out of a
# plain install, where the programs' copy above serves.
foreach(_component library development python)
    string(TOUPPER ${_component} _c)
    set(_package ${KORVEL_${_c}_PACKAGE})
    install(FILES ${_gen_dir}/copyright ${_gen_dir}/changelog.gz
        DESTINATION ${_doc_root}/${_package} COMPONENT ${_component} EXCLUDE_FROM_ALL)
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/KorvelDebian.cmake)
