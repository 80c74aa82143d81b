// SPDX-License-Identifier: MIT
// Every input the tester reads is a regular file, read with a bound: a device, a FIFO, a
// socket or a folder is refused at once with the reason, and a huge file of garbage is
// refused at its first bad line without holding the file.
#include "data/DataFile.h"
#include "data/HstReader.h"
#include "session/SessionFile.h"
#include "session/SessionJournal.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

using namespace korvel::tester;

namespace {

constexpr std::uint64_t twoGiB = std::uint64_t(2) << 30;

struct Folder
{
    Folder()
    {
        char name[] = "/tmp/korvel-hostile-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const std::string &name) const { return path + "/" + name; }
    std::string path;
};

// A file of `size` bytes that starts with `start` and holds zeros after it, without taking
// the disk (sparse).
std::string sparseFile(const std::string &path, const std::string &start, std::uint64_t size)
{
    std::ofstream(path, std::ios::binary) << start;
    EXPECT_EQ(::truncate(path.c_str(), off_t(size)), 0);
    return path;
}

std::string fifo(const std::string &path)
{
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

std::string socketFile(const std::string &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd); // the node stays
    return path;
}

std::string hstHeader()
{
    std::string header(Hst::headerSize, '\0');
    header[0] = char(401 & 0xff);
    header[1] = char(401 >> 8);
    std::memcpy(header.data() + 68, "EURUSD", 6);
    header[80] = 1; // period: one minute
    header[84] = 5; // digits
    return header;
}

// The address space the process holds now, in bytes.
std::uint64_t addressSpace()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * std::uint64_t(::sysconf(_SC_PAGESIZE));
}

// Runs `read` in a child process that may take at most 100 MB more memory than it holds
// and at most 10 s; returns the error text it gave. A child that hangs, runs out of memory
// or crashes fails the test.
std::string readBounded(const std::function<std::string()> &read)
{
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const rlimit memory { addressSpace() + 100'000'000, RLIM_INFINITY };
        ::setrlimit(RLIMIT_AS, &memory);
        ::alarm(10);
        try {
            const std::string error = read();
            (void)!::write(pipeFds[1], error.data(), error.size());
        } catch (const std::exception &e) {
            const std::string error = std::string("the read threw: ") + e.what();
            (void)!::write(pipeFds[1], error.data(), error.size());
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string error;
    char chunk[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        error.append(chunk, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "the read was ended by signal " + std::to_string(WTERMSIG(status)) : "");
    return error;
}

enum class Reader
{
    Data,
    Session,
    Resume,
    Checksum
};

std::string readAs(Reader reader, const std::string &path)
{
    std::string error;
    switch (reader) {
    case Reader::Data: return loadPriceData(path).error;
    case Reader::Session: return SessionFile::read(path).error;
    case Reader::Resume: return SessionJournal::readWithJournal(path).error;
    case Reader::Checksum: SessionFile::fileChecksum(path, error); return error;
    }
    return error;
}

TEST(HostileInput, EveryInputThatIsNoRegularFileOrTooLargeIsRefusedAtOnce)
{
    Folder folder;
    const std::string header = "Time,Open,High,Low,Close\n";
    const std::string goodLine = "2024-01-15 09:00:00,1.1,1.2,1.0,1.1\n";
    const struct
    {
        const char *name;
        Reader reader;
        std::string path;
        std::string expected;
    } cases[] = {
        { "data FIFO", Reader::Data, fifo(folder.file("data.fifo")), "this is a FIFO (a named pipe), not a data file" },
        { "data device", Reader::Data, "/dev/zero", "this is a device, not a data file" },
        { "data socket", Reader::Data, socketFile(folder.file("data.sock")), "this is a socket, not a data file" },
        { "data folder", Reader::Data, folder.path, "this is a folder, not a data file" },
        { "checksum of a FIFO", Reader::Checksum, folder.file("data.fifo"), "this is a FIFO (a named pipe)" },
        { "session FIFO", Reader::Session, fifo(folder.file("session.fifo")),
            "this is a FIFO (a named pipe), not a session file" },
        { "session device", Reader::Session, "/dev/zero", "this is a device, not a session file" },
        { "resume device", Reader::Resume, "/dev/zero", "/dev/zero: this is a device, not a session file" },
        { "resume folder", Reader::Resume, folder.path, "this is a folder, not a session file" },
        { "session too large", Reader::Session,
            sparseFile(folder.file("large.json"), "{", SessionFile::maxFileSize + 1),
            "the file is 268435457 bytes, at most 268435456" },
        { "2 GiB of garbage", Reader::Data, sparseFile(folder.file("garbage.csv"), "garbage\n", twoGiB),
            "line 1: the header line \"garbage\" names no time column" },
        { "2 GiB, garbage after good lines", Reader::Data,
            sparseFile(folder.file("late.csv"), header + goodLine + "garbage\n", twoGiB), "line 3: expected 5 fields" },
        { "2 GiB without a line end", Reader::Data, sparseFile(folder.file("zeros.csv"), "", twoGiB),
            "line 1 is longer than 1024 KiB" },
        { "2 GiB history file, bad first record", Reader::Data,
            sparseFile(folder.file("zeros.hst"), hstHeader(), twoGiB), "record 1 (at byte 148): bad open price" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = readBounded([&] { return readAs(c.reader, c.path); });
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

} // namespace
