// SPDX-License-Identifier: MIT
// How the panel cuts the terminal agent's messages into fields, sections, lines and words.
// These readers are lenient on purpose: they take any text and read what is there, so a
// terminal agent that writes a little differently still shows its figures.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace protocol {

// "0" repeated (width - length) times, then the text; a text that long already stays as it is.
std::string padWithZeros(std::string_view text, int width);

// The n-th piece (n from 1) of the text, where every occurrence of the separator ends a
// piece. A text without the separator is one piece; fewer than n pieces give "".
std::string piece(std::string_view text, std::string_view separator, int n);

// Fields of a trade information message: cut at every ",", no quoting or trimming; an empty
// field between two commas counts, a comma at the very end adds no field, and an empty text
// has no fields.
std::vector<std::string> splitFields(std::string_view text);

// Fields of a command text: cut at every ",", so an empty field stays a field, a comma at
// the end adds an empty last field, and an empty text is one empty field. The views point
// into the text.
std::vector<std::string_view> fieldsOf(std::string_view text);

// A plain decimal number, as commands carry them: an optional minus, digits and at most
// one point; no exponent, blanks, plus sign, "inf" or "nan".
std::optional<double> plainNumber(std::string_view text);

// Lines of an order list section: cut at CR, LF or CR LF; a break at the very end adds no line.
std::vector<std::string> splitLines(std::string_view block);

// Words of an order line: the runs of characters between commas. Consecutive commas count as
// one separator and leading commas are skipped. words[0] is word 1.
std::vector<std::string> lineWords(std::string_view line);

// Word n (from 1) of a word list, "" past its end.
std::string word(const std::vector<std::string> &words, int n);

// Row key of an order line: word 1, padded with "0" to 3 characters.
std::string rowKey(std::string_view line);

} // namespace protocol
