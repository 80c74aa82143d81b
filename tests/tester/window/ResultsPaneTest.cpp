// SPDX-License-Identifier: MIT
// The Results tab: the commission and swap of the closed trades shown on their own, beside
// the net profit that includes them.
#include "window/ResultsPane.h"
#include "loop/ReplayWorker.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

using namespace korvel::tester;

namespace {

// The value shown beside a figure's caption.
QString figure(const ResultsPane &pane, const QString &caption)
{
    const QList<QLabel *> labels = pane.findChildren<QLabel *>();
    for (const QLabel *name : labels) {
        if (name->text() != caption + ':')
            continue;
        for (const QLabel *value : labels)
            if (value->property("row") == name->property("row")
                && value->property("column").toInt() == name->property("column").toInt() + 1)
                return value->text();
    }
    return QStringLiteral("(no figure %1)").arg(caption);
}

// A closed buy of 1 lot that paid 7.00 commission and 6.00 swap.
TesterSnapshot oneClosedTrade()
{
    TesterSnapshot snapshot;
    ClosedOrder closed;
    closed.order = { 1, OrderType::Buy, 1.1, 0, 0, 1.0, 1705312800, 0, -7.0, -6.0 };
    closed.closePrice = 1.1;
    closed.closeTime = 1705572000;
    snapshot.history.list = std::make_shared<const std::vector<ClosedOrder>>(std::vector { closed });
    return snapshot;
}

// That trade, and an open sell of 0.1 lot that paid 0.35 commission and earned 0.25 swap.
TesterSnapshot oneClosedAndOneOpenTrade()
{
    TesterSnapshot snapshot = oneClosedTrade();
    snapshot.orders = { { 2, OrderType::Sell, 1.1, 0, 0, 0.1, 1705572000, 0, -0.35, 0.25 } };
    return snapshot;
}

TEST(ResultsPane, ShowsTheCommissionAndSwapTotalsBesideTheNetProfit)
{
    ResultsPane pane;
    TradeStatistics statistics;
    statistics.trades = 2;
    statistics.netProfit = -206;
    statistics.commission = -10.5;
    statistics.swap = -5;
    pane.show(statistics, 9794, 9794);
    EXPECT_EQ(figure(pane, "Net profit"), "-206.00");
    EXPECT_EQ(figure(pane, "Commission"), "-10.50");
    EXPECT_EQ(figure(pane, "Swap"), "-5.00");
}

// Each trade shows its own profit with the commission and swap it paid (an open one what it
// paid so far), as a terminal's history lists them.
TEST(ResultsPane, EachTradeShowsItsCommissionAndSwap)
{
    ResultsPane pane;
    const TesterSnapshot snapshot = oneClosedAndOneOpenTrade();
    pane.showTrades(snapshot, SymbolSpec {});
    const QAbstractItemModel &model = *pane.tradesView()->model();
    const auto headerAt = [&](int column) { return model.headerData(column, Qt::Horizontal).toString(); };
    ASSERT_EQ(headerAt(6), "Commission");
    ASSERT_EQ(headerAt(7), "Swap");
    ASSERT_EQ(model.rowCount(), 2);
    const auto cell = [&](int row, int column) { return model.index(row, column).data().toString(); };
    EXPECT_EQ(cell(0, 5), "0.00");
    EXPECT_EQ(cell(0, 6), "-7.00");
    EXPECT_EQ(cell(0, 7), "-6.00");
    EXPECT_EQ(cell(1, 6), "-0.35");
    EXPECT_EQ(cell(1, 7), "0.25");
}

// The amounts (lots, profit, commission, swap, R) stand right-aligned, so their digits line
// up down a column, as in the setups' table; the texts stay at the left.
TEST(ResultsPane, TheTradesAmountsAreRightAlignedAndTheirTextsLeft)
{
    ResultsPane pane;
    const TesterSnapshot snapshot = oneClosedAndOneOpenTrade();
    pane.showTrades(snapshot, SymbolSpec {});
    const QAbstractItemModel &model = *pane.tradesView()->model();
    ASSERT_EQ(model.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QString name = model.headerData(column, Qt::Horizontal).toString();
            const bool amount = QStringList { "Lots", "Profit", "Commission", "Swap", "R" }.contains(name);
            const auto align = Qt::Alignment(model.index(row, column).data(Qt::TextAlignmentRole).toInt());
            EXPECT_EQ(bool(align & Qt::AlignRight), amount) << name.toStdString() << " in row " << row;
        }
    }
}

