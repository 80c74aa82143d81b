// SPDX-License-Identifier: MIT
#include "data/DataSniffing.h"

#include "data/InputFile.h"

#include <algorithm>

namespace korvel::tester {

namespace DataSniffing {

// Judges a data file by its path, its first bytes and its name, without parsing a price.
// sniffEncoding alone recognises byte order marks and unmarked UTF-16; encodingProblem reports
// from its answer, while normaliseEncoding uses it to rewrite the caller's string.
// symbolFromFileName looks at the text of the path only. The functions share no state, and those
// that report a problem return it as a message, empty when there is none.
std::string checkDataPath(const std::string &path)
{
    return InputFile(path, "a data file").error();
}

namespace {

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// UTF-16 without a mark: ASCII text has a zero in every other byte.
std::optional<bool> unmarkedUtf16(std::string_view text)
{
    // Clearing the lowest bit keeps the sample even, so text[i + 1] below stays inside it: 7 bytes
    // give 6. Fewer than four bytes are too little to judge by.
    const std::size_t sample = std::min<std::size_t>(text.size() & ~std::size_t(1), 64);
    if (sample < 4)
        return std::nullopt;
    int evenZeros = 0, oddZeros = 0;
    for (std::size_t i = 0; i < sample; i += 2) {
        evenZeros += text[i] == '\0';
        oddZeros += text[i + 1] == '\0';
    }
    // Every pair has to agree. "EU" as 45 00 55 00 has two odd zeros and no even one, so it is
    // little-endian; a single character outside Latin-1 in the sample leaves the question open.
    const int pairs = static_cast<int>(sample / 2);
    if (oddZeros == pairs && evenZeros == 0)
        return false; // little-endian
    if (evenZeros == pairs && oddZeros == 0)
        return true; // big-endian
    return std::nullopt;
}

} // namespace

TextEncoding sniffEncoding(std::string_view start)
{
    TextEncoding encoding;
    // Must come before the UTF-16 test, because the little-endian UTF-32 mark begins with the
    // UTF-16 one, FF FE. The length is given since the zeros in the literal would otherwise end it
    // early.
    if (startsWith(start, std::string_view("\xFF\xFE\0\0", 4))
        || startsWith(start, std::string_view("\0\0\xFE\xFF", 4))) {
        encoding.problem = "the file is UTF-32 text; save it as UTF-8 or ASCII";
    } else if (startsWith(start, "\xEF\xBB\xBF")) {
        encoding.markSize = 3;
    } else if (startsWith(start, "\xFF\xFE") || startsWith(start, "\xFE\xFF")) {
        encoding.markSize = 2;
        encoding.utf16 = true;
        encoding.bigEndian = start[0] == '\xFE';
    } else if (const auto bigEndian = unmarkedUtf16(start)) {
        // markSize stays 0 here: there is no mark to skip, and the text starts at the first byte.
        encoding.utf16 = true;
        encoding.bigEndian = *bigEndian;
    }
    return encoding;
}

std::string encodingProblem(std::string_view text)
{
    const TextEncoding encoding = sniffEncoding(text);
    // Stricter than normaliseEncoding: UTF-16 is named as a problem even when it holds nothing but
    // ASCII.
    if (encoding.utf16)
        return "the file is UTF-16 text; save it as UTF-8 or ASCII";
    return encoding.problem;
}

std::string normaliseEncoding(std::string &text)
{
    const TextEncoding encoding = sniffEncoding(text);
    if (!encoding.problem.empty())
        return encoding.problem;
    if (!encoding.utf16) {
        // The mark size is 3 or 0 at this point, so text without a mark is left as it is.
        text.erase(0, encoding.markSize);
        return {};
    }
    std::string plain;
    plain.reserve(text.size() / 2);
    // One 16-bit unit a step; a lone last byte is not converted.
    for (std::size_t i = encoding.markSize; i + 1 < text.size(); i += 2) {
        const unsigned char high = static_cast<unsigned char>(encoding.bigEndian ? text[i] : text[i + 1]);
        const unsigned char low = static_cast<unsigned char>(encoding.bigEndian ? text[i + 1] : text[i]);
        // Only 0x00 to 0x7F fits a single ASCII byte. The result is gathered in `plain`, so
        // returning here leaves the caller's text unchanged.
        if (high != 0 || low >= 0x80)
            return "the file is UTF-16 text with characters other than ASCII; save it as UTF-8 or ASCII";
        plain += static_cast<char>(low);
    }
    text = std::move(plain);
    return {};
}

bool isSymbolName(std::string_view text)
{
    // The ranges are spelled out, so the locale has no say in what counts as a letter.
    return !text.empty() && text.size() <= 32 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
            || c == '#';
    });
}

