// SPDX-License-Identifier: MIT
// Windows: the version lives in the program file's version resource (VERSIONINFO,
// compiled with windres), read with the system's version information functions.
#include "core/version/FileVersion.h"

#include <vector>
#include <windows.h>

namespace FileVersion {

QString readFromFile(const QString &path)
{
    const std::wstring file = path.toStdWString();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0)
        return QString();
    std::vector<char> info(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, info.data()))
        return QString();
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT fixedSize = 0;
    if (!VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &fixedSize) || fixed == nullptr
        || fixedSize < sizeof(VS_FIXEDFILEINFO))
        return QString();
    return QStringLiteral("%1.%2.%3.%4")
        .arg(unsigned(HIWORD(fixed->dwFileVersionMS)))
        .arg(unsigned(LOWORD(fixed->dwFileVersionMS)))
        .arg(unsigned(HIWORD(fixed->dwFileVersionLS)))
        .arg(unsigned(LOWORD(fixed->dwFileVersionLS)));
}

QString ofRunningProgram()
{
    // Long paths: grow the buffer until the whole name fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0)
            return QString();
        if (length < buffer.size())
            return readFromFile(QString::fromWCharArray(buffer.data(), int(length)));
        if (buffer.size() >= 32768)
            return QString();
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace FileVersion
