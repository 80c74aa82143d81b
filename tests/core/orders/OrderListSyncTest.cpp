// SPDX-License-Identifier: MIT
#include "core/orders/OrderListSync.h"
#include "core/orders/OrderTableModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

// A row of a table with these columns, from the words of its cells in column order (numbers
// read as the order list reads them; missing words are empty).
OrderRecord row(const std::vector<OrderField> &columns, const QString &ticket, const QStringList &cells)
{
    OrderRecord record;
    record.ticket = ticket;
    for (std::size_t c = 1; c < columns.size(); ++c) {
        const QString cell = cells.value(qsizetype(c) - 1);
        if (QString *text = record.text(columns[c]))
            *text = cell;
        else
            *record.number(columns[c]) = OrderNumber::fromText(cell);
    }
    return record;
}

OrderRecord openedRow(const QString &ticket, const QStringList &cells)
{
    return row(OrderTableModel::openedColumns(), ticket, cells);
}

OrderRecord historyRow(const QString &ticket, const QStringList &cells)
{
    return row(OrderTableModel::historyColumns(), ticket, cells);
}

// An order table with a count of every notification its views would get, checked by Qt's
// model tester after every change (a broken notification aborts the test).
class OrderListSyncTest : public ::testing::Test
{
protected:
    OrderListSyncTest()
    {
        using Mode = QAbstractItemModelTester::FailureReportingMode;
        for (OrderTableModel *model : { &opened, &history })
            new QAbstractItemModelTester(model, Mode::Fatal, model);
        for (OrderTableModel *model : { &opened, &history }) {
            QObject::connect(model, &QAbstractItemModel::dataChanged, [this] { ++notifications; });
            QObject::connect(model, &QAbstractItemModel::rowsInserted, [this] { ++notifications; });
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, [this] { ++notifications; });
            QObject::connect(model, &QAbstractItemModel::modelReset, [this] { ++notifications; });
        }
    }

    static QStringList captions(const OrderTableModel &model)
    {
        QStringList result;
        for (const OrderRecord &r : model.rows())
            result << r.ticket;
        return result;
    }

    OrderTableModel opened { OrderTableModel::openedColumns() };
    OrderTableModel history { OrderTableModel::historyColumns() };
    int notifications = 0;
};

TEST_F(OrderListSyncTest, OpenedOrdersReplacePlaceholdersAndPadKeys)
{
    opened.appendRow(OrderRecord::idOnly("01"));
    opened.appendRow(OrderRecord::idOnly("02"));
    OrderListSync::applyOpenedLines(opened, { "7,Buy,1.1,1.2,1.0,t1,0.10,5.00,x,y,12.50", "1234,Sell,1.3" });
    ASSERT_EQ(captions(opened), QStringList({ "007", "1234" }));
    EXPECT_EQ(opened.row(0), openedRow("007", { "Buy", "1.1", "1.2", "1.0", "t1", "0.10", "5.00" }));
    // A short line leaves its missing cells empty.
    EXPECT_EQ(opened.row(1), openedRow("1234", { "Sell", "1.3" }));
    EXPECT_FALSE(opened.row(1).lots.known);
    EXPECT_TRUE(opened.row(1).complete);
}

TEST_F(OrderListSyncTest, OpenedOrdersRemoveRewriteAppendKeepingOrder)
{
    OrderListSync::applyOpenedLines(opened, { "1,Buy,1,0,0,t,1,5", "2,Buy,1,0,0,t,1,6", "3,Buy,1,0,0,t,1,7" });
    OrderListSync::applyOpenedLines(opened, { "4,Sell,2,0,0,t,1,1", "3,Buy,1,0,0,t,1,9", "1,Buy,1,0,0,t,1,5" });
    EXPECT_EQ(captions(opened), QStringList({ "001", "003", "004" })); // no re-sorting
    EXPECT_EQ(opened.row(1).profit.value, 9);
}

TEST_F(OrderListSyncTest, UnchangedMessageTouchesNothing)
{
    const QStringList lines = { "1,Buy,1,0,0,t,1,5", "2,Buy,1,0,0,t,1,6" };
    OrderListSync::applyOpenedLines(opened, lines);
    OrderListSync::applyHistoryLines(history, lines);
    notifications = 0;
    OrderListSync::applyOpenedLines(opened, lines);
    OrderListSync::applyHistoryLines(history, lines);
    EXPECT_EQ(notifications, 0);

    // One changed P/L notifies its row only.
    OrderListSync::applyOpenedLines(opened, { "1,Buy,1,0,0,t,1,5", "2,Buy,1,0,0,t,1,7" });
    EXPECT_EQ(notifications, 1);
}

TEST_F(OrderListSyncTest, OpenedOrdersWithRepeatedKeys)
{
    // Rows appended by earlier lines count for later lines: the last line of a key wins.
    OrderListSync::applyOpenedLines(opened, { "7,a", "8,x", "007,b" });
    ASSERT_EQ(captions(opened), QStringList({ "007", "008" }));
    EXPECT_EQ(opened.row(0).type, "b");

    // Every row with a matching ID is rewritten.
    opened.appendRow(openedRow("007", { "c" }));
    OrderListSync::applyOpenedLines(opened, { "7,d", "8,x" });
    ASSERT_EQ(captions(opened), QStringList({ "007", "008", "007" }));
    EXPECT_EQ(opened.row(0).type, "d");
    EXPECT_EQ(opened.row(2), openedRow("007", { "d" }));
}

TEST_F(OrderListSyncTest, HistoryRowsKeepTheirCells)
{
    OrderListSync::applyHistoryLines(history, { "1,Buy,1,0,0,2,t1,t2,0.1,5", "2,Sell,1,0,0,2,t1,t2,0.1,6" });
    OrderListSync::applyHistoryLines(history, { "2,Sell,9,9,9,9,9,9,9,9", "3,Buy", "3,Sell", ",,4,Buy" });
    ASSERT_EQ(captions(history), QStringList({ "002", "003", "004" }));
    EXPECT_EQ(history.row(0), historyRow("002", { "Sell", "1", "0", "0", "2", "t1", "t2", "0.1", "6" }));
    EXPECT_EQ(history.row(1), historyRow("003", { "Buy" })); // the first line of a new key is added
}

TEST_F(OrderListSyncTest, EmptyLinesAndJunkNeverBreakTheTable)
{
    OrderListSync::applyOpenedLines(opened, { "", ",,,", QString::fromLatin1("\x01\xff,\x7f") });
    // Empty lines share the key "000" and end up as one row.
    EXPECT_EQ(captions(opened), QStringList({ "000", QString::fromLatin1("0\x01\xff") }));

    QStringList many;
    for (int i = 0; i < 100000; ++i)
        many << QStringLiteral("%1,Buy,1,0,0,t,t,0.1,%2").arg(i).arg(i % 7);
    OrderListSync::applyHistoryLines(history, many);
    EXPECT_EQ(history.count(), 100000);
    many.removeAt(500);
    OrderListSync::applyHistoryLines(history, many);
    EXPECT_EQ(history.count(), 99999);
    EXPECT_EQ(history.row(500).ticket, "501");
}

} // namespace
