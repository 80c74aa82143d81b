// SPDX-License-Identifier: MIT
#include "protocol/MessageFields.h"

#include <charconv>
#include <cmath>

namespace protocol {

namespace {
// Words shorter than this are filled with zeros on the left by rowKey, so "7" becomes "007"; a
// word of four or more characters keeps its full length.
constexpr int KeyWidth = 3;
}

std::string padWithZeros(std::string_view text, int width)
{
    std::string padded;
    // The sign is tested before the cast because a negative width turned into size_t would be a
    // huge count, and the fill would ask for an enormous string.
    if (width > 0 && std::size_t(width) > text.size())
        padded.assign(std::size_t(width) - text.size(), '0');
    padded += text;
    return padded;
}

std::string piece(std::string_view text, std::string_view separator, int n)
{
    if (n < 1)
        return {};
    // An empty separator would match at start without moving it forward, so the loop below would
    // give empty pieces for every n; the whole text counts as piece 1 instead.
    if (separator.empty())
        return n == 1 ? std::string(text) : std::string();
    std::size_t start = 0;
    for (int piece = 1;; ++piece) {
        const std::size_t end = text.find(separator, start);
        // This test comes before the one for a missing separator, because the last piece has no
        // separator after it. For "a,b" and n = 2, start is 2 and end is npos, so the rest "b" is
        // returned; with n = 3 the loop stops at that npos and gives "".
        if (piece == n)
            return std::string(end == std::string_view::npos ? text.substr(start) : text.substr(start, end - start));
        if (end == std::string_view::npos)
            return {};
        start = end + separator.size();
    }
}

std::vector<std::string_view> fieldsOf(std::string_view text)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

std::vector<std::string> splitFields(std::string_view text)
{
    // The command fields, less the empty one a comma at the very end (or an empty text) leaves.
    std::vector<std::string_view> views = fieldsOf(text);
    // fieldsOf gives at least one field, so back() is valid here. Only one empty field is dropped:
    // "a,," is cut into "a", "" and "", and keeps "a" and "".
    if (views.back().empty())
        views.pop_back();
    return std::vector<std::string>(views.begin(), views.end());
}

std::vector<std::string> splitLines(std::string_view block)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < block.size(); ++i) {
        const char c = block[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.emplace_back(block.substr(start, i - start));
        // The LF of a CR LF pair is stepped over, otherwise "a\r\nb" would give an extra empty
        // line between "a" and "b".
        if (c == '\r' && i + 1 < block.size() && block[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < block.size())
        lines.emplace_back(block.substr(start));
    return lines;
}

std::vector<std::string> lineWords(std::string_view line)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < line.size()) {
        std::size_t end = line.find(',', start);
        if (end == std::string_view::npos)
            end = line.size();
        if (end > start)
            words.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::string word(const std::vector<std::string> &words, int n)
{
    return n >= 1 && std::size_t(n) <= words.size() ? words[std::size_t(n) - 1] : std::string();
}

std::string rowKey(std::string_view line)
{
    // A line that is empty or holds only commas has no word 1; start then moves to the end, the
    // word is empty and the key becomes "000".
    std::size_t start = line.find_first_not_of(',');
    if (start == std::string_view::npos)
        start = line.size();
    std::size_t end = line.find(',', start);
    if (end == std::string_view::npos)
        end = line.size();
    return padWithZeros(line.substr(start, end - start), KeyWidth);
}

std::optional<double> plainNumber(std::string_view text)
{
    std::size_t digits = 0;
    std::size_t points = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else if (!(c == '-' && i == 0))
            return std::nullopt;
    }
    // Texts such as "", "-" and "." pass the character loop, as do texts with two points, so they
    // are turned away here.
    if (digits == 0 || points > 1)
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace protocol