// A blind session's trades show their day count, weekday and time until the dates are
// revealed, then at once their real dates, though no trade changed.
TEST(ResultsPane, ABlindSessionsTradesShowTheirDatesOnlyOnceRevealed)
{
    ResultsPane pane;
    TesterSnapshot snapshot;
    ClosedOrder closed;
    closed.order = { 1, OrderType::Buy, 1.1, 0, 0, 1.0, 1705312800, 0, 0, 0 }; // Mon 2024.01.15 10:00
    closed.closePrice = 1.1;
    closed.closeTime = 1705572000; // Thu 2024.01.18 10:00
    snapshot.history.list = std::make_shared<const std::vector<ClosedOrder>>(std::vector { closed });
    BlindDates::Shield dates(1705312800 - 86400); // the start the day before
    pane.setDates(dates);
    pane.showTrades(snapshot, SymbolSpec {});
    const QAbstractItemModel &model = *pane.tradesView()->model();
    const auto cell = [&](int column) { return model.index(0, column).data().toString(); };
    EXPECT_EQ(cell(3), "Day 2 Mon 10:00:00");
    EXPECT_EQ(cell(4), "Day 5 Thu 10:00:00");
    dates.reveal();
    pane.setDates(dates);
    pane.showTrades(snapshot, SymbolSpec {});
    EXPECT_EQ(cell(3), "2024.01.15 10:00:00");
    EXPECT_EQ(cell(4), "2024.01.18 10:00:00");
}

// An open trade's profit is the floating one at the current quote (a buy at the bid, a sell
// at the ask), written again as the quote moves; its tip adds the commission and swap so far,
// as the panel's order list shows it. A pending order has no profit yet.
TEST(ResultsPane, AnOpenTradeShowsItsFloatingProfitAsTheQuoteMoves)
{
    ResultsPane pane;
    TesterSnapshot snapshot;
    snapshot.orders = {
        { 1, OrderType::Buy, 1.10000, 0, 0, 1.0, 1705312800, 0, -7.0, -1.5 },
        { 2, OrderType::Sell, 1.10000, 0, 0, 0.5, 1705312800, 0, -3.5, 0.25 },
        { 3, OrderType::BuyStop, 1.12000, 0, 0, 1.0, 1705312800, 0, 0, 0 },
    };
    const QAbstractItemModel &model = *pane.tradesView()->model();
    const auto profit = [&](int row) { return model.index(row, 5).data().toString(); };
    const auto tip = [&](int row) { return model.index(row, 5).data(Qt::ToolTipRole).toString(); };
    struct Quote
    {
        double bid, ask;
        const char *buy, *buyTip, *sell, *sellTip;
    };
    const Quote quotes[] = {
        { 1.10250, 1.10260, "250.00", "241.50", "-130.00", "-133.25" },
        { 1.09900, 1.09910, "-100.00", "-108.50", "45.00", "41.75" },
    };
    for (const Quote &q : quotes) {
        snapshot.bid = q.bid;
        snapshot.ask = q.ask;
        pane.showTrades(snapshot, SymbolSpec {});
        ASSERT_EQ(model.rowCount(), 3);
        EXPECT_EQ(profit(0), q.buy) << q.bid;
        EXPECT_TRUE(tip(0).endsWith(q.buyTip)) << tip(0).toStdString();
        EXPECT_EQ(profit(1), q.sell) << q.ask;
        EXPECT_TRUE(tip(1).endsWith(q.sellTip)) << tip(1).toStdString();
        EXPECT_EQ(profit(2), "-");
    }
}

} // namespace

