// SPDX-License-Identifier: MIT
// Opening a regular file for reading on Windows: the same contract as the POSIX one, with
// the C runtime's calls. Paths arrive as UTF-8 and are used as UTF-16.
#include "data/FileKind.h"
#include "data/InputFile.h"
#include "data/platform/WidePath_win.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korvel::tester {

namespace InputFileSystem {

namespace {

// Empty for a regular file; otherwise what it is instead.
std::string notRegular(unsigned short mode, const std::string &what)
{
    const std::string kind = nonRegularKind(mode);
    return kind.empty() ? kind : "this is " + kind + ", not " + what;
}

} // namespace

int openRegular(const std::string &path, const std::string &what, std::uint64_t &size, std::string &error)
{
    const std::wstring name = widePath(path);
    struct _stat64 before
    {
    };
    if (_wstat64(name.c_str(), &before) != 0) {
        error = "cannot open the file: " + lastError();
        return -1;
    }
    if (error = notRegular(before.st_mode, what); !error.empty())
        return -1;
    const int fd = _wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        error = "cannot open the file: " + lastError();
        return -1;
    }
    struct _stat64 opened
    {
    };
    if (_fstat64(fd, &opened) != 0)
        error = "cannot open the file: " + lastError();
    else
        error = notRegular(opened.st_mode, what);
    if (!error.empty()) {
        _close(fd);
        return -1;
    }
    size = static_cast<std::uint64_t>(opened.st_size);
    return fd;
}

long long readSome(int fd, char *into, std::size_t size)
{
    return _read(fd, into, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}

long long seekTo(int fd, long long offset, int whence)
{
    return _lseeki64(fd, offset, whence);
}

void closeFile(int fd)
{
    _close(fd);
}

std::string lastError()
{
    return std::strerror(errno);
}

} // namespace InputFileSystem

} // namespace korvel::tester
