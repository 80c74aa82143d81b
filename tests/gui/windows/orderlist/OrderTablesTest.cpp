// SPDX-License-Identifier: MIT
#include "OrderListFixture.h"

#include "gui/orders/OrderCellText.h"
#include "gui/style/CellColors.h"
#include "gui/style/Colors.h"
#include "support/TestApp.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeView>

using namespace TestApp;

namespace {

// Checks what the two order tables show and how they react to header clicks, selection and changed
// rows. Rows go into the session's models, pass through a sorting proxy and reach the view, so a
// test may read the order from the model or as shown. A header click sorts by a direction flag
// that each table keeps for itself and then flips it. selectedRow() has to keep up with clicks,
// sorting, removals and rewrites, and gives -1 when nothing is selected.
class OrderTables : public OrderListTest
{
};

// Holds for the opened table; in the history table "Lots" is column 8, behind the closing price
// and time.
constexpr int LotsColumn = 6;
// The same position in both tables.
constexpr int TakeProfitColumn = 3;

struct Indicator
{
    int section;
    Qt::SortOrder order;
};

void expectIndicator(QTreeView *view, Indicator expected)
{
    const QHeaderView *header = view->header();
    EXPECT_EQ(header->sortIndicatorSection(), expected.section);
    // Without a sorted section the direction means nothing, so it is not compared.
    if (expected.section >= 0) {
        EXPECT_EQ(header->sortIndicatorOrder(), expected.order);
    }
}

TEST_F(OrderTables, StartWithTheDesignContent)
{
    // A fresh window, not the one the fixture keeps reusing.
    TradeSession freshSession;
    // Each object is handed the ones before it, which fixes this order. The window is declared
    // last and therefore destroyed first.
    LinkController freshLink(freshSession);
    TradeCommands freshCommands(freshSession, freshLink);
    OrderListWindow window(freshSession, freshCommands);
    const OrderListWindow::Controls &ui = window.controls();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Order list"));
    EXPECT_EQ(captions(freshSession.openedOrders()), QStringList({ "01", "02", "03", "04" }));
    EXPECT_EQ(captions(freshSession.historyOrders()), QStringList({ "01", "02", "03", "04" }));
    // The initial rows carry an ID but are not complete, which is what keeps header clicks from
    // sorting such rows.
    EXPECT_FALSE(freshSession.openedOrders()->row(0).complete);
    EXPECT_EQ(window.selectedRow(), 0);
    // The label says 10 while the table has four rows, so the initial summary is fixed text and
    // not a count.
    EXPECT_EQ(ui.openedCountLabel->text(), QStringLiteral("10"));
    EXPECT_EQ(ui.openedProfitLabel->text(), QStringLiteral("5000"));
    EXPECT_EQ(ui.historyCountLabel->text(), QStringLiteral("10"));
    EXPECT_EQ(ui.historyProfitLabel->text(), QStringLiteral("5000"));
    // The trailing spaces belong to the captions: two here, three in the history table.
    EXPECT_EQ(freshSession.openedOrders()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("P/L  "));
    EXPECT_EQ(freshSession.historyOrders()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("P/L   "));
    EXPECT_EQ(ui.tabs->currentIndex(), 0);
    EXPECT_EQ(ui.historyTable->header()->sectionSize(9), 120);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(OrderTables, ColumnsSpringBackToTheirMinimumWidth)
{
    QHeaderView *opened = orderListUi().openedTable->header();
    opened->resizeSection(LotsColumn, 10);
    // The width is read right after the resize, so the correction has to happen at once and not in
    // a later event.
    EXPECT_EQ(opened->sectionSize(LotsColumn), 50);
    QHeaderView *history = orderListUi().historyTable->header();
    history->resizeSection(TakeProfitColumn, 20); // no minimum
    // Stays at 20, which shows that the minimum is set per column and not for the whole table.
    EXPECT_EQ(history->sectionSize(TakeProfitColumn), 20);
    history->resizeSection(8, 30); // "Lots"
    EXPECT_EQ(history->sectionSize(8), 50);
    // The fixture does not reset widths, and later tests click on these headers, so they get a
    // usable size again.
    opened->resizeSection(LotsColumn, 55);
    history->resizeSection(TakeProfitColumn, 90);
    history->resizeSection(8, 55);
}

TEST_F(OrderTables, RowsAlternateColoursAndHistoryCellsAreTinted)
{
    fillOpened({ opened("001", "Buy", "0", "0.10"), opened("002", "Buy", "0", "0.10") });
    const OrderTableModel *model = session().openedOrders();
    EXPECT_EQ(CellColors::background(model->index(0, 1)), Colors::design(Colors::SystemLight));
    EXPECT_EQ(CellColors::background(model->index(1, 1)), Colors::design(Colors::SystemWindow));

    // The first row closes exactly at its take profit, 1.10000. The second is a buy with its stop
    // loss at 1.20000 that closes at 1.19990, so the tint does not depend on the two prices being
    // equal. A level of "0" is not tinted.
    session().historyOrders()->appendRows(
        { history("001", "Sell", "1.10000", "0", "1.10000"), history("002", "Buy", "0", "1.20000", "1.19990") });
    const OrderTableModel *hx = session().historyOrders();
    EXPECT_EQ(CellColors::background(hx->index(0, 3)), QColor(192, 220, 192));
    EXPECT_EQ(CellColors::background(hx->index(0, 4)), Colors::design(Colors::SystemLight));
    EXPECT_EQ(CellColors::background(hx->index(1, 4)), QColor(255, 153, 153));
    // The tint belongs to one cell; its neighbour keeps the colour of the row.
    EXPECT_EQ(CellColors::background(hx->index(1, 3)), Colors::design(Colors::SystemWindow));
}

// The view writes each number with the decimals it came with and a point, whatever the locale;
// a word that is no number leaves its cell empty.
TEST_F(OrderTables, CellsShowTheNumbersAsTheyCame)
{
    const QLocale before;
    // German writes a decimal comma, so a cell formatted by the locale would read "1,10000" and
    // fail the comparison.
    QLocale::setDefault(QLocale(QLocale::German));
    OrderRecord row = opened("007", "Buy", "1.23450", "1.00");
    row.stopLoss = OrderNumber::fromText(u"abc");
    fillOpened({ row });
    const QAbstractItemModel *shown = orderListUi().openedSorted;
    const auto *delegate = qobject_cast<QStyledItemDelegate *>(orderListUi().openedTable->itemDelegate());
    ASSERT_TRUE(delegate);
    // The texts are collected through the view's own delegate with the German locale, the way the
    // view would ask for them, and compared once the old default is back.
    QStringList texts;
    for (int column = 0; column < shown->columnCount(); ++column)
        texts << delegate->displayText(shown->index(0, column).data(), QLocale());
    QLocale::setDefault(before);
    EXPECT_EQ(texts, QStringList({ "007", "Buy", "1.10000", "1.23450", "", "2024.01.02 10:00", "1.00", "1.50" }));
}

TEST_F(OrderTables, HeaderClicksSortWithOneDirectionFlagPerTable)
{
    // IDs, lots and take profits each give a different order, so the result shows which column was
    // sorted.
    fillOpened({ opened("003", "Buy", "1.2", "0.10"), opened("001", "Sell", "1.3", "1.00"),
        opened("002", "Sell", "1.1", "0.50") });
    session().historyOrders()->appendRows(
        { history("009", "Buy", "0", "0", "1"), history("008", "Buy", "0", "0", "1") });

    clickHeader(orderListUi().openedTable, LotsColumn);
    EXPECT_EQ(captions(orderListUi().openedSorted), QStringList({ "003", "002", "001" }));
    expectIndicator(orderListUi().openedTable, { LotsColumn, Qt::AscendingOrder });
    // The flag tells the direction of the next sort, not of the last one: after an ascending sort
    // it is false.
    EXPECT_FALSE(orderList().openedSortAscending());

    clickHeader(orderListUi().openedTable, LotsColumn);
    EXPECT_EQ(captions(orderListUi().openedSorted), QStringList({ "001", "002", "003" }));
    expectIndicator(orderListUi().openedTable, { LotsColumn, Qt::DescendingOrder });

    // The third click sorts ascending again and leaves the flag at descending. The click on
    // another column then uses that flag instead of starting afresh: 1.3, 1.2, 1.1 gives "001",
    // "003", "002".
    clickHeader(orderListUi().openedTable, LotsColumn);
    // After an ascending sort on "Lots", a click on "TP" sorts descending.
    clickHeader(orderListUi().openedTable, TakeProfitColumn);
    EXPECT_EQ(captions(orderListUi().openedSorted), QStringList({ "001", "003", "002" }));
    expectIndicator(orderListUi().openedTable, { TakeProfitColumn, Qt::DescendingOrder });

    // The history table keeps its own flag: its first click sorts ascending.
    EXPECT_TRUE(orderList().historySortAscending());
    clickHeader(orderListUi().historyTable, 0);
    EXPECT_EQ(captions(orderListUi().historySorted), QStringList({ "008", "009" }));
    expectIndicator(orderListUi().historyTable, { 0, Qt::AscendingOrder });
}

TEST_F(OrderTables, HeaderClicksLeavePlaceholderAndIncompleteRowsAlone)
{
    fillOpened({ opened("002", "Buy", "0", "0.50"), opened("001", "Buy", "0", "0.10") });
    // Leaves a state that differs from the default, with "Lots" as the sorted column and the flag
    // at descending, so that "unchanged" can be told from "reset".
    clickHeader(orderListUi().openedTable, LotsColumn);
    ASSERT_EQ(captions(orderListUi().openedSorted), QStringList({ "001", "002" }));

    // "04" stands before "01", so a sort by ID would visibly swap them.
    std::vector<OrderRecord> rows
        = { OrderRecord::idOnly(QStringLiteral("04")), OrderRecord::idOnly(QStringLiteral("01")) };
    fillOpened(rows);
    OrderRecord incomplete = OrderRecord::idOnly(QStringLiteral("03"));
    incomplete.type = QStringLiteral("Buy");
    // Put in front so that the loop can skip it with begin() + 1. The three contents are no rows,
    // "04" and "01" alone, and then "03", "04", "01", where "03" has a type but is still
    // incomplete.
    rows.insert(rows.begin(), incomplete);
    for (const auto &content :
        { std::vector<OrderRecord> {}, std::vector<OrderRecord>(rows.begin() + 1, rows.end()), rows }) {
        fillOpened(content);
        const QStringList before = captions(orderListUi().openedSorted);
        clickHeader(orderListUi().openedTable, 0);
        EXPECT_EQ(captions(orderListUi().openedSorted), before);
        // An ignored click must not flip the flag either, or the next real sort would run the
        // wrong way.
        EXPECT_FALSE(orderList().openedSortAscending()); // still what the "Lots" sort left
        expectIndicator(orderListUi().openedTable, { LotsColumn, Qt::AscendingOrder });
    }
}

TEST_F(OrderTables, SelectionFollowsTheSortedRow)
{
    fillOpened(
        { opened("003", "Buy", "0", "0.30"), opened("001", "Buy", "0", "0.10"), opened("002", "Buy", "0", "0.20") });
    selectRow(orderListUi().openedTable, 0); // "003"
    ASSERT_EQ(orderList().selectedRow(), 0);
    clickHeader(orderListUi().openedTable, LotsColumn);
    ASSERT_EQ(captions(orderListUi().openedSorted), QStringList({ "001", "002", "003" }));
    // "003" has the largest lots, so the ascending sort moves it from row 0 to row 2. Stored row,
    // selection and current index must all follow it.
    EXPECT_EQ(orderList().selectedRow(), 2);
    EXPECT_EQ(orderListUi().openedTable->selectionModel()->selectedRows().value(0).row(), 2);
    EXPECT_EQ(orderListUi().openedTable->currentIndex().row(), 2);
}

TEST_F(OrderTables, SelectIndexTracksSelectionAndEveryChangeOfTheRows)
{
    fillOpened(
        { opened("001", "Buy", "0", "0.10"), opened("002", "Buy", "0", "0.10"), opened("003", "Buy", "0", "0.10") });
    // Filling the table selects nothing by itself.
    EXPECT_EQ(orderList().selectedRow(), -1);
    selectRow(orderListUi().openedTable, 2);
    EXPECT_EQ(orderList().selectedRow(), 2);

    // A row removed above the selection moves it up.
    session().openedOrders()->removeRow(0);
    EXPECT_EQ(orderList().selectedRow(), 1);
    // A rewrite of a row is a change too: a stale value is corrected.
    QItemSelectionModel *selection = orderListUi().openedTable->selectionModel();
    {
        // With the signals blocked the selection moves to row 0 unnoticed, so the stored row stays
        // at 1. The assertion below makes sure of that stale value, without which the rest would
        // prove nothing.
        const QSignalBlocker unheard(selection);
        selection->select(
            orderListUi().openedSorted->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    ASSERT_EQ(orderList().selectedRow(), 1);
    OrderRecord changed = session().openedOrders()->row(0);
    changed.profit = OrderNumber::fromText(u"-3.00");
    // Just the profit differs and the row count stays the same, yet the rewrite makes the window
    // read the selection again and arrive at 0.
    session().openedOrders()->setRow(0, changed);
    EXPECT_EQ(orderList().selectedRow(), 0);

    orderListUi().openedTable->clearSelection();
    EXPECT_EQ(orderList().selectedRow(), -1);
    // Two rows are left here, "002" and "003". Removing the selected last one must give -1, not a
    // move to the remaining row.
    selectRow(orderListUi().openedTable, 1);
    session().openedOrders()->removeRow(1); // the selected row goes
    EXPECT_EQ(orderList().selectedRow(), -1);
}

} // namespace