// At the height the tab has in a 1600 by 1000 window, the trades take the room: a dozen
// rows in sight, and every column, the note last, without a horizontal scrollbar.
TEST(ResultsPane, TheTradesTakeTheRoomAndShowTheirNotesAtAUsualWindowSize)
{
    ResultsPane pane;
    TesterSnapshot snapshot;
    std::vector<ClosedOrder> list;
    for (std::int64_t ticket = 1; ticket <= 20; ++ticket) {
        ClosedOrder closed;
        closed.order = { ticket, OrderType::Buy, 1.1, 0, 0, 0.1, 1705312800 + ticket * 3600, 0, 0, 0 };
        closed.closePrice = 1.1;
        closed.closeTime = 1705312800 + ticket * 3600 + 1800;
        list.push_back(closed);
    }
    snapshot.history.list = std::make_shared<const std::vector<ClosedOrder>>(list);
    pane.showTrades(snapshot, SymbolSpec {});
    pane.resize(1600, 280);
    pane.QWidget::show();
    QCoreApplication::processEvents();

    const QTableView &view = *pane.tradesView();
    const int rows = view.viewport()->height() / view.rowHeight(0);
    EXPECT_GE(rows, 10) << "rows in sight";
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible()) << "no column is cut off";
    constexpr int note = 10;
    ASSERT_EQ(view.model()->headerData(note, Qt::Horizontal).toString(), "Note");
    EXPECT_LE(view.columnViewportPosition(note) + view.columnWidth(note), view.viewport()->width());
    EXPECT_GE(view.columnWidth(note), 200) << "the note stretches into the room left";
}

// As the pane is made narrower and wider again, the trades keep every column in their view,
// each number and time as wide as its texts, and the figures stay whole: in two blocks side
// by side where the width allows, else in one.
TEST(ResultsPane, TheTradesAndFiguresStayWholeAsThePaneIsResized)
{
    ResultsPane pane;
    TesterSnapshot snapshot;
    std::vector<ClosedOrder> list;
    for (std::int64_t ticket = 1; ticket <= 30; ++ticket) {
        ClosedOrder closed;
        // Figures as a test of a few months brings them: four-digit profits and swaps.
        closed.order = { ticket * 10, OrderType::Sell, 1.1, 0, 0, 1, 1705312800 + ticket * 3600, 0, -7, -805 };
        closed.closePrice = 1.2;
        closed.closeTime = 1705312800 + ticket * 3600 + 1800;
        closed.profit = -1234.56;
        list.push_back(closed);
    }
    snapshot.history.list = std::make_shared<const std::vector<ClosedOrder>>(list);
    auto journal = std::make_shared<TradeJournal>();
    for (const ClosedOrder &closed : list) {
        journal->addTag(closed.order.id, "breakout");
        journal->addTag(closed.order.id, "london-open");
        journal->setNote(closed.order.id, "Entered on the retest of the range high after the open");
    }
    snapshot.trades = journal;
    pane.showTrades(snapshot, SymbolSpec {});
    TradeStatistics statistics;
    statistics.averageSpread = 12.5;
    statistics.widestSpread = 140;
    statistics.maxDrawdown = 5689.00;
    statistics.maxDrawdownPercent = 26.95;
    pane.show(statistics, 17321.00, 17321.00);
    pane.QWidget::show();

    const QTableView &view = *pane.tradesView();
    const QHeaderView &header = *view.horizontalHeader();
    const auto x = [&](const QString &caption) {
        for (const QLabel *label : pane.findChildren<QLabel *>())
            if (label->text() == caption + ':')
                return label->mapTo(&pane, QPoint()).x();
        return -1;
    };
    struct Size
    {
        int width;
        bool twoBlocks;
    };
    // 1060 is the tab's width in the window's own 1100 pixels.
    for (const Size size : { Size { 1600, true }, Size { 1060, false }, Size { 1400, true }, Size { 1060, false } }) {
        SCOPED_TRACE(size.width);
        pane.resize(size.width, 300);
        QCoreApplication::processEvents();
        EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0) << "no column is off screen";
        EXPECT_LE(header.length(), view.viewport()->width());
        for (int c = 0; c < 9; ++c)
            EXPECT_GE(header.sectionSize(c), static_cast<const QAbstractItemView &>(view).sizeHintForColumn(c))
                << view.model()->headerData(c, Qt::Horizontal).toString().toStdString();
        for (const QLabel *label : pane.findChildren<QLabel *>())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString() << " is cut";
        EXPECT_EQ(x("Longest winning streak") > x("Trades"), size.twoBlocks) << "the figures in two blocks";
    }
}

