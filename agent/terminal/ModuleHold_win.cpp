// SPDX-License-Identifier: MIT
#include "agent/terminal/ModuleHold.h"

#include <windows.h>

namespace terminal {
namespace {
// An address inside this DLL (an imported function's would name the DLL it comes from).
const char g_anchor = 0;
} // namespace

ModuleHold::ModuleHold()
{
    HMODULE module = nullptr;
    // A reference of our own to the module that holds this code.
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&g_anchor), &module))
        m_module = module;
}

ModuleHold::~ModuleHold()
{
    // Only released by a call into the DLL from the terminal, which holds its own reference:
    // the DLL never unloads under the code that runs here.
    if (m_module)
        FreeLibrary(static_cast<HMODULE>(m_module));
}

} // namespace terminal
