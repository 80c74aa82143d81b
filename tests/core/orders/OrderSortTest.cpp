// SPDX-License-Identifier: MIT
#include "core/orders/OrderSort.h"
#include "core/orders/OrderSortProxy.h"
#include "core/orders/OrderTableModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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

// An opened-orders table whose rows have a ticket, a type and lots; the proxy sorts it as a
// header click does, checked by Qt's model tester after every change.
class OrderSortProxyTest : public ::testing::Test
{
protected:
    static constexpr int TypeColumn = 1;
    static constexpr int LotsColumn = 6;

    OrderSortProxyTest()
    {
        using Mode = QAbstractItemModelTester::FailureReportingMode;
        new QAbstractItemModelTester(&proxy, Mode::Fatal, &proxy);
    }

    static OrderRecord order(const char *ticket, const char *type, const char *lots)
    {
        OrderRecord record;
        record.ticket = QString::fromLatin1(ticket);
        record.type = QString::fromLatin1(type);
        record.lots = OrderNumber::fromText(QString::fromLatin1(lots));
        return record;
    }

    QStringList shownTickets() const
    {
        QStringList tickets;
        for (int r = 0; r < proxy.rowCount(); ++r)
            tickets << proxy.index(r, 0).data().toString();
        return tickets;
    }

    OrderTableModel table { OrderTableModel::openedColumns() };
    OrderSortProxy proxy { &table };
};

TEST_F(OrderSortProxyTest, TicketsAndTypesSortAsTextAndNumbersByValue)
{
    table.appendRows(
        { order("999", "buy", "10"), order("012", "Sell", "abc"), order("1000", "Buy", "9"), order("001", "[", "-1") });
    proxy.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(shownTickets(), QStringList({ "001", "012", "1000", "999" }));
    proxy.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(shownTickets(), QStringList({ "999", "1000", "012", "001" }));
    // Lots: -1, "abc" as 0, 9, 10.
    proxy.sort(LotsColumn, Qt::AscendingOrder);
    EXPECT_EQ(shownTickets(), QStringList({ "001", "012", "1000", "999" }));
    // Types with a-z folded: "buy" and "Buy" together, "[" after the letters.
    proxy.sort(TypeColumn, Qt::AscendingOrder);
    QStringList buys = shownTickets().mid(0, 2);
    buys.sort();
    EXPECT_EQ(buys, QStringList({ "1000", "999" }));
    EXPECT_EQ(shownTickets().last(), "001");
    // No column: the order the rows came in.
    proxy.sort(-1);
    EXPECT_EQ(shownTickets(), QStringList({ "999", "012", "1000", "001" }));
    EXPECT_EQ(table.row(0).ticket, "999") << "sorting moved the table's own rows";
}

TEST_F(OrderSortProxyTest, AppendedRowsComeAtTheEndAndRewrittenRowsStay)
{
    table.appendRows({ order("003", "Buy", "0.30"), order("001", "Buy", "0.10"), order("002", "Buy", "0.20") });
    proxy.sort(LotsColumn, Qt::AscendingOrder);
    ASSERT_EQ(shownTickets(), QStringList({ "001", "002", "003" }));
    table.appendRow(order("004", "Buy", "0.01"));
    table.setRow(0, order("003", "Buy", "0.05"));
    EXPECT_EQ(shownTickets(), QStringList({ "001", "002", "003", "004" }));
    table.removeRow(1); // "001"
    EXPECT_EQ(shownTickets(), QStringList({ "002", "003", "004" }));
    proxy.sort(LotsColumn, Qt::AscendingOrder);
    EXPECT_EQ(shownTickets(), QStringList({ "004", "003", "002" }));
}

TEST_F(OrderSortProxyTest, OnlyATableWhoseFirstRowIsAnOrderIsSortable)
{
    EXPECT_FALSE(proxy.sortable());
    table.appendRows({ OrderRecord::idOnly("01"), OrderRecord::idOnly("02") });
    EXPECT_FALSE(proxy.sortable());
    table.clear();
    table.appendRow(order("001", "Buy", "1"));
    EXPECT_TRUE(proxy.sortable());
}

