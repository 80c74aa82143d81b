// SPDX-License-Identifier: MIT
#pragma once

namespace terminal {

// Keeps the DLL that holds this code loaded while it lives: held by whatever runs threads in
// the DLL, so a FreeLibrary before those threads are stopped leaves the DLL in place instead
// of unloading code that still runs (and the unload never has to wait on a thread).
class ModuleHold
{
public:
    ModuleHold();
    ~ModuleHold();
    ModuleHold(const ModuleHold &) = delete;
    ModuleHold &operator=(const ModuleHold &) = delete;

private:
    void *m_module = nullptr;
};

} // namespace terminal
