// SPDX-License-Identifier: MIT
// Exports are written whole or not at all, and every failure is told with its reason.
#include "AtomicFile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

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

// Runs the write in a child process set up by `prepare` (a lower file size limit, another
// user), and returns the error text it reported.
std::string writeInChild(const std::function<void()> &prepare, const std::string &path, const std::string &text)
{
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        prepare();
        const std::string error = writeFileAtomically(path, text);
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

TEST(AtomicFile, AFullDeviceIsAFailureWithItsReason)
{
    EXPECT_NE(
        writeFileAtomically("/dev/full", "ticket,type\n1,Buy\n").find("No space left on device"), std::string::npos);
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
    EXPECT_NE(writeFileAtomically(folder.path, "x").find("is a folder"), std::string::npos);
}

} // namespace
