// SPDX-License-Identifier: MIT
// Opening a regular file for reading on POSIX systems.
#include "data/FileKind.h"
#include "data/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvel::tester {

namespace InputFileSystem {

namespace {

// Empty for a regular file; otherwise what it is instead.
std::string notRegular(const struct stat &info, const std::string &what)
{
    const std::string kind = nonRegularKind(info.st_mode);
    return kind.empty() ? kind : "this is " + kind + ", not " + what;
}

} // namespace

int openRegular(const std::string &path, const std::string &what, std::uint64_t &size, std::string &error)
{
    struct stat before
    {
    };
    if (::stat(path.c_str(), &before) != 0) {
        error = "cannot open the file: " + lastError();
        return -1;
    }
    // A device is never opened: opening one can do something (a tape rewinds, a line hangs up).
    if (error = notRegular(before, what); !error.empty())
        return -1;
    // Without waiting: a FIFO swapped in since the look would wait for a writer forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open the file: " + lastError();
        return -1;
    }
    struct stat opened
    {
    };
    if (::fstat(fd, &opened) != 0)
        error = "cannot open the file: " + lastError();
    else
        error = notRegular(opened, what);
    if (error.empty() && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = "cannot open the file: " + lastError();
    if (!error.empty()) {
        ::close(fd);
        return -1;
    }
    size = static_cast<std::uint64_t>(opened.st_size);
    return fd;
}

long long readSome(int fd, char *into, std::size_t size)
{
    while (true) {
        const ssize_t got = ::read(fd, into, size);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

long long seekTo(int fd, long long offset, int whence)
{
    return ::lseek(fd, static_cast<off_t>(offset), whence);
}

void closeFile(int fd)
{
    ::close(fd);
}

std::string lastError()
{
    return std::strerror(errno);
}

} // namespace InputFileSystem

} // namespace korvel::tester
