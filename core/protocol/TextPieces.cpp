// SPDX-License-Identifier: MIT
#include "core/protocol/TextPieces.h"

namespace TextPieces {

// Pads on the left only and never shortens, so a key longer than the width survives whole: "7" at
// width 3 becomes "007", while "12345" stays as it is.
QString padWithZeros(const QString &text, int width)
{
    const qsizetype missing = qsizetype(width) - text.size();
    if (missing <= 0)
        return text;
    return QString(missing, QLatin1Char('0')) + text;
}

QString piece(const QString &text, const QString &separator, int n)
{
    if (n < 1)
        return QString();
    // An empty separator would match without moving start forward, so the whole text counts as the
    // only piece.
    if (separator.isEmpty())
        return n == 1 ? text : QString();
    qsizetype start = 0;
    for (int piece = 1;; ++piece) {
        const qsizetype end = text.indexOf(separator, start);
        if (piece == n)
            return end < 0 ? text.mid(start) : text.mid(start, end - start);
        if (end < 0)
            return QString();
        start = end + separator.size();
    }
}

} // namespace TextPieces
