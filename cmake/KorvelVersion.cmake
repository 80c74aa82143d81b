# SPDX-License-Identifier: MIT
# What the programs print for --version: the version on the first line, then the
# copyright and the licence as GNU programs give them.
set(KORVEL_COPYRIGHT "Copyright (c) 2026 The Korvel Remote developers")
set(_notice "${KORVEL_COPYRIGHT}\\nLicense: MIT <https://opensource.org/license/mit>\\n")
string(APPEND _notice "This is free software: you are free to change and redistribute it.\\n")
string(APPEND _notice "There is NO WARRANTY, to the extent permitted by law.\\n")
foreach(_program korvel-remote korvel-tester korvel-link-tool)
    if(TARGET ${_program})
        target_compile_definitions(${_program} PRIVATE "KORVEL_LICENSE_NOTICE=\"${_notice}\"")
        if(NOT _program STREQUAL "korvel-remote") # the panel's CMakeLists sets its own
            target_compile_definitions(${_program} PRIVATE KORVEL_VERSION="${PROJECT_VERSION}")
        endif()
    endif()
endforeach()
