// SPDX-License-Identifier: MIT
#include "app/platform/OutputDescriptor.h"

#include <algorithm>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace OutputDescriptor {

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const int n = ::_write(fd, data, unsigned(std::min<qsizetype>(size, 1 << 20)));
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

void close(int fd)
{
    ::_close(fd);
}

void pointStdoutAtNull()
{
    const int null = ::_open("NUL", _O_WRONLY | _O_BINARY);
    if (null < 0)
        return;
    ::_dup2(null, 1);
    ::_close(null);
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(::_get_osfhandle(1)));
}

// A write to a pipe without reader fails with an error here; no signal to hold back.
BrokenPipeGuard::BrokenPipeGuard() = default;
void BrokenPipeGuard::discardPending() { }

} // namespace OutputDescriptor
