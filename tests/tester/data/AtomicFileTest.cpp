// SPDX-License-Identifier: MIT
// Exports and sessions are written whole or not at all, only over regular files, and every
// failure is told with its reason.
#include "data/AtomicFile.h"
#include "engine/options/TesterOptions.h"
#include "session/SessionFile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sched.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

using namespace korvel::tester;

namespace {

struct Folder
{
    Folder()
    {
        char name[] = "/tmp/korvel-export-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }

    std::string file(const std::string &name) const { return path + "/" + name; }
    int entries() const
    {
        int count = 0;
        DIR *dir = ::opendir(path.c_str());
        while (const dirent *entry = ::readdir(dir))
            count += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
        ::closedir(dir);
        return count;
    }

    std::string path;
};

std::string contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs `write` in a child process set up by `prepare` (a lower file size limit, another
// user, a mount namespace of its own), and returns the text it reported.
std::string runInChild(const std::function<void()> &prepare, const std::function<std::string()> &write)
{
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        prepare();
        const std::string error = write();
        (void)!::write(pipeFds[1], error.data(), error.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string error;
    char chunk[512];
    for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        error.append(chunk, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return error;
}

std::string writeInChild(const std::function<void()> &prepare, const std::string &path, const std::string &text)
{
    return runInChild(prepare, [&] { return writeFileAtomically(path, text); });
}

// The two writers that share the rule: an export's text, and a session.
using Writer = std::function<std::string(const std::string &path)>;
const struct
{
    const char *name;
    Writer write;
} writers[] = {
    { "export", [](const std::string &path) { return writeFileAtomically(path, "ticket,type\n1,Buy\n"); } },
    { "session",
        [](const std::string &path) {
            return SessionFile::write(path, SessionFile::describe(TesterOptions {}, std::string(64, 'a')));
        } },
};

TEST(AtomicFile, WritesANewFileAndReplacesAnOldOneWhole)
{
    Folder folder;
    const std::string path = folder.file("trades.csv");
    EXPECT_EQ(writeFileAtomically(path, "first\n"), "");
    EXPECT_EQ(contents(path), "first\n");
    ::chmod(path.c_str(), 0640);
    const std::string big(100000, 'x');
    EXPECT_EQ(writeFileAtomically(path, big), "");
    EXPECT_EQ(contents(path), big);
    struct stat info
    {
    };
    ::stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
    EXPECT_EQ(folder.entries(), 1) << "no temporary file is left";
}

TEST(AtomicFile, ATargetThatIsNoRegularFileIsRefusedAndLeftAsItWas)
{
    Folder folder;
    // A device of its own (the full device's numbers) where root can make one: a fault in
    // the writer must never replace the system's /dev/full.
    std::string device = folder.file("full");
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        device = "/dev/full"; // only root could replace it
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = folder.file("socket");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    const struct
    {
        std::string path;
        const char *expected;
    } targets[] = {
        { device, "is a device, not a regular file: nothing was written" },
        { fifo, "is a FIFO (a named pipe), not a regular file: nothing was written" },
        { socketPath, "is a socket, not a regular file: nothing was written" },
        { folder.path, "is a folder, not a regular file: nothing was written" },
    };
    for (const auto &writer : writers)
        for (const auto &target : targets) {
            SCOPED_TRACE(std::string(writer.name) + " to " + target.path);
            struct stat before
            {
            }, after {};
            ASSERT_EQ(::stat(target.path.c_str(), &before), 0);
            EXPECT_NE(writer.write(target.path).find(target.expected), std::string::npos);
            ASSERT_EQ(::stat(target.path.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino) << "the node was replaced";
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
    EXPECT_EQ(folder.entries(), device == "/dev/full" ? 2 : 3) << "no temporary file is left";
}

TEST(AtomicFile, AFullDiskSaysSoAndKeepsTheOldFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a full disk is a small tmpfs in a mount namespace of its own, which needs root";
    Folder folder;
    for (const auto &writer : writers) {
        SCOPED_TRACE(writer.name);
        const std::string error = runInChild([] {},
            [&] {
                // A 16 KiB disk, seen by this child only.
                if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || ::mount("tmpfs", folder.path.c_str(), "tmpfs", 0, "size=16k") != 0)
                    return "skip: " + std::string(std::strerror(errno));
                const std::string path = folder.file("kept");
                if (const std::string first = writer.write(path); !first.empty())
                    return "the first write failed: " + first;
                std::ofstream(folder.file("filler"), std::ios::binary) << std::string(64 * 1024, 'x');
                const std::string before = contents(path);
                const std::string full = writer.write(path);
                return contents(path) == before && folder.entries() == 2 ? full : "the old file was changed: " + full;
            });
        if (error.starts_with("skip: "))
            GTEST_SKIP() << "no private tmpfs here: " << error;
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    }
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporaryOne)
{
    Folder folder;
    const std::string path = folder.file("report.csv");
    ASSERT_EQ(writeFileAtomically(path, "good\n"), "");
    // The disk "fills" after 4 KiB: the file size limit of the child.
    const std::string error = writeInChild(
        [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit { 4096, 4096 };
            ::setrlimit(RLIMIT_FSIZE, &limit);
        },
        path, std::string(100000, 'y'));
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(contents(path), "good\n");
    EXPECT_EQ(folder.entries(), 1);
}

TEST(AtomicFile, AReadOnlyFolderIsAFailureWithItsReason)
{
    Folder folder;
    ::chmod(folder.path.c_str(), 0555);
    // Root writes into any folder: the write runs as nobody then.
    const std::string error = writeInChild(
        [] {
            if (::geteuid() == 0) {
                (void)!::setgid(65534);
                (void)!::setuid(65534);
            }
        },
        folder.file("trades.csv"), "ticket\n");
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    ::chmod(folder.path.c_str(), 0755);
    EXPECT_EQ(folder.entries(), 0);
}

} // namespace
