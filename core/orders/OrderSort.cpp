// SPDX-License-Identifier: MIT
#include "core/orders/OrderSort.h"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace OrderSort {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

char16_t folded(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

} // namespace

std::optional<double> parseNumber(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Trimming moves two bounds instead of copying. Blank text ends with begin equal to end and is
    // refused further down as empty bytes.
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    // std::from_chars accepts a minus but no plus, so the plus is dropped here.
    if (begin < end && text[begin] == u'+')
        ++begin;

    std::string bytes;
    bytes.reserve(std::size_t(end - begin));
    for (qsizetype k = begin; k < end; ++k) {
        const char16_t c = text[k].unicode();
        // Since these characters are all ASCII, the narrowing cast to char below loses nothing.
        const bool allowed = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E';
        if (!allowed)
            return std::nullopt; // also keeps "inf" and "nan" out
        bytes.push_back(char(c));
    }
    double value = 0;
    const char *first = bytes.data();
    const char *last = first + bytes.size();
    const auto [stop, error] = std::from_chars(first, last, value, std::chars_format::general);
    // The character filter still lets "1.2.3" or "1-2" through; there from_chars stops early and
    // stop differs from last. A number too large for a double, such as "1e999", comes back as an
    // error.
    if (bytes.empty() || error != std::errc() || stop != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double readNumber(QStringView text)
{
    return parseNumber(text).value_or(0);
}

int compareText(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype k = 0; k < common; ++k) {
        // Widening to int keeps the difference signed: "abc" against "ABD" gives 'C' - 'D' = -1.
        const int difference = int(folded(a[k].unicode())) - int(folded(b[k].unicode()));
        if (difference != 0)
            return difference;
    }
    // Reached when the shared part is equal, so length decides: "12" sorts before "123", and two
    // empty texts are equal.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int compareValue(QStringView a, QStringView b)
{
    const double x = readNumber(a);
    const double y = readNumber(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

int compareField(const OrderRecord &a, const OrderRecord &b, OrderField field)
{
    // Whether a field is a text depends on the field alone, so b has a text whenever a has one.
    if (const QString *text = a.text(field))
        return compareText(*text, *b.text(field));
    const double x = a.number(field)->value;
    const double y = b.number(field)->value;
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace OrderSort
