// SPDX-License-Identifier: MIT
#include "core/protocol/Commands.h"

#include "core/rules/KnobRules.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

namespace Commands {
namespace {

const QString Comma = QStringLiteral(",");

// Most decimals a price field can show (the spin box's own limit). The digit count
// arrives from the terminal agent, and a price is written with as many decimals as
// its field shows, so a wild count must not turn into a gigantic text.
constexpr int MaxDecimals = DBL_MAX_10_EXP + DBL_DIG;

// Adds one unit in the last place to a string of decimal digits; returns false
// when the carry runs off the front (all nines).
bool incrementDigits(std::string &digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return true;
        }
        *it = '0';
    }
    return false;
}

// Fixed-point text with exactly `decimals` decimals (no point when 0), a point as
// separator and no grouping, independent of any locale.
//
// Rounding works on the shortest decimal text that reads back as the same double,
// not on the binary value: 1.005 is stored as 1.00499999999999989..., yet a trader
// typed and sees 1.005 and expects 1.01. On that exact decimal text an exact half
// is rounded away from zero. A result that is all zeros carries no minus sign, so
// negative zero and tiny negatives print as 0.
QString fixedText(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    decimals = std::clamp(decimals, 0, MaxDecimals);

    // The shortest fixed text of any finite double fits well within this (at most
    // 309 integer digits, or "0." and 340 fraction digits for the smallest subnormal).
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    if (result.ec != std::errc())
        return fixedText(0, decimals);
    const std::string shortest(buffer, result.ptr);

    const auto point = shortest.find('.');
    const std::string integerPart = shortest.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : shortest.substr(point + 1);

    std::string digits = integerPart;
    if (fraction.size() <= static_cast<std::size_t>(decimals)) {
        digits += fraction;
        digits.append(decimals - fraction.size(), '0');
    } else {
        const bool roundUp = fraction[decimals] >= '5';
        digits += fraction.substr(0, decimals);
        if (roundUp && !incrementDigits(digits))
            digits.insert(digits.begin(), '1');
    }

    const bool isZero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    std::string text;
    if (value < 0 && !isZero)
        text += '-';
    const std::size_t integerDigits = digits.size() - decimals;
    text.append(digits, 0, integerDigits);
    if (decimals > 0) {
        text += '.';
        text.append(digits, integerDigits, std::string::npos);
    }
    return QString::fromLatin1(text);
}

QString lineWord(Line line)
{
    switch (line) {
    case Line::TP: return QStringLiteral("SetTP_Line");
    case Line::SL: return QStringLiteral("SetSL_Line");
    case Line::PD: return QStringLiteral("SetPD_Line");
    }
    return {};
}

QString pendingWord(PendingKind kind)
{
    switch (kind) {
    case PendingKind::BuyStop: return QStringLiteral("OP_BuyStop");
    case PendingKind::BuyLimit: return QStringLiteral("OP_BuyLimit");
    case PendingKind::SellLimit: return QStringLiteral("OP_SellLimit");
    case PendingKind::SellStop: return QStringLiteral("OP_SellStop");
    }
    return {};
}

QString token(bool ticked, const char *word)
{
    return ticked ? QString::fromLatin1(word) : QStringLiteral("none");
}

} // namespace

QString lotText(double lots)
{
    return fixedText(lots, 2);
}

QString priceText(double price, int digits)
{
    return fixedText(price, digits);
}

int speedValue(double max, double position)
{
    return static_cast<int>(roundHalfToEven((max - position) * 5));
}

QString marketOrder(Side side, double lots, double tp, double sl, int digits)
{
    const QString word = side == Side::Buy ? QStringLiteral("OP_Buy") : QStringLiteral("OP_Sell");
    return word + Comma + lotText(lots) + Comma + priceText(tp, digits) + Comma + priceText(sl, digits);
}

QString pendingOrder(PendingKind kind, double pd, double lots, double tp, double sl, int digits)
{
    return pendingWord(kind) + Comma + priceText(pd, digits) + Comma + lotText(lots) + Comma + priceText(tp, digits)
        + Comma + priceText(sl, digits);
}

QString lineShow(Line line)
{
    return lineWord(line) + QStringLiteral(",Show");
}

QString lineHide(Line line)
{
    return lineWord(line) + QStringLiteral(",Hide");
}

QString lineReset(Line line)
{
    return lineWord(line) + QStringLiteral(",Reset");
}

QString resetTradePanel(int speed)
{
    return QStringLiteral("ResetTradePanel,") + QString::number(speed);
}

QString speed(int speed)
{
    return QStringLiteral("Speed,") + QString::number(speed);
}

QString fetchTradeInfo()
{
    return QStringLiteral("Fetch_MT4_Data,TradeInfo");
}

QString fetchOrderList()
{
    return QStringLiteral("Fetch_MT4_Data,OrderList");
}

QString closeOrder(const QString &ticket)
{
    return QStringLiteral("Close_Order,") + ticket;
}

QString modifyTP(const QString &ticket, double tp, int digits)
{
    return QStringLiteral("Modify_TP,") + ticket + Comma + priceText(tp, digits);
}

QString modifySL(const QString &ticket, double sl, int digits)
{
    return QStringLiteral("Modify_SL,") + ticket + Comma + priceText(sl, digits);
}

QString modifyBothTPSL(const QString &ticket, double tp, double sl, int digits)
{
    return QStringLiteral("Modify_Both_TP_SL,") + ticket + Comma + priceText(tp, digits) + Comma
        + priceText(sl, digits);
}

QString groupOrder(bool allBuy, bool allSell, bool allProfit, bool allLoss)
{
    return QStringLiteral("Group_Order,") + token(allBuy, "AllBuy") + Comma + token(allSell, "AllSell") + Comma
        + token(allProfit, "AllProfit") + Comma + token(allLoss, "AllLoss");
}

QString groupOrderAll()
{
    return groupOrder(true, true, true, true);
}

// The boxes captioned "All SL" and "All SS" stand in
// places 3 and 4 with the tokens "AllSS" and "AllSL": the terminal agent reads
// the tokens by place, so they must stay as they are.
QString groupPendingOrder(bool allBuyStop, bool allBuyLimit, bool allSellLimitBox, bool allSellStopBox)
{
    return QStringLiteral("Group_Pending_Order,") + token(allBuyStop, "AllBS") + Comma + token(allBuyLimit, "AllBL")
        + Comma + token(allSellLimitBox, "AllSS") + Comma + token(allSellStopBox, "AllSL");
}

QString groupPendingOrderAll()
{
    return groupPendingOrder(true, true, true, true);
}

} // namespace Commands
