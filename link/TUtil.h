#pragma once

#include <QString>

// Text helpers of the terminal messages. One shared instance, Util, lives for the whole run;
// the helpers keep no state, so they are also callable as TUtil::PadWithZeros(...).
class TUtil
{
public:
    // "0" repeated (width - length) times, then the text; a text that is already that long
    // is returned as it is.
    static QString PadWithZeros(const QString &text, int width);

    // The n-th piece (n from 1) of the text, where every occurrence of the separator ends a
    // piece. A text without the separator is one piece; fewer than n pieces give "".
    static QString GetPiece(const QString &text, const QString &separator, int n);
};

extern const TUtil *const Util;
