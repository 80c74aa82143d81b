// SPDX-License-Identifier: MIT
#include "data/TextLines.h"

#include "data/DataSniffing.h"

#include <algorithm>
#include <cstring>

namespace korvel::tester {

// Cuts a stream into lines while holding only the unread text: next searches the buffer for a line
// end, and readPiece adds more when there is none. The first piece goes through decode, which
// settles the encoding for the whole stream; later plain text skips it. An error is kept in
// m_error and ends all further reading. Returned lines point into the buffer, which readPiece
// shifts and room may reallocate.
TextLines::TextLines(std::istream &in)
    : m_in(in)
{ }

bool TextLines::decode(std::string_view bytes)
{
    if (!m_sniffed) {
        m_sniffed = true;
        const DataSniffing::TextEncoding encoding = DataSniffing::sniffEncoding(bytes);
        if (!encoding.problem.empty()) {
            m_error = encoding.problem;
            return false;
        }
        m_utf16 = encoding.utf16;
        m_bigEndian = encoding.bigEndian;
        bytes.remove_prefix(encoding.markSize);
    }
    if (!m_utf16) {
        std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
        m_end += bytes.size();
        return true;
    }
    std::string units = m_oddByte + std::string(bytes);
    // Rounds down to whole 2-byte units: of 5 bytes, 4 are decoded into 2 characters and the last
    // is kept to go before the next piece.
    const std::size_t whole = units.size() & ~std::size_t(1);
    char *out = room(whole / 2);
    for (std::size_t i = 0; i < whole; i += 2) {
        const unsigned char high = static_cast<unsigned char>(m_bigEndian ? units[i] : units[i + 1]);
        const unsigned char low = static_cast<unsigned char>(m_bigEndian ? units[i + 1] : units[i]);
        if (high != 0 || low >= 0x80) {
            m_error = "the file is UTF-16 text with characters other than ASCII; save it as UTF-8 or ASCII";
            return false;
        }
        *out++ = static_cast<char>(low);
        ++m_end;
    }
    m_oddByte = units.substr(whole);
    return true;
}

char *TextLines::room(std::size_t size)
{
    // The buffer's size is the room there is, while m_end marks where the text stops. Doubling
    // keeps the number of copies low as a long line grows.
    if (m_buffer.size() < m_end + size)
        m_buffer.resize(std::max(m_end + size, 2 * m_buffer.size()));
    return m_buffer.data() + m_end;
}

bool TextLines::readPiece()
{
    if (m_ended)
        return false;
    // What was handed out is no longer needed: the rest moves to the front.
    std::memmove(m_buffer.data(), m_buffer.data() + m_at, m_end - m_at);
    m_end -= m_at;
    m_at = 0;
    constexpr std::size_t piece = 1 << 16;
    // Plain text is read straight into the buffer; the first piece (its encoding is found
    // from it) and UTF-16 pass through decode.
    const bool straight = m_sniffed && !m_utf16;
    char *into = straight ? room(piece) : m_piece.data();
    m_in.read(into, piece);
    const std::size_t got = static_cast<std::size_t>(m_in.gcount());
    // A short last read sets the fail and end flags but not bad, so its bytes are still used.
    if (m_in.bad()) {
        m_error = "the file could not be read to its end";
        return false;
    }
    if (got == 0) {
        m_ended = true;
        return false;
    }
    if (straight) {
        m_end += got;
        return true;
    }
    return decode(std::string_view(into, got));
}

std::optional<std::string_view> TextLines::next()
{
    while (m_error.empty()) {
        const void *found = std::memchr(m_buffer.data() + m_at, '\n', m_end - m_at);
        const std::size_t end
            = found ? static_cast<std::size_t>(static_cast<const char *>(found) - m_buffer.data()) : std::string::npos;
        // Tested before more is read, so input without line ends cannot grow the buffer without
        // limit.
        if (end == std::string::npos && m_end - m_at > maxLine) {
            m_error = "line " + std::to_string(m_lineNumber + 1) + " is longer than " + std::to_string(maxLine / 1024)
                + " KiB: not a line of data";
            return std::nullopt;
        }
        // The text may have moved, so the search starts over from the new m_at.
        if (end == std::string::npos && readPiece())
            continue;
        if (!m_error.empty())
            return std::nullopt;
        // Text that ends in a line end gives no extra empty line after it.
        if (end == std::string::npos && m_at >= m_end)
            return std::nullopt;
        const std::size_t stop = end == std::string::npos ? m_end : end;
        std::string_view line(m_buffer.data() + m_at, stop - m_at);
        // For "a\r\nb" the first call returns "a" and moves on to "b", which is returned at the
        // end of the text though no line end follows it.
        m_at = end == std::string::npos ? m_end : end + 1;
        ++m_lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    }
    return std::nullopt;
}

} // namespace korvel::tester
