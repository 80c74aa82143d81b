// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>

namespace korvel::tester {

// A UTF-8 path as the UTF-16 the wide Win32 and C runtime calls take.
inline std::wstring widePath(const std::string &text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring result(std::size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size);
    return result;
}

} // namespace korvel::tester
