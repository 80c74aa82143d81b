// SPDX-License-Identifier: MIT
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::tester {

// The lines of a text stream, read in pieces so the whole text is never held: UTF-8 (with
// or without a byte order mark) or ASCII, or UTF-16 holding ASCII (with or without its
// mark), found from the first bytes. Line ends are "\n" or "\r\n".
class TextLines
{
public:
    explicit TextLines(std::istream &in);

    // The next line without its end, valid until the next call; nullopt at the end of the
    // text or on an error.
    std::optional<std::string_view> next();
    // Empty unless reading stopped on an error: an encoding it cannot read, a line too long
    // to be a data line, or a stream that failed.
    const std::string &error() const { return m_error; }
    // The number of the line `next` returned last, from 1.
    std::size_t lineNumber() const { return m_lineNumber; }

    static constexpr std::size_t maxLine = 1 << 20;

private:
    bool readPiece();
    bool decode(std::string_view bytes);
    // Room for `size` more bytes at the end of the text held; where they go.
    char *room(std::size_t size);

    std::istream &m_in;
    std::string m_buffer; // the text held is [m_at, m_end); the rest is room
    std::size_t m_at = 0; // where the next line starts in m_buffer
    std::size_t m_end = 0;
    std::string m_piece = std::string(1 << 16, '\0'); // a piece read to decode
    bool m_sniffed = false;
    bool m_utf16 = false;
    bool m_bigEndian = false;
    std::string m_oddByte; // a UTF-16 unit cut between two pieces
    bool m_ended = false;
    std::size_t m_lineNumber = 0;
    std::string m_error;
};

} // namespace korvel::tester
