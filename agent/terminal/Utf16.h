// SPDX-License-Identifier: MIT
// Texts between the terminal (UTF-16) and the wire (UTF-8). A broken sequence becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace terminal {

std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

// A NUL-terminated UTF-16 text from the caller; a null pointer is an empty text.
template <typename Char> std::u16string_view viewOf(const Char *text)
{
    static_assert(sizeof(Char) == 2);
    if (!text)
        return {};
    std::size_t length = 0;
    while (text[length] != 0)
        ++length;
    return { reinterpret_cast<const char16_t *>(text), length };
}

// Copies text into a caller's buffer of capacity code units with a NUL, cut if need be;
// returns the length written.
template <typename Char> int copyOut(std::u16string_view text, Char *buffer, int capacity)
{
    static_assert(sizeof(Char) == 2);
    if (!buffer || capacity <= 0)
        return 0;
    const std::size_t length = std::min(text.size(), std::size_t(capacity) - 1);
    for (std::size_t i = 0; i < length; ++i)
        buffer[i] = Char(text[i]);
    buffer[length] = 0;
    return int(length);
}

} // namespace terminal