std::optional<std::string> symbolFromFileName(std::string_view path)
{
    static constexpr std::string_view currencies[] = { "USD", "EUR", "GBP", "JPY", "CHF", "AUD", "NZD", "CAD", "SEK",
        "NOK", "DKK", "PLN", "HUF", "CZK", "TRY", "ZAR", "MXN", "SGD", "HKD", "CNH", "CNY", "RUB", "INR", "BRL", "ILS",
        "THB", "KRW", "XAU", "XAG", "XPT", "XPD", "BTC", "ETH" };
    const auto isCurrency = [](std::string_view code) {
        return std::find(std::begin(currencies), std::end(currencies), code) != std::end(currencies);
    };
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // Goes through whole runs of letters. "DAT_ASCII_GBPUSD_M1_2023.csv" gives DAT and ASCII, too
    // short, then GBPUSD, which is returned. A run of seven, such as "EURUSDm", is skipped as a
    // whole and not searched for a pair inside.
    for (std::size_t start = 0; start < name.size();) {
        if (!isLetter(name[start])) {
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < name.size() && isLetter(name[end]))
            ++end;
        if (end - start == 6) {
            std::string run(name.substr(start, 6));
            // The run holds ASCII letters only, so anything from 'a' up is a small letter.
            for (char &c : run)
                c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
            if (isCurrency(std::string_view(run).substr(0, 3)) && isCurrency(std::string_view(run).substr(3, 3)))
                return run;
        }
        start = end;
    }
    // An index or a share: the name's first part, in capitals, with a digit or a point.
    std::string_view stem = name.substr(0, name.find_first_of("_ -"));
    // Without the file's extension, written in small letters (".csv"), unlike ".IDXUSD".
    const std::size_t dot = stem.find_last_of('.');
    // "US30.csv" is cut to "US30", while "USA500.IDXUSD" keeps its end because that is in
    // capitals. A stem ending in a point loses the point too, since all_of is true for an empty
    // range.
    if (dot != std::string_view::npos
        && std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(dot) + 1, stem.end(),
            [](char c) { return c >= 'a' && c <= 'z'; }))
        stem = stem.substr(0, dot);
    const bool capitals = std::all_of(
        stem.begin(), stem.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'; });
    // The digit or point keeps a plain word such as "DATA" from passing as a symbol, and the
    // capital in front keeps out a name that starts with a year.
    if (stem.size() >= 3 && stem.size() <= 16 && stem[0] >= 'A' && stem[0] <= 'Z' && capitals
        && stem.find_first_of("0123456789.") != std::string_view::npos)
        return std::string(stem);
    return std::nullopt;
}

std::string quoteField(std::string_view field)
{
    constexpr std::size_t shown = 80;
    std::string out(field.substr(0, shown));
    // The cast matters where char is signed: bytes from 0x80 up would be negative and be taken for
    // control bytes.
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    // The count is that of the full field: 100 characters come out as the first 80 followed by
    // "... (100 characters)".
    if (field.size() > shown)
        out += "... (" + std::to_string(field.size()) + " characters)";
    return out;
}

} // namespace DataSniffing

} // namespace korvel::tester
