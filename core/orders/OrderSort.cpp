// SPDX-License-Identifier: MIT
#include "core/orders/OrderSort.h"

#include <charconv>
#include <cmath>
#include <numeric>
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

QStringView cellOf(const OrderRow &row, int column)
{
    if (column == 0)
        return row.caption;
    const qsizetype subItem = column - 1;
    return subItem < row.subItems.size() ? QStringView(row.subItems[subItem]) : QStringView();
}

// Hoare-style quicksort over positions of a permutation. The pivot is held as the row it names,
// not as a position, since exchanges move it. Recursing into the smaller part only keeps the
// stack shallow; the parts are disjoint, so the result is the same as recursing into both.
template <typename Compare> void quickSort(std::vector<int> &order, int low, int high, const Compare &compare)
{
    while (low < high) {
        const int pivot = order[std::size_t((low + high) / 2)];
        int i = low;
        int j = high;
        while (i <= j) {
            while (i <= high && compare(order[std::size_t(i)], pivot) < 0)
                ++i;
            while (j >= low && compare(order[std::size_t(j)], pivot) > 0)
                --j;
            if (i <= j) {
                std::swap(order[std::size_t(i)], order[std::size_t(j)]);
                ++i;
                --j;
            }
        }
        if (j - low < high - i) {
            quickSort(order, low, j, compare);
            low = i;
        } else {
            quickSort(order, i, high, compare);
            high = j;
        }
    }
}

template <typename Key, typename Compare>
std::vector<int> sortByKeys(const std::vector<Key> &keys, bool ascending, Compare compare)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    const int sign = ascending ? 1 : -1;
    quickSort(order, 0, int(order.size()) - 1,
        [&](int row, int pivot) { return sign * compare(keys[std::size_t(row)], keys[std::size_t(pivot)]); });
    return order;
}

} // namespace

double readNumber(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    if (begin < end && text[begin] == u'+')
        ++begin;

    std::string bytes;
    bytes.reserve(std::size_t(end - begin));
    for (qsizetype k = begin; k < end; ++k) {
        const char16_t c = text[k].unicode();
        const bool allowed = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E';
        if (!allowed)
            return 0; // also keeps "inf" and "nan" out
        bytes.push_back(char(c));
    }
    double value = 0;
    const char *first = bytes.data();
    const char *last = first + bytes.size();
    const auto [stop, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || stop != last || !std::isfinite(value))
        return 0;
    return value;
}

int compareText(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype k = 0; k < common; ++k) {
        const int difference = int(folded(a[k].unicode())) - int(folded(b[k].unicode()));
        if (difference != 0)
            return difference;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int compareValue(QStringView a, QStringView b)
{
    const double x = readNumber(a);
    const double y = readNumber(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

std::vector<int> sortOrder(const std::vector<OrderRow> &rows, int column, Comparison comparison, bool ascending)
{
    if (comparison == Comparison::Caption)
        column = 0;
    if (comparison == Comparison::SubItemValue) {
        // Read every cell once rather than at each comparison.
        std::vector<double> keys;
        keys.reserve(rows.size());
        for (const OrderRow &row : rows)
            keys.push_back(readNumber(cellOf(row, column)));
        return sortByKeys(keys, ascending, [](double x, double y) { return x < y ? -1 : x > y ? 1 : 0; });
    }
    // Fold every cell once; comparing folded texts unit by unit orders them as compareText does.
    std::vector<std::u16string> keys;
    keys.reserve(rows.size());
    for (const OrderRow &row : rows) {
        const QStringView cell = cellOf(row, column);
        std::u16string key(std::size_t(cell.size()), u'\0');
        for (qsizetype k = 0; k < cell.size(); ++k)
            key[std::size_t(k)] = folded(cell[k].unicode());
        keys.push_back(std::move(key));
    }
    return sortByKeys(keys, ascending, [](const std::u16string &a, const std::u16string &b) { return a.compare(b); });
}

} // namespace OrderSort
