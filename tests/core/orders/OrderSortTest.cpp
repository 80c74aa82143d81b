// SPDX-License-Identifier: MIT
#include "core/orders/OrderSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using OrderSort::Comparison;

namespace {

struct NumberCase
{
    const char *text;
    double value;
};

TEST(ReadNumber, ReadsWholeDecimalTextsAndCountsAnythingElseAsZero)
{
    const NumberCase cases[] = {
        { "1.23450", 1.2345 },
        { "-0.5", -0.5 },
        { "+3", 3 },
        { " 42 ", 42 },
        { ".5", 0.5 },
        { "1e3", 1000 },
        { "", 0 },
        { "abc", 0 },
        { "1.2abc", 0 },
        { "1,5", 0 },
        { "1.000,5", 0 },
        { "inf", 0 },
        { "nan", 0 },
        { "0x10", 0 },
        { "--1", 0 },
        { "1 000", 0 },
    };
    for (const NumberCase &c : cases)
        EXPECT_DOUBLE_EQ(OrderSort::readNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

struct TextCase
{
    const char *a;
    const char *b;
    int sign;
};

TEST(CompareText, ComparesBytesWithOnlyLowerCaseLettersFolded)
{
    const TextCase cases[] = {
        { "Buy", "BUY", 0 },
        { "buy", "Sell", -1 },
        { "1000", "999", -1 },
        { "001", "012", -1 },
        { "ab", "abc", -1 },
        { "abc", "ab", 1 },
        { "", "", 0 },
        { "", "a", -1 },
        // '[' lies between 'Z' and 'a': against folded letters it sorts after them.
        { "[", "a", 1 },
        { "a", "[", -1 },
        // Letters beyond ASCII are not folded.
        { "\xe9", "\xc9", 1 },
    };
    for (const TextCase &c : cases) {
        const int result = OrderSort::compareText(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(CompareValue, ComparesNumbersWithUnreadableAsZero)
{
    EXPECT_EQ(OrderSort::compareValue(u"999", u"1000"), -1);
    EXPECT_EQ(OrderSort::compareValue(u"abc", u"0"), 0);
    EXPECT_EQ(OrderSort::compareValue(u"abc", u"-0.1"), 1);
    EXPECT_EQ(OrderSort::compareValue(u"1.10", u"1.1"), 0);
}

std::vector<OrderRow> rowsOf(std::initializer_list<std::pair<const char *, const char *>> cells)
{
    std::vector<OrderRow> rows;
    for (const auto &[caption, value] : cells)
        rows.push_back({ QString::fromLatin1(caption), { QStringLiteral("x"), QString::fromLatin1(value) } });
    return rows;
}

QStringList captionsInOrder(const std::vector<OrderRow> &rows, const std::vector<int> &order)
{
    QStringList captions;
    for (int index : order)
        captions << rows[std::size_t(index)].caption;
    return captions;
}

TEST(SortOrder, CaptionsSortAsTextAndCellsAsNumbers)
{
    const std::vector<OrderRow> rows = rowsOf({ { "999", "10" }, { "012", "abc" }, { "1000", "9" }, { "001", "-1" } });
    EXPECT_EQ(captionsInOrder(rows, OrderSort::sortOrder(rows, 0, Comparison::Caption, true)),
        QStringList({ "001", "012", "1000", "999" }));
    EXPECT_EQ(captionsInOrder(rows, OrderSort::sortOrder(rows, 0, Comparison::Caption, false)),
        QStringList({ "999", "1000", "012", "001" }));
    // Column 2 is sub-item 1: -1, "abc" as 0, 9, 10.
    EXPECT_EQ(captionsInOrder(rows, OrderSort::sortOrder(rows, 2, Comparison::SubItemValue, true)),
        QStringList({ "001", "012", "1000", "999" }));
    // The same cells as text: "-1", "10", "9", "abc".
    EXPECT_EQ(captionsInOrder(rows, OrderSort::sortOrder(rows, 2, Comparison::SubItemText, true)),
        QStringList({ "001", "999", "1000", "012" }));
}

TEST(SortOrder, MissingCellsSortAsEmptyAndNoRowsIsNoOrder)
{
    std::vector<OrderRow> rows = rowsOf({ { "01", "5" }, { "02", "1" } });
    rows.push_back({ QStringLiteral("03"), {} });
    EXPECT_EQ(captionsInOrder(rows, OrderSort::sortOrder(rows, 2, Comparison::SubItemText, true)),
        QStringList({ "03", "02", "01" }));
    EXPECT_TRUE(OrderSort::sortOrder({}, 1, Comparison::SubItemText, true).empty());
}

// Many rows with many equal keys: the result must be a permutation and ordered by the comparison.
TEST(SortOrder, LargeTablesComeOutOrderedInBothDirections)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, 40);
    const QString letters = QStringLiteral("aAbB_z1");
    std::vector<OrderRow> rows;
    for (int k = 0; k < 3000; ++k) {
        QString text;
        for (int n = pick(random) % 4; n >= 0; --n)
            text += letters[pick(random) % letters.size()];
        const QString number = pick(random) == 0 ? QStringLiteral("abc") : QString::number((pick(random) - 20) / 8.0);
        rows.push_back({ QString::number(k), { text, number } });
    }
    for (bool ascending : { true, false }) {
        for (auto [column, comparison] :
            { std::pair { 1, Comparison::SubItemText }, { 2, Comparison::SubItemValue } }) {
            const std::vector<int> order = OrderSort::sortOrder(rows, column, comparison, ascending);
            std::vector<int> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            for (std::size_t k = 0; k < sorted.size(); ++k)
                ASSERT_EQ(sorted[k], int(k));
            for (std::size_t k = 1; k < order.size(); ++k) {
                const QString &previous = rows[std::size_t(order[k - 1])].subItems[column - 1];
                const QString &current = rows[std::size_t(order[k])].subItems[column - 1];
                const int result = comparison == Comparison::SubItemText ? OrderSort::compareText(previous, current)
                                                                         : OrderSort::compareValue(previous, current);
                ASSERT_TRUE(ascending ? result <= 0 : result >= 0)
                    << previous.toStdString() << " then " << current.toStdString();
            }
        }
    }
}

} // namespace
