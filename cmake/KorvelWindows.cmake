# SPDX-License-Identifier: MIT
# Windows program files: a version resource compiled with windres (the about window
# reads the panel's version from it), the application manifest and the icon, and the
# windows subsystem (no console window of their own).
set(_win_dir ${PROJECT_SOURCE_DIR}/packaging/windows)
if(NOT TARGET korvel-remote AND NOT TARGET korvel-tester)
    return() # the link library alone
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# korvel_windows_program(TARGET NAME "..." DESCRIPTION "..." ICON <name in packaging/icons>)
function(korvel_windows_program target)
    cmake_parse_arguments(P "" "NAME;DESCRIPTION;ICON" "" ${ARGN})
    set(_out ${CMAKE_CURRENT_BINARY_DIR}/windows/${target})
    set(_icon ${_out}/${P_ICON}.ico)
    set(_pngs)
    foreach(_size 16 24 32 48 64 128 256)
        list(APPEND _pngs ${PROJECT_SOURCE_DIR}/packaging/icons/${_size}/${P_ICON}.png)
    endforeach()
    add_custom_command(OUTPUT ${_icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}
        COMMAND ${Python3_EXECUTABLE} ${_win_dir}/png-to-ico.py ${_icon} ${_pngs}
        DEPENDS ${_win_dir}/png-to-ico.py ${_pngs} VERBATIM)
    # The program's target lives in another folder, where this rule's output is not seen:
    # a target of its own makes the icon before the resource is compiled.
    add_custom_target(${target}-icon DEPENDS ${_icon})
    add_dependencies(${target} ${target}-icon)

    set(KORVEL_RC_NAME "${P_NAME}")
    set(KORVEL_RC_DESCRIPTION "${P_DESCRIPTION}")
    set(KORVEL_RC_MAKER "Korvel")
    set(KORVEL_RC_COPYRIGHT "Copyright (c) 2026 The Korvel Remote developers")
    set(KORVEL_RC_MANIFEST ${PROJECT_SOURCE_DIR}/app/platform/korvel.manifest)
    set(KORVEL_RC_ICON ${_icon})
    configure_file(${PROJECT_SOURCE_DIR}/app/platform/program.rc.in ${_out}/${target}.rc @ONLY)
    # Source properties belong to a directory: set them where the target is, or a changed
    # manifest or icon would not rebuild the resource.
    set_source_files_properties(${_out}/${target}.rc TARGET_DIRECTORY ${target} PROPERTIES
        OBJECT_DEPENDS "${_icon};${KORVEL_RC_MANIFEST}")
    target_sources(${target} PRIVATE ${_out}/${target}.rc)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
endfunction()

if(TARGET korvel-remote)
    korvel_windows_program(korvel-remote
        NAME "Korvel Vorero Zevav Evodo"
        DESCRIPTION "Trade panel for MT4 stategic tester"
        ICON korvel-remote)
endif()
if(TARGET korvel-tester)
    korvel_windows_program(korvel-tester
        NAME "Korvel Tester"
        DESCRIPTION "Visual tester that plays the MT4 terminal agent"
        ICON korvel-tester)
endif()