// Many rows with many equal keys: every row shows once, ordered by the comparison.
TEST_F(OrderSortProxyTest, LargeTablesComeOutOrderedInBothDirections)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, 40);
    const QString letters = QStringLiteral("aAbB_z1");
    std::vector<OrderRecord> rows;
    for (int k = 0; k < 3000; ++k) {
        QString text;
        for (int n = pick(random) % 4; n >= 0; --n)
            text += letters[pick(random) % letters.size()];
        const QString number = pick(random) == 0 ? QStringLiteral("abc") : QString::number((pick(random) - 20) / 8.0);
        OrderRecord record = order("", "", "");
        record.ticket = QString::number(k);
        record.type = text;
        record.lots = OrderNumber::fromText(number);
        rows.push_back(record);
    }
    table.appendRows(rows);
    for (const Qt::SortOrder direction : { Qt::AscendingOrder, Qt::DescendingOrder }) {
        for (const int column : { TypeColumn, LotsColumn }) {
            proxy.sort(column, direction);
            std::vector<int> shown;
            for (int r = 0; r < proxy.rowCount(); ++r)
                shown.push_back(proxy.mapToSource(proxy.index(r, 0)).row());
            std::vector<int> sorted = shown;
            std::sort(sorted.begin(), sorted.end());
            for (std::size_t k = 0; k < sorted.size(); ++k)
                ASSERT_EQ(sorted[k], int(k));
            for (std::size_t k = 1; k < shown.size(); ++k) {
                const int result
                    = OrderSort::compareField(table.row(shown[k - 1]), table.row(shown[k]), table.field(column));
                ASSERT_TRUE(direction == Qt::AscendingOrder ? result <= 0 : result >= 0) << k;
            }
        }
    }
}

struct WrittenCase
{
    const char *text;
    bool known;
    double value;
    int decimals;
};

// Numbers keep the decimals they were written with, as long as the value gives that text back.
TEST(OrderNumberTest, KeepsTheDecimalsOfPlainDecimalTexts)
{
    const WrittenCase cases[] = {
        { "1.10000", true, 1.1, 5 },
        { "-0.50", true, -0.5, 2 },
        { "120", true, 120, 0 },
        { "0", true, 0, 0 },
        { "1e3", true, 1000, -1 },
        { "+3", true, 3, -1 },
        { " 42 ", true, 42, -1 },
        { "01.5", true, 1.5, -1 },
        { ".5", true, 0.5, -1 },
        { "5.", true, 5, -1 },
        { "1.2345678901234567", true, 1.2345678901234567, -1 },
        { "", false, 0, -1 },
        { "abc", false, 0, -1 },
        { "1,5", false, 0, -1 },
    };
    for (const WrittenCase &c : cases) {
        const OrderNumber number = OrderNumber::fromText(QString::fromLatin1(c.text));
        EXPECT_EQ(number.known, c.known) << c.text;
        EXPECT_DOUBLE_EQ(number.value, c.value) << c.text;
        EXPECT_EQ(number.decimals, c.decimals) << c.text;
    }
}

// Plain decimals are read without the general number reader: the value must be the very double
// that reader gives, and the decimals those the value writes back with, for any such text.
TEST(OrderNumberTest, PlainDecimalsReadToTheSameDoubleAsTheFullReader)
{
    std::mt19937_64 random(31);
    std::vector<std::string> texts = { "999999999999999", "99999999999999.9", "0.00000000000001", "-0", "-0.000",
        "900719925.474099", "0.30000000000000", "123456789012.345" };
    for (int i = 0; i < 200000; ++i) {
        const int digits = int(random() % 15) + 1;
        const int decimals = int(random() % std::uint64_t(digits));
        std::string text = random() % 2 ? "-" : "";
        for (int k = 0; k < digits; ++k) {
            if (k == digits - decimals && decimals > 0)
                text += '.';
            // No leading zero before more integer digits: such a text is not plain.
            const bool leading = k == 0 && digits - decimals > 1;
            text += char('0' + (leading ? 1 + random() % 9 : random() % 10));
        }
        texts.push_back(text);
    }
    for (const std::string &text : texts) {
        const OrderNumber number = OrderNumber::fromText(QString::fromLatin1(text));
        const std::optional<double> full = OrderSort::parseNumber(QString::fromLatin1(text));
        ASSERT_TRUE(full && number.known) << text;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(number.value), std::bit_cast<std::uint64_t>(*full)) << text;
        const auto point = text.find('.');
        const int decimals = point == std::string::npos ? 0 : int(text.size() - point - 1);
        char back[64];
        const auto written = std::to_chars(back, back + sizeof back, *full, std::chars_format::fixed, decimals);
        ASSERT_EQ(std::string_view(back, std::size_t(written.ptr - back)), text) << "the value writes back";
        ASSERT_EQ(number.decimals, decimals) << text;
    }
}

} // namespace
