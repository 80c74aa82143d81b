// SPDX-License-Identifier: MIT
#include "core/orders/OrderRecord.h"

#include "core/orders/OrderSort.h"

#include <cstdint>
#include <optional>

namespace {

// A plain decimal text ("-12.340"): one a view can write back unchanged from its value. No sign
// but a minus, no blanks, no exponent, no leading zeros, at most 15 significant digits.
struct PlainDecimal
{
    double value;
    int decimals;
};

std::optional<PlainDecimal> plainDecimal(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    const qsizetype at = negative ? 1 : 0;
    const qsizetype point = text.indexOf(u'.');
    const qsizetype integerDigits = (point < 0 ? text.size() : point) - at;
    if (integerDigits < 1 || (integerDigits > 1 && text[at] == u'0'))
        return std::nullopt;
    const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
    if ((point >= 0 && decimals == 0) || integerDigits + decimals > 15)
        return std::nullopt;
    std::int64_t digits = 0;
    for (qsizetype k = at; k < text.size(); ++k) {
        if (k == point)
            continue;
        const char16_t c = text[k].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits = digits * 10 + (c - u'0');
    }
    // The digits as a whole number (below 10^15) and the power of ten are both exact doubles,
    // so their quotient is the double nearest the text, as a full number reader finds it.
    // Within 15 significant digits that double also writes back as this very text.
    static constexpr double powers[]
        = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
    const double value = double(digits) / powers[decimals];
    return PlainDecimal { negative ? -value : value, decimals };
}

} // namespace

OrderNumber OrderNumber::fromText(QStringView text)
{
    OrderNumber number;
    if (const std::optional<PlainDecimal> plain = plainDecimal(text)) {
        number.value = plain->value;
        number.decimals = plain->decimals;
        number.known = true;
        return number;
    }
    const std::optional<double> value = OrderSort::parseNumber(text);
    if (!value)
        return number;
    number.value = *value;
    number.known = true;
    return number;
}

// Must name the same four text fields as OrderRecord::text(); a field missing from the list counts
// as a number.
bool isNumberField(OrderField field)
{
    switch (field) {
    case OrderField::Ticket:
    case OrderField::Type:
    case OrderField::OpenTime:
    case OrderField::CloseTime: return false;
    default: return true;
    }
}

OrderRecord OrderRecord::idOnly(const QString &ticket)
{
    OrderRecord record;
    record.ticket = ticket;
    record.complete = false;
    return record;
}

// The pointer leads into this record, so it lasts no longer than the record does.
const QString *OrderRecord::text(OrderField field) const
{
    switch (field) {
    case OrderField::Ticket: return &ticket;
    case OrderField::Type: return &type;
    case OrderField::OpenTime: return &openTime;
    case OrderField::CloseTime: return &closeTime;
    default: return nullptr;
    }
}

// Complements text(): for each field exactly one of the two returns a pointer.
// OrderTableModel::data and OrderSort::compareField dereference this result as soon as text()
// gives null, so a new field needs a case in one of them.
const OrderNumber *OrderRecord::number(OrderField field) const
{
    switch (field) {
    case OrderField::OpenPrice: return &openPrice;
    case OrderField::TakeProfit: return &takeProfit;
    case OrderField::StopLoss: return &stopLoss;
    case OrderField::ClosePrice: return &closePrice;
    case OrderField::Lots: return &lots;
    case OrderField::Profit: return &profit;
    default: return nullptr;
    }
}
