// SPDX-License-Identifier: MIT
// The POSIX part of Rendezvous.h: the private runtime folder and the rendezvous files in it.
#include "Rendezvous.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvel::link {

namespace {

// A folder that this user owns and nobody else may write to.
bool ownFolder(const std::string &path, bool closedToOthers)
{
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    return (info.st_mode & (closedToOthers ? 077 : 022)) == 0;
}

// Creates path 0700 when missing; true when it is then the user's own and closed to
// others.
bool privateFolder(const std::string &path, std::string &error)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
        && (info.st_mode & 077) != 0)
        ::chmod(path.c_str(), 0700);
    if (!ownFolder(path, true)) {
        error = path + " is not a folder of this user's own, closed to others";
        return false;
    }
    return true;
}

// The private fallback the panel's single-instance lock uses too: <home>/.cache/korvel-remote,
// with the home taken from the user database, not from the environment.
std::string fallbackFolder(std::string &error)
{
    std::vector<char> buffer(16384);
    struct passwd entry
    {
    };
    struct passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir
        || found->pw_dir[0] != '/') {
        error = "this user has no home folder for the link's private folder";
        return {};
    }
    std::string home = found->pw_dir;
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    const std::string cache = home + "/.cache";
    if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + cache + ": " + std::strerror(errno);
        return {};
    }
    const std::string folder = cache + "/korvel-remote";
    return privateFolder(folder, error) ? folder : std::string();
}

} // namespace

std::string runtimeFolder(std::string &error)
{
    // The user's runtime folder: from the environment when it names one of the user's
    // own, else the system's per-user folder, else one fixed fallback checked the same way.
    std::string base;
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    const std::string perUser = "/run/user/" + std::to_string(::getuid());
    if (xdg && xdg[0] == '/' && ownFolder(xdg, false))
        base = xdg;
    else if (ownFolder(perUser, false))
        base = perUser;
    else {
        base = fallbackFolder(error);
        if (base.empty())
            return {};
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string folder = base + "/korvel-link";
    return privateFolder(folder, error) ? folder : std::string();
}

std::string rendezvousPath(const std::string &folder, std::int32_t id)
{
    return folder + "/" + std::to_string(id);
}

bool writeRendezvous(const std::string &path, const Rendezvous &rendezvous, std::string &error)
{
    const std::string text = formatRendezvous(rendezvous);
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    const int writeError = errno;
    ::close(fd);
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(ok ? errno : writeError);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<Rendezvous> readRendezvous(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info
    {
    };
    char buffer[kMaxRendezvousSize];
    ssize_t got = -1;
    // The folder is closed to others, so the file's own read bits do not matter (a
    // Windows program under wine writes it with the default mode); nobody else may have
    // written it.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 022) == 0)
        got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (got < 0 || std::size_t(got) >= sizeof buffer)
        return std::nullopt;
    return parseRendezvous(std::string_view(buffer, std::size_t(got)));
}

void removeRendezvous(const std::string &path, const Rendezvous &mine)
{
    const auto current = readRendezvous(path);
    if (current && current->port == mine.port && current->serverProof == mine.serverProof)
        ::unlink(path.c_str());
}

} // namespace korvel::link
