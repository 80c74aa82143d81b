// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Text helpers of the terminal messages.
namespace TextPieces {

// "0" repeated (width - length) times, then the text; a text that is already that long
// is returned as it is.
QString padWithZeros(const QString &text, int width);

// The n-th piece (n from 1) of the text, where every occurrence of the separator ends a
// piece. A text without the separator is one piece; fewer than n pieces give "".
QString piece(const QString &text, const QString &separator, int n);

} // namespace TextPieces
