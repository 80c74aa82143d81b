// SPDX-License-Identifier: MIT
#include "core/orders/OrderListSync.h"
#include "core/orders/OrderTableModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

OrderRow row(const QString &caption, const QStringList &subItems)
{
    return { caption, subItems };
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
        for (const OrderRow &r : model.rows())
            result << r.caption;
        return result;
    }

    OrderTableModel opened { { "ID", "Type", "Open price", "TP", "SL", "Open time", "Lots", "P/L  " }, 7 };
    OrderTableModel history {
        { "ID", "Type", "Open price", "TP", "SL", "Close price", "Open time", "Close time", "Lots", "P/L   " }, 9
    };
    int notifications = 0;
};

TEST_F(OrderListSyncTest, OpenedOrdersReplacePlaceholdersAndPadKeys)
{
    opened.appendRow(row("01", { "Buy", "1.1", "0", "0", "t", "0.1", "5" }));
    opened.appendRow(row("02", { "Sell", "1.2", "0", "0", "t", "0.1", "6" }));
    OrderListSync::applyOpenedLines(opened, { "7,Buy,1.1,1.2,1.0,t1,0.10,5.00,x,y,12.50", "1234,Sell,1.3" });
    ASSERT_EQ(captions(opened), QStringList({ "007", "1234" }));
    EXPECT_EQ(opened.row(0).subItems, QStringList({ "Buy", "1.1", "1.2", "1.0", "t1", "0.10", "5.00" }));
    // A short line leaves its missing cells empty.
    EXPECT_EQ(opened.row(1).subItems, QStringList({ "Sell", "1.3", "", "", "", "", "" }));
}

TEST_F(OrderListSyncTest, OpenedOrdersRemoveRewriteAppendKeepingOrder)
{
    OrderListSync::applyOpenedLines(opened, { "1,Buy,1,0,0,t,1,5", "2,Buy,1,0,0,t,1,6", "3,Buy,1,0,0,t,1,7" });
    OrderListSync::applyOpenedLines(opened, { "4,Sell,2,0,0,t,1,1", "3,Buy,1,0,0,t,1,9", "1,Buy,1,0,0,t,1,5" });
    EXPECT_EQ(captions(opened), QStringList({ "001", "003", "004" })); // no re-sorting
    EXPECT_EQ(opened.row(1).subItems.last(), "9");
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
    EXPECT_EQ(opened.row(0).subItems.first(), "b");

    // Every row with a matching ID is rewritten.
    opened.appendRow(row("007", { "c" }));
    OrderListSync::applyOpenedLines(opened, { "7,d", "8,x" });
    ASSERT_EQ(captions(opened), QStringList({ "007", "008", "007" }));
    EXPECT_EQ(opened.row(0).subItems.first(), "d");
    EXPECT_EQ(opened.row(2).subItems, QStringList({ "d", "", "", "", "", "", "" }));
}

TEST_F(OrderListSyncTest, HistoryRowsKeepTheirCells)
{
    OrderListSync::applyHistoryLines(history, { "1,Buy,1,0,0,2,t1,t2,0.1,5", "2,Sell,1,0,0,2,t1,t2,0.1,6" });
    OrderListSync::applyHistoryLines(history, { "2,Sell,9,9,9,9,9,9,9,9", "3,Buy", "3,Sell", ",,4,Buy" });
    ASSERT_EQ(captions(history), QStringList({ "002", "003", "004" }));
    EXPECT_EQ(history.row(0).subItems, QStringList({ "Sell", "1", "0", "0", "2", "t1", "t2", "0.1", "6" }));
    EXPECT_EQ(history.row(1).subItems.first(), "Buy"); // the first line of a new key is added
    EXPECT_EQ(history.row(1).subItems.size(), 9);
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
    EXPECT_EQ(history.row(500).caption, "501");
}

} // namespace