// A figure that grows too wide for two blocks beside the trades sets the figures in one at
// once; when it narrows again they stay so until the pane is resized, so a figure that keeps
// crossing a width while the replay plays does not switch them back and forth.
TEST(ResultsPane, AFigureThatGrowsTooWideSetsTheFiguresInOneBlockUntilTheNextResize)
{
    ResultsPane pane;
    const TesterSnapshot snapshot = oneClosedTrade();
    pane.showTrades(snapshot, SymbolSpec {});
    pane.resize(1300, 300);
    pane.QWidget::show();
    QCoreApplication::processEvents();
    const auto twoBlocks = [&] {
        int trades = -1, streak = -1;
        for (const QLabel *label : pane.findChildren<QLabel *>()) {
            if (label->text() == "Trades:")
                trades = label->mapTo(&pane, QPoint()).x();
            if (label->text() == "Longest winning streak:")
                streak = label->mapTo(&pane, QPoint()).x();
        }
        return streak > trades;
    };
    const auto showBalance = [&](double balance) {
        pane.show(TradeStatistics {}, balance, balance);
        QCoreApplication::processEvents();
    };
    showBalance(10000);
    EXPECT_TRUE(twoBlocks());
    showBalance(1e30); // far wider than two blocks leave room for
    EXPECT_FALSE(twoBlocks());
    showBalance(10000);
    EXPECT_FALSE(twoBlocks()) << "no switch back while the replay plays";
    pane.resize(1301, 300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(twoBlocks()) << "a resize places them anew";
}

// A trade that closes gets its close time in place of "open": the column widens to show it
// whole, as every number and time column follows its texts.
TEST(ResultsPane, TheColumnsFollowTheirTextsAsATradeCloses)
{
    ResultsPane pane;
    pane.resize(1600, 300);
    pane.QWidget::show();
    const Order order { 1, OrderType::Buy, 1.1, 0, 0, 1.0, 1705312800, 0, -3.5, 0 };
    TesterSnapshot open;
    open.history.list = std::make_shared<const std::vector<ClosedOrder>>();
    open.orders = { order };
    pane.showTrades(open, SymbolSpec {});
    QCoreApplication::processEvents();

    TesterSnapshot closed;
    ClosedOrder trade;
    trade.order = order;
    trade.closePrice = 1.2;
    trade.closeTime = 1705572000;
    trade.profit = 10000;
    closed.history.list = std::make_shared<const std::vector<ClosedOrder>>(std::vector { trade });
    pane.showTrades(closed, SymbolSpec {});
    QCoreApplication::processEvents();

    const QTableView &view = *pane.tradesView();
    ASSERT_EQ(view.model()->index(0, 4).data().toString(), "2024.01.18 10:00:00");
    for (int c = 0; c < 9; ++c)
        EXPECT_GE(
            view.horizontalHeader()->sectionSize(c), static_cast<const QAbstractItemView &>(view).sizeHintForColumn(c))
            << view.model()->headerData(c, Qt::Horizontal).toString().toStdString();
}

// An open trade's floating profit that grows wider as the quote moves widens its column, and
// the trades still fit their view, in a narrow window as in a wide one.
TEST(ResultsPane, TheProfitColumnWidensAsAFloatingProfitGrows)
{
    for (const int width : { 1060, 1600 }) {
        SCOPED_TRACE(width);
        ResultsPane pane;
        pane.resize(width, 300);
        pane.QWidget::show();
        TesterSnapshot snapshot;
        snapshot.history.list = std::make_shared<const std::vector<ClosedOrder>>();
        snapshot.orders = { { 1, OrderType::Buy, 1.10000, 0, 0, 100.0, 1705312800, 0, 0, 0 } };
        snapshot.bid = 1.10001;
        snapshot.ask = 1.10011;
        pane.showTrades(snapshot, SymbolSpec {});
        QCoreApplication::processEvents();
        snapshot.bid = 0.90001; // a loss of about two million
        snapshot.ask = 0.90011;
        pane.showTrades(snapshot, SymbolSpec {});
        QCoreApplication::processEvents();

        const QTableView &view = *pane.tradesView();
        constexpr int profit = 5;
        ASSERT_EQ(view.model()->index(0, profit).data().toString(), "-1999900.00");
        EXPECT_GE(view.horizontalHeader()->sectionSize(profit),
            static_cast<const QAbstractItemView &>(view).sizeHintForColumn(profit));
        EXPECT_FALSE(view.horizontalScrollBar()->isVisible()) << "no column is off screen";
        EXPECT_LE(view.horizontalHeader()->length(), view.viewport()->width());
    }
}
