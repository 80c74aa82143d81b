// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvel::tester {

// What the tester can tell about a data file before and around reading its bars: whether
// the path names a file at all, its text encoding, and the symbol its name holds.
namespace DataSniffing {

// Empty when the path names a regular file that can be opened; otherwise why not, in
// words: a folder, a device, a FIFO, a socket, a missing or unreadable file.
std::string checkDataPath(const std::string &path);

// Brings a file's text to plain bytes: drops a UTF-8 byte order mark and turns UTF-16 (with
// or without its mark) into single bytes. Empty on success; otherwise names the encoding
// that cannot be read (UTF-16 holding other than ASCII, UTF-32).
std::string normaliseEncoding(std::string &text);

// The same check without changing the text: names an encoding the bar reader cannot read.
std::string encodingProblem(std::string_view text);

// How a text's first bytes say it is encoded: the byte order mark to skip, whether it is
// UTF-16 (with or without its mark) and in which byte order, or why it cannot be read.
struct TextEncoding
{
    std::size_t markSize = 0;
    bool utf16 = false;
    bool bigEndian = false;
    std::string problem; // empty when the text can be read
};
TextEncoding sniffEncoding(std::string_view start);

// Whether a text is a symbol name: 1 to 32 letters, digits, '.', '_' or '#'.
bool isSymbolName(std::string_view text);

// The symbol a file name holds. First a currency pair, as in "USDJPY_M1.csv",
// "eurusd-2023.csv" or "DAT_ASCII_GBPUSD_M1_2023.csv": a run of six letters whose halves are
// currency codes. Else a leading name in capitals with a digit or a point, as an index or a
// share is named ("USA500.IDXUSD_Ticks_2023.csv", "US30_M1.csv").
std::optional<std::string> symbolFromFileName(std::string_view path);

// A field for an error message: at most about 80 characters, control bytes as '?'.
std::string quoteField(std::string_view field);

} // namespace DataSniffing

} // namespace korvel::tester
