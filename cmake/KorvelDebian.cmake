# SPDX-License-Identifier: MIT
# The Debian packages: `cpack -G DEB` in the build directory writes one package per
# install component (see KorvelInstall.cmake). The programs' and the library's
# dependencies come from the libraries they actually link (dpkg-shlibdeps); the
# relations between the four packages are set here.
set(_deb_dir ${PROJECT_SOURCE_DIR}/packaging/debian)
set(_deb_version ${PROJECT_VERSION})

set(CPACK_PACKAGE_NAME korvel-remote)
set(CPACK_PACKAGE_VENDOR "Korvel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_SOURCE korvel-remote)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Korvel Remote developers <dev@${KORVEL_WEBSITE_HOST}>")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${KORVEL_WEBSITE_HOST}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL library development programs python)
if(NOT TARGET korvel-remote)
    # A build of the link alone has only the korvel-link tool for the programs' package,
    # which is not the package users know by that name.
    list(REMOVE_ITEM CPACK_COMPONENTS_ALL programs)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Each package's synopsis is the first line of its description; the rest is the long
# description, shared in its first paragraph as Debian's library packages do.
set(_about_link "The Korvel link carries short text messages between local processes: the
Korvel Remote trade panel for the MT4 strategy tester, the terminal agent that
executes its orders, and any other program that wants to talk to them. Each
endpoint listens on a local socket named after a small whole-number ID; a
message goes to a numbered slot and waits there, in order, until it is read.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${KORVEL_LIBRARY_PACKAGE})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# Depends comes from dpkg-shlibdeps run by the project config file below. (cpack's own run
# would also add maintainer scripts that call ldconfig, where Debian wants the trigger.)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "local message link of the Korvel trade panel - shared library
${_about_link}

This package contains the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${KORVEL_DEVELOPMENT_PACKAGE})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${KORVEL_LIBRARY_PACKAGE} (= ${_deb_version})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "local message link of the Korvel trade panel - development files
${_about_link}

This package contains what programs in C or C++ need to build against the
library: the header <korvel/korvel_link.h>, a pkg-config file (korvel-link)
and a CMake package (find_package(KorvelLink)).")

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME ${KORVEL_PROGRAMS_PACKAGE})
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "${KORVEL_LIBRARY_PACKAGE} (>= ${_deb_version})")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SUGGESTS ${KORVEL_PYTHON_PACKAGE})
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "trade panel for manual backtesting in the MT4 strategy tester
Korvel Remote is a small always-on-top panel from which a trader places and
manages orders while a backtest runs: market and pending orders, take-profit,
stop-loss and pending-open levels that follow chart lines, a reward-to-risk
display, the tester speed and group closes. It talks to a terminal agent over
the Korvel link, a local message link.

The package also holds korvel-tester, a visual tester that plays the terminal
agent so that a trader can backtest by hand without the trading terminal, and
the korvel-link command-line tool, which sends, listens and pings on the link.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME ${KORVEL_PYTHON_PACKAGE})
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3:any, ${KORVEL_LIBRARY_PACKAGE} (>= ${_deb_version})")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "local message link of the Korvel trade panel - Python 3 module
${_about_link}

This package contains the korvel_link module for Python 3, which loads the
shared library through ctypes, and an example terminal agent.")

# Control files: the library's shlibs (which package and version programs linking it
# need; the SONAME promises a stable interface, so any later version serves) and the
# trigger that refreshes the dynamic linker's cache; the Python module is byte-compiled
# on installation and its byte code removed again.
get_target_property(_soversion korvel-link SOVERSION)
file(WRITE ${_gen_dir}/library/shlibs "libkorvel-link ${_soversion} ${KORVEL_LIBRARY_PACKAGE} (>= ${_deb_version})\n")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${_gen_dir}/library/shlibs)
foreach(_control library/triggers python/postinst python/prerm)
    string(REGEX MATCH "^[a-z]+" _component ${_control})
    string(TOUPPER ${_component} _c)
    get_filename_component(_name ${_control} NAME)
    configure_file(${_deb_dir}/${KORVEL_${_c}_PACKAGE}.${_name} ${_gen_dir}/${_control} COPYONLY)
    list(APPEND CPACK_DEBIAN_${_c}_PACKAGE_CONTROL_EXTRA ${_gen_dir}/${_control})
endforeach()

# Read by cpack for each package: the library's dependencies, and the build tree's
# library for dpkg-shlibdeps when it looks at the programs (their dependency on the
# library package is the one set above).
set(CPACK_PROJECT_CONFIG_FILE ${_gen_dir}/CPackProjectConfig.cmake)
file(GENERATE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} INPUT ${_deb_dir}/CPackProjectConfig.cmake.in)

include(CPack)
