// SPDX-License-Identifier: MIT
#include "core/orders/OrderRecord.h"

#include "core/orders/OrderSort.h"

#include <charconv>
#include <string>

namespace {

// The decimals of a plain decimal text ("-12.340": 3), or -1 for any other form. Only a text a
// view can write back unchanged from its value counts: no sign but a minus, no blanks, no
// exponent, no leading zeros, at most 15 significant digits.
int plainDecimals(QStringView text, double value)
{
    // Skips a leading minus, so the digit count and the leading-zero test start at the first
    // digit.
    qsizetype at = text.startsWith(u'-') ? 1 : 0;
    const qsizetype point = text.indexOf(u'.');
    const qsizetype integerDigits = (point < 0 ? text.size() : point) - at;
    // "0.5" passes with its single integer digit, while ".5" has none and "05" has a needless
    // zero; a view writing the value back would produce neither form.
    if (integerDigits < 1 || (integerDigits > 1 && text[at] == u'0'))
        return -1;
    const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
    if (point >= 0 && decimals == 0)
        return -1;
    for (qsizetype k = at; k < text.size(); ++k) {
        // The first point is skipped by its position, so a second one fails here as a non-digit.
        if (k != point && (text[k] < u'0' || text[k] > u'9'))
            return -1;
    }
    // The integer zero of "0.25" counts too, which makes this 3 digits. The limit also bounds the
    // text written below to 17 characters (minus, 15 digits, point), well inside the buffer.
    if (integerDigits + decimals > 15)
        return -1;
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (written.ec != std::errc())
        return -1;
    const std::string_view back(buffer, std::size_t(written.ptr - buffer));
    if (qsizetype(back.size()) != text.size())
        return -1;
    // The final proof is a round trip: the value, written with the decimals found, must give the
    // same characters again.
    for (std::size_t k = 0; k < back.size(); ++k) {
        if (char16_t(back[k]) != text[qsizetype(k)].unicode())
            return -1;
    }
    return decimals;
}

} // namespace

// Parsing and form are judged apart. "+1.5" and "1e3" are known numbers with decimals -1, "1.50"
// is known with 2, and "abc" returns the defaults: value 0, not known.
OrderNumber OrderNumber::fromText(QStringView text)
{
    OrderNumber number;
    const std::optional<double> value = OrderSort::parseNumber(text);
    if (!value)
        return number;
    number.value = *value;
    number.known = true;
    number.decimals = plainDecimals(text, *value);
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
