// SPDX-License-Identifier: MIT
#pragma once

#include "data/SinkThread.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace korvel::tester {

// A file opened for reading only when it is a regular file. A folder, a device, a FIFO or
// a socket is refused before a byte of it is read, with the reason: its type is looked at
// before the open (so a device is never opened) and again on the open descriptor (so
// nothing swapped in between gets through), and a FIFO is opened without waiting for a
// writer. The stream reads the descriptor that was checked, a piece at a time.
class InputFile
{
public:
    // `what` names the file for the refusal: "this is a device, not <what>".
    InputFile(const std::string &path, const std::string &what);
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Empty when open; otherwise why not, in words, with the system's reason.
    const std::string &error() const { return m_error; }
    // The size when it was opened.
    std::uint64_t size() const { return m_size; }
    // The file's bytes; fails at once when the file is not open.
    std::istream &stream() { return m_stream; }

    // Hands every byte of the file to `sink` once, in order from the start, as the stream
    // reads it (reading the start again after a seek hands nothing twice). The sink is
    // called on a thread of its own (see SinkThread), so it works while the reader parses.
    using Sink = SinkThread::Sink;
    void setSink(Sink sink);
    // Returns once the sink has had every byte the stream read; call it before using what
    // the sink made. Bytes read after it reach the sink at once, on the reading thread.
    void finishSink();
    // Whether the stream read to the end and `sink` got every byte of the file.
    bool sinkGotAll() const;

    // Reads at most `limit` bytes into `bytes`; an error when the file holds more or a read
    // fails. Empty on success.
    std::string readAll(std::string &bytes, std::uint64_t limit);

private:
    class Buffer : public std::streambuf
    {
    public:
        explicit Buffer(int fd)
            : m_fd(fd)
        { }

        std::unique_ptr<SinkThread> sink;
        bool gotAll() const { return !m_gap && m_atEnd && m_fed == m_endAt; }

    protected:
        int_type underflow() override;
        std::streamsize xsgetn(char *into, std::streamsize count) override;
        pos_type seekoff(off_type offset, std::ios::seekdir from, std::ios::openmode which) override;
        pos_type seekpos(pos_type position, std::ios::openmode which) override;

    private:
        void feed(std::uint64_t at, const char *bytes, std::size_t size);
        // Reads up to `size` bytes at the descriptor's offset into `into` and hands them to
        // the sink; 0 at the end of the file. Throws when the read fails.
        std::size_t readInto(char *into, std::size_t size);

        int m_fd;
        std::uint64_t m_position = 0; // the descriptor's offset
        std::uint64_t m_fed = 0; // the bytes handed to the sink, from the start
        std::uint64_t m_endAt = 0; // where the end was read
        bool m_gap = false; // a seek past what was handed on
        bool m_atEnd = false;
        char m_piece[1 << 16];
    };

    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::string m_error;
    std::unique_ptr<Buffer> m_buffer;
    std::istream m_stream { nullptr };
};

// The system's part of it, one file for POSIX and one for Windows.
namespace InputFileSystem {

// A descriptor of the regular file at `path`, or -1 with `error` set ("this is a FIFO (a
// named pipe), not a data file", "cannot open the file: No such file or directory").
int openRegular(const std::string &path, const std::string &what, std::uint64_t &size, std::string &error);
// Like read(2), through interruptions: the bytes read, 0 at the end, -1 on an error.
long long readSome(int fd, char *into, std::size_t size);
// Like lseek(2); -1 on an error.
long long seekTo(int fd, long long offset, int whence);
void closeFile(int fd);
// The system's words for the last error.
std::string lastError();

} // namespace InputFileSystem

} // namespace korvel::tester
