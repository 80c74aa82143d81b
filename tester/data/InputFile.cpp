// SPDX-License-Identifier: MIT
#include "data/InputFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace korvel::tester {

// Reads a regular file through a stream whose Buffer also passes what it reads to an optional
// sink. The Buffer reads and seeks on the descriptor opened here, but the InputFile alone closes
// it. Piecewise and direct reads both go through readInto, which tracks the descriptor's offset
// and lets feed drop bytes already handed on. A sink is set before the first read, and finishSink
// is called before its result is used.
InputFile::InputFile(const std::string &path, const std::string &what)
{
    m_fd = InputFileSystem::openRegular(path, what, m_size, m_error);
    if (m_fd < 0) {
        m_stream.setstate(std::ios::badbit);
        return;
    }
    m_buffer = std::make_unique<Buffer>(m_fd);
    // rdbuf also clears the badbit that the stream had for want of a buffer.
    m_stream.rdbuf(m_buffer.get());
}

InputFile::~InputFile()
{
    if (m_fd >= 0)
        InputFileSystem::closeFile(m_fd);
}

// Reads on from the stream's present position. A last piece that comes short sets eofbit and
// failbit, so a caller who goes on using the stream clears them first.
std::string InputFile::readAll(std::string &bytes, std::uint64_t limit)
{
    bytes.clear();
    if (!isOpen())
        return m_error;
    if (m_size > limit)
        return "the file is " + std::to_string(m_size) + " bytes, at most " + std::to_string(limit);
    bytes.reserve(static_cast<std::size_t>(m_size));
    char piece[1 << 16];
    // One byte past the limit tells a file that grew since it was opened.
    while (bytes.size() <= limit) {
        m_stream.read(piece, sizeof piece);
        const std::size_t got = static_cast<std::size_t>(m_stream.gcount());
        bytes.append(piece, got);
        if (m_stream.bad())
            return "the file could not be read to its end: " + InputFileSystem::lastError();
        if (got < sizeof piece)
            break;
    }
    if (bytes.size() > limit) {
        bytes.clear();
        return "the file holds more than " + std::to_string(limit) + " bytes";
    }
    return {};
}

void InputFile::setSink(Sink sink)
{
    if (m_buffer && sink)
        m_buffer->sink = std::make_unique<SinkThread>(std::move(sink));
}

void InputFile::finishSink()
{
    if (m_buffer && m_buffer->sink)
        m_buffer->sink->finish();
}

// This tells what was handed on, not what the sink's thread has finished with, so finishSink comes
// first.
bool InputFile::sinkGotAll() const
{
    return m_buffer && m_buffer->gotAll();
}

// `m_fed` only grows, and bytes before it are skipped. With 65536 bytes handed on, a read of 65536
// bytes at 148 skips 65388 and hands on the last 148, bringing `m_fed` to 65684. A read that
// starts beyond `m_fed` ends the feeding for good, as the sink would miss the bytes between.
void InputFile::Buffer::feed(std::uint64_t at, const char *bytes, std::size_t size)
{
    if (!sink || m_gap)
        return;
    if (at > m_fed) {
        m_gap = true;
        return;
    }
    const std::uint64_t skip = m_fed - at;
    if (skip < size) {
        sink->add(std::string_view(bytes + skip, size - static_cast<std::size_t>(skip)));
        m_fed = at + size;
    }
}

std::size_t InputFile::Buffer::readInto(char *into, std::size_t size)
{
    const long long got = InputFileSystem::readSome(m_fd, into, size);
    if (got < 0)
        throw std::ios::failure("read failed"); // the stream sets its badbit
    const std::uint64_t at = m_position;
    m_position += static_cast<std::uint64_t>(got);
    if (got == 0) {
        m_atEnd = true;
        m_endAt = at;
        return 0;
    }
    feed(at, into, static_cast<std::size_t>(got));
    return static_cast<std::size_t>(got);
}

InputFile::Buffer::int_type InputFile::Buffer::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const std::size_t got = readInto(m_piece, sizeof m_piece);
    if (got == 0)
        return traits_type::eof();
    setg(m_piece, m_piece, m_piece + got);
    return traits_type::to_int_type(*gptr());
}

std::streamsize InputFile::Buffer::xsgetn(char *into, std::streamsize count)
{
    // What the piece holds first; then a request of a piece or more is read straight into
    // the caller's memory, sparing a copy through the piece.
    std::streamsize done = std::min<std::streamsize>(count, egptr() - gptr());
    if (done > 0) { // before the first piece there is none to copy from
        std::memcpy(into, gptr(), static_cast<std::size_t>(done));
        gbump(static_cast<int>(done));
    }
    while (done < count) {
        if (count - done < static_cast<std::streamsize>(sizeof m_piece)) {
            if (traits_type::eq_int_type(underflow(), traits_type::eof()))
                break;
            const std::streamsize take = std::min<std::streamsize>(count - done, egptr() - gptr());
            std::memcpy(into + done, gptr(), static_cast<std::size_t>(take));
            gbump(static_cast<int>(take));
            done += take;
            continue;
        }
        // The piece is used up here, so the descriptor stands exactly at the next byte wanted. If
        // a request for 100000 bytes gets 70000 here, the other 30000 come through the piece.
        const std::size_t got = readInto(into + done, static_cast<std::size_t>(count - done));
        if (got == 0)
            break;
        done += static_cast<std::streamsize>(got);
    }
    return done;
}

InputFile::Buffer::pos_type InputFile::Buffer::seekoff(off_type offset, std::ios::seekdir from, std::ios::openmode)
{
    // What is still in the piece lies before the descriptor's position.
    if (from == std::ios::cur)
        offset -= egptr() - gptr();
    const int whence = from == std::ios::beg ? SEEK_SET : from == std::ios::cur ? SEEK_CUR : SEEK_END;
    const long long at = InputFileSystem::seekTo(m_fd, offset, whence);
    if (at < 0)
        return pos_type(off_type(-1));
    m_position = static_cast<std::uint64_t>(at);
    // The piece no longer matches the descriptor, so it is emptied and the next read fetches anew.
    // A failed seek returns before this and leaves both the position and the piece as they were.
    setg(m_piece, m_piece, m_piece);
    return pos_type(off_type(at));
}

InputFile::Buffer::pos_type InputFile::Buffer::seekpos(pos_type position, std::ios::openmode which)
{
    return seekoff(off_type(position), std::ios::beg, which);
}

} // namespace korvel::tester
