// SPDX-License-Identifier: MIT
#include "InputFile.h"

#include <cstdio>

InputFile::InputFile(const std::string &path, const std::string &what)
{
    m_fd = InputFileSystem::openRegular(path, what, m_size, m_error);
    if (m_fd < 0) {
        m_stream.setstate(std::ios::badbit);
        return;
    }
    m_buffer = std::make_unique<Buffer>(m_fd);
    m_stream.rdbuf(m_buffer.get());
}

InputFile::~InputFile()
{
    if (m_fd >= 0)
        InputFileSystem::closeFile(m_fd);
}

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

InputFile::Buffer::int_type InputFile::Buffer::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const long long got = InputFileSystem::readSome(m_fd, m_piece, sizeof m_piece);
    if (got < 0)
        throw std::ios::failure("read failed"); // the stream sets its badbit
    if (got == 0)
        return traits_type::eof();
    setg(m_piece, m_piece, m_piece + got);
    return traits_type::to_int_type(*gptr());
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
    setg(m_piece, m_piece, m_piece);
    return pos_type(off_type(at));
}

InputFile::Buffer::pos_type InputFile::Buffer::seekpos(pos_type position, std::ios::openmode which)
{
    return seekoff(off_type(position), std::ios::beg, which);
}
