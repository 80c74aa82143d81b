// SPDX-License-Identifier: MIT
#include "data/AtomicFile.h"
#include "data/FileKind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace korvel::tester {

namespace {

std::string reason()
{
    return std::strerror(errno);
}

// Writes all of it, through short writes and interruptions.
bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Empty for a regular file; otherwise why it cannot be written whole.
std::string notRegular(const std::string &path, const struct stat &info)
{
    const std::string kind = nonRegularKind(info.st_mode);
    return kind.empty() ? kind : path + " is " + kind + ", not a regular file: nothing was written";
}

} // namespace

std::string writeFileAtomically(const std::string &requested, std::string_view text)
{
    // A symbolic link keeps pointing where it did: the file it names is replaced.
    std::string path = requested;
    if (char *resolved = ::realpath(requested.c_str(), nullptr)) {
        path = resolved;
        std::free(resolved);
    }
    struct stat target
    {
    };
    const bool exists = ::stat(path.c_str(), &target) == 0;
    if (exists)
        if (std::string problem = notRegular(path, target); !problem.empty())
            return problem;

    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary = folder + "/." + name + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return "cannot create a file in " + folder + ": " + reason();
    const auto fail = [&](const std::string &what) {
        const std::string why = what + ": " + reason();
        ::unlink(temporary.c_str());
        return why;
    };
    // The new file gets the old one's permissions, or the usual ones for a new file.
    mode_t mode = 0666;
    if (exists) {
        mode = target.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, text) || ::fsync(fd) != 0) {
        const std::string why = fail("cannot write " + path);
        ::close(fd);
        return why;
    }
    if (::close(fd) != 0)
        return fail("cannot write " + path);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return fail("cannot replace " + path);
    return {};
}

} // namespace korvel::tester
