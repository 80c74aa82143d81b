# SPDX-License-Identifier: MIT
# The version that the command-line programs print for --version.
foreach(_program korvel-tester korvel-link-tool)
    if(TARGET ${_program})
        target_compile_definitions(${_program} PRIVATE KORVEL_VERSION="${PROJECT_VERSION}")
    endif()
endforeach()
