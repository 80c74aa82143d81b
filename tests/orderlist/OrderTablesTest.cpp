/*
 * Checks what the two order tables show and how they react to header clicks, selection and changes
 * of their rows. Tests fill the models directly, click through the fixture's helpers and then
 * compare the row captions, which identify the rows and so reveal their order. Each table has one
 * direction flag for all its columns, and SelectIndex has to agree with the view's selection after
 * every sort or change. Apart from the first test, all use the shared Form3, whose column widths
 * and sort indicators carry over.
 */
#include "OrderListFixture.h"

#include "orderlist/TForm3.h"
#include "gui/style/Colors.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>

namespace {

class OrderTables : public OrderListTest
{
};

// Holds for the table of opened orders; in the history table, lots are in column 8. The take
// profit column below is the same in both.
constexpr int LotsColumn = 6;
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
    // A section of -1 means that no indicator is shown, and its direction then has no meaning.
    if (expected.section >= 0) {
        EXPECT_EQ(header->sortIndicatorOrder(), expected.order);
    }
}

TEST_F(OrderTables, StartWithTheDesignContent)
{
    // A fresh window, not the one the fixture keeps reusing.
    TForm3 window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Order list"));
    EXPECT_EQ(captions(window.OpenedOrders), QStringList({ "01", "02", "03", "04" }));
    EXPECT_EQ(captions(window.HistoryOrders), QStringList({ "01", "02", "03", "04" }));
    // The design rows consist of a caption alone, the kind of row a header click must not sort.
    EXPECT_TRUE(window.OpenedOrders->row(0).subItems.isEmpty());
    EXPECT_EQ(window.SelectIndex, 0);
    EXPECT_EQ(window.Label3->text(), QStringLiteral("10"));
    EXPECT_EQ(window.Label5->text(), QStringLiteral("5000"));
    EXPECT_EQ(window.Label8->text(), QStringLiteral("10"));
    EXPECT_EQ(window.Label10->text(), QStringLiteral("5000"));
    // The trailing spaces belong to the captions, and their number differs between the two tables.
    EXPECT_EQ(window.OpenedOrders->headerData(7, Qt::Horizontal).toString(), QStringLiteral("P/L  "));
    EXPECT_EQ(window.HistoryOrders->headerData(9, Qt::Horizontal).toString(), QStringLiteral("P/L   "));
    EXPECT_EQ(window.PageControl1->currentIndex(), 0);
    EXPECT_EQ(window.ListView2->header()->sectionSize(9), 120);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(OrderTables, ColumnsSpringBackToTheirMinimumWidth)
{
    QHeaderView *opened = Form3->ListView1->header();
    // Asks for less than the minimum of 50, which the header must correct at once.
    opened->resizeSection(LotsColumn, 10);
    EXPECT_EQ(opened->sectionSize(LotsColumn), 50);
    QHeaderView *history = Form3->ListView2->header();
    history->resizeSection(TakeProfitColumn, 20); // no minimum
    EXPECT_EQ(history->sectionSize(TakeProfitColumn), 20);
    history->resizeSection(8, 30); // "Lots"
    EXPECT_EQ(history->sectionSize(8), 50);
    // The window is shared, so the columns are given usable widths again for tests that click on
    // their headers.
    opened->resizeSection(LotsColumn, 55);
    history->resizeSection(TakeProfitColumn, 90);
    history->resizeSection(8, 55);
}

TEST_F(OrderTables, RowsAlternateColoursAndHistoryCellsAreTinted)
{
    fillOpened({ opened("001", "Buy", "0", "0.10"), opened("002", "Buy", "0", "0.10") });
    const OrderTableModel *model = Form3->OpenedOrders;
    EXPECT_EQ(model->data(model->index(0, 1), Qt::BackgroundRole).value<QColor>(), Colors::design(Colors::cl3DLight));
    EXPECT_EQ(model->data(model->index(1, 1), Qt::BackgroundRole).value<QColor>(), Colors::design(Colors::clWindow));

    // The first order closed exactly at its take profit of 1.10000, which tints column 3. The
    // second, a buy, closed at 1.19990, just under its stop loss of 1.20000, which tints column 4.
    // The other level of each is "0", and that cell keeps the alternating row colour.
    Form3->HistoryOrders->appendRows(
        { history("001", "Sell", "1.10000", "0", "1.10000"), history("002", "Buy", "0", "1.20000", "1.19990") });
    const OrderTableModel *hx = Form3->HistoryOrders;
    EXPECT_EQ(hx->data(hx->index(0, 3), Qt::BackgroundRole).value<QColor>(), QColor(192, 220, 192));
    EXPECT_EQ(hx->data(hx->index(0, 4), Qt::BackgroundRole).value<QColor>(), Colors::design(Colors::cl3DLight));
    EXPECT_EQ(hx->data(hx->index(1, 4), Qt::BackgroundRole).value<QColor>(), QColor(255, 153, 153));
    EXPECT_EQ(hx->data(hx->index(1, 3), Qt::BackgroundRole).value<QColor>(), Colors::design(Colors::clWindow));
}

TEST_F(OrderTables, HeaderClicksSortWithOneDirectionFlagPerTable)
{
    // The lots and take profit values put the rows in different orders, so each result shows which
    // column was sorted.
    fillOpened({ opened("003", "Buy", "1.2", "0.10"), opened("001", "Sell", "1.3", "1.00"),
        opened("002", "Sell", "1.1", "0.50") });
    Form3->HistoryOrders->appendRows({ history("009", "Buy", "0", "0", "1"), history("008", "Buy", "0", "0", "1") });

    clickHeader(Form3->ListView1, LotsColumn);
    EXPECT_EQ(captions(Form3->OpenedOrders), QStringList({ "003", "002", "001" }));
    expectIndicator(Form3->ListView1, { LotsColumn, Qt::AscendingOrder });
    // The flag gives the direction of the next sort, and every sort turns it round.
    EXPECT_FALSE(Form3->ListView1Ascending);

    clickHeader(Form3->ListView1, LotsColumn);
    // Descending by lots: 1.00, 0.50, 0.10.
    EXPECT_EQ(captions(Form3->OpenedOrders), QStringList({ "001", "002", "003" }));
    expectIndicator(Form3->ListView1, { LotsColumn, Qt::DescendingOrder });

    // The third click sorts ascending again and leaves the flag on descending for whichever column
    // is clicked next.
    clickHeader(Form3->ListView1, LotsColumn);
    // After an ascending sort on "Lots", a click on "TP" sorts descending.
    clickHeader(Form3->ListView1, TakeProfitColumn);
    // Descending by take profit: 1.3, 1.2, 1.1.
    EXPECT_EQ(captions(Form3->OpenedOrders), QStringList({ "001", "003", "002" }));
    expectIndicator(Form3->ListView1, { TakeProfitColumn, Qt::DescendingOrder });

    // The history table keeps its own flag: its first click sorts ascending.
    EXPECT_TRUE(Form3->ListView2Ascending);
    clickHeader(Form3->ListView2, 0);
    EXPECT_EQ(captions(Form3->HistoryOrders), QStringList({ "008", "009" }));
    expectIndicator(Form3->ListView2, { 0, Qt::AscendingOrder });
}

TEST_F(OrderTables, HeaderClicksLeavePlaceholderAndIncompleteRowsAlone)
{
    fillOpened({ opened("002", "Buy", "0", "0.50"), opened("001", "Buy", "0", "0.10") });
    // A real sort first, so that flag and indicator hold values a wrongly accepted click would
    // visibly change.
    clickHeader(Form3->ListView1, LotsColumn);
    ASSERT_EQ(captions(Form3->OpenedOrders), QStringList({ "001", "002" }));

    std::vector<OrderRow> rows = { OrderRow { QStringLiteral("04"), {} }, OrderRow { QStringLiteral("01"), {} } };
    fillOpened(rows);
    // This row has a type but lacks the other cells, so it is neither a placeholder nor complete.
    rows.insert(rows.begin(), OrderRow { QStringLiteral("03"), { QStringLiteral("Buy") } });
    // Tries an empty table, the two placeholders alone, and all three rows with the incomplete one
    // in front. "04" stands before "01" on purpose: sorting by caption would swap them.
    for (const auto &content :
        { std::vector<OrderRow> {}, std::vector<OrderRow>(rows.begin() + 1, rows.end()), rows }) {
        fillOpened(content);
        const QStringList before = captions(Form3->OpenedOrders);
        clickHeader(Form3->ListView1, 0);
        EXPECT_EQ(captions(Form3->OpenedOrders), before);
        EXPECT_FALSE(Form3->ListView1Ascending); // still what the "Lots" sort left
        expectIndicator(Form3->ListView1, { LotsColumn, Qt::AscendingOrder });
    }
}

TEST_F(OrderTables, SelectionFollowsTheSortedRow)
{
    fillOpened(
        { opened("003", "Buy", "0", "0.30"), opened("001", "Buy", "0", "0.10"), opened("002", "Buy", "0", "0.20") });
    // "003" has the largest lots, so the ascending sort moves it from row 0 to row 2 and the
    // selection has to go with it.
    selectRow(Form3->ListView1, 0); // "003"
    ASSERT_EQ(Form3->SelectIndex, 0);
    clickHeader(Form3->ListView1, LotsColumn);
    ASSERT_EQ(captions(Form3->OpenedOrders), QStringList({ "001", "002", "003" }));
    EXPECT_EQ(Form3->SelectIndex, 2);
    // The stored index, a fresh look at the selection and the view's current row must all agree.
    EXPECT_EQ(Form3->GetListViewSelectIndex(), 2);
    EXPECT_EQ(Form3->ListView1->currentIndex().row(), 2);
}

TEST_F(OrderTables, SelectIndexTracksSelectionAndEveryChangeOfTheRows)
{
    fillOpened(
        { opened("001", "Buy", "0", "0.10"), opened("002", "Buy", "0", "0.10"), opened("003", "Buy", "0", "0.10") });
    // New rows arrive unselected, whatever was selected before.
    EXPECT_EQ(Form3->SelectIndex, -1);
    selectRow(Form3->ListView1, 2);
    EXPECT_EQ(Form3->SelectIndex, 2);

    // A row removed above the selection moves it up.
    Form3->OpenedOrders->removeRow(0);
    EXPECT_EQ(Form3->SelectIndex, 1);
    // A rewrite of a row is a change too: a stale value is corrected.
    Form3->SelectIndex = 7;
    OrderRow changed = Form3->OpenedOrders->row(0);
    // Only the profit cell changes, so the order and the selection stay as they were.
    changed.subItems[6] = QStringLiteral("-3.00");
    Form3->OpenedOrders->setRow(0, changed);
    EXPECT_EQ(Form3->SelectIndex, 1);

    Form3->ListView1->clearSelection();
    EXPECT_EQ(Form3->SelectIndex, -1);
    selectRow(Form3->ListView1, 1);
    // The selection does not pass to the row that is left.
    Form3->OpenedOrders->removeRow(1); // the selected row goes
    EXPECT_EQ(Form3->SelectIndex, -1);
}

} // namespace
