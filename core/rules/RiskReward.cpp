// SPDX-License-Identifier: MIT
#include "core/rules/RiskReward.h"

#include "protocol/Numbers.h"

#include <cmath>

// Computes reward divided by risk and builds the display text from it. The sign carries the side,
// positive for a buy and negative for a sell, and NoRatio keeps that sign so that even an error
// names its side. With entry 100, TP 130 and SL 90 the ratio is 30 / 10 = 3.
double RiskRewardRatio(double entry, double tp, double sl)
{
    if (sl == 0 || sl == tp)
        return NoRatio;
    if (tp > sl) {
        if (sl < entry && tp > entry)
            return (tp - entry) / (entry - sl);
        return NoRatio;
    }
    if (sl > entry && tp < entry)
        return -((entry - tp) / (sl - entry));
    return -NoRatio;
}

QString riskRewardCaption(bool marketMode, double currentPrice, double tp, double sl, double pd)
{
    double entry = currentPrice;
    QString kind;
    if (!marketMode) {
        entry = pd;
        // TP above SL means a buy, and a buy above the current price is a stop order; below it, a
        // limit order. Sells are the reverse.
        if (currentPrice < pd)
            kind = tp > sl ? QStringLiteral("[Stop]") : QStringLiteral("[Limit]");
        else
            kind = tp >= sl ? QStringLiteral("[Limit]") : QStringLiteral("[Stop]");
    }

    if (entry == 0 || tp == 0 || sl == 0)
        return QStringLiteral("---");

    const double ratio = RiskRewardRatio(entry, tp, sl);
    const QString side = ratio < 0 ? QStringLiteral("[SELL]") : QStringLiteral("[BUY]");
    const double magnitude = std::fabs(ratio);
    // Exact comparison works because NoRatio is passed through unchanged and fabs only drops its
    // sign.
    if (magnitude == NoRatio)
        return side + kind + QStringLiteral(" Error");
    // Same point-separated, locale-free two-decimal text as the lot size.
    return side + kind + QStringLiteral(" ") + QString::fromStdString(protocol::lotText(magnitude))
        + QStringLiteral(":1");
}
