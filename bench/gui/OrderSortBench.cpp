// SPDX-License-Identifier: MIT
// A header click on a history table of 10,000 orders: the sorted view's new order and the
// view's relayout, through the window's own click handler.
#include "core/orders/OrderSortProxy.h"
#include "core/orders/OrderTableModel.h"
#include "core/session/TradeSession.h"
#include "core/terminal/LinkController.h"
#include "core/terminal/TradeCommands.h"
#include "gui/windows/OrderListWindow.h"

#include <QHeaderView>
#include <QTreeView>

#include <QApplication>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// Times sorting of a generated history table in two ways: through a complete window, by emitting
// the header's click signal, and on a bare sort proxy without a view. Both take their rows from
// the same generator, whose fixed seed gives each benchmark in a run the same data. The window
// variant refills the table and resets the sorting off the clock before each click; the proxy
// variant keeps its table and flips the direction instead.
constexpr int RowCount = 10000;

std::vector<OrderRecord> historyRows()
{
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pips(-5000, 5000);
    std::uniform_int_distribution<int> minutes(0, 60 * 24 * 365);
    std::vector<OrderRecord> rows;
    rows.reserve(RowCount);
    for (int k = 0; k < RowCount; ++k) {
        const int opened = minutes(random);
        // Month, day, hour and minute are zero-padded, so comparing the texts also orders them by
        // time. Taking the day modulo 28 keeps it valid in any month. For example, 50000 minutes
        // gives month 1 + 1, day 1 + 34 % 28 = 7, hour 833 % 24 = 17 and minute 20: "2024.02.07
        // 17:20". The largest draw, 525600, still lands in month 12.
        const QString openTime = QStringLiteral("2024.%1.%2 %3:%4")
                                     .arg(1 + opened / (60 * 24 * 31), 2, 10, QLatin1Char('0'))
                                     .arg(1 + opened / (60 * 24) % 28, 2, 10, QLatin1Char('0'))
                                     .arg(opened / 60 % 24, 2, 10, QLatin1Char('0'))
                                     .arg(opened % 60, 2, 10, QLatin1Char('0'));
        const double open = 1.1 + pips(random) / 100000.0;
        const double close = open + pips(random) / 100000.0;
        const auto price = [](double value) { return OrderNumber::fromText(QString::number(value, 'f', 5)); };
        OrderRecord row;
        row.ticket = QString::number(k + 1).rightJustified(3, QLatin1Char('0'));
        row.type = k % 2 ? QStringLiteral("Buy") : QStringLiteral("Sell");
        row.openPrice = price(open);
        row.takeProfit = price(open + 0.002);
        row.stopLoss = price(open - 0.002);
        row.closePrice = price(close);
        row.openTime = openTime;
        row.closeTime = openTime;
        row.lots = OrderNumber::fromText(u"0.10");
        // A price difference of 0.00250 becomes "25.00"; the draws keep this column between
        // -500.00 and 500.00.
        row.profit = OrderNumber::fromText(QString::number((close - open) * 10000, 'f', 2));
        rows.push_back(row);
    }
    return rows;
}

void sortHistoryByHeaderClick(benchmark::State &state, int column)
{
    // Each object is built on the ones before it, so this order matters, and destruction runs in
    // reverse.
    TradeSession session;
    LinkController link(session);
    TradeCommands commands(session, link);
    OrderListWindow window(session, commands);
    QHeaderView *header = window.controls().historyTable->header();
    const std::vector<OrderRecord> rows = historyRows();
    for (auto _ : state) {
        // Without the refill and reset, a later click would start from the order the previous one
        // left behind.
        state.PauseTiming();
        session.historyOrders()->clear();
        session.historyOrders()->appendRows(rows);
        window.resetSorting();
        state.ResumeTiming();
        emit header->sectionClicked(column);
    }
    // Reported as rows sorted per second, not clicks.
    state.SetItemsProcessed(state.iterations() * RowCount);
}

void BM_SortHistoryByProfit(benchmark::State &state)
{
    sortHistoryByHeaderClick(state, 9); // "P/L   ", a number column
}

void BM_SortHistoryByOpenTime(benchmark::State &state)
{
    sortHistoryByHeaderClick(state, 6); // "Open time", a text column
}

// The sorted view alone, without a view on it.
void BM_SortOrderOfOpenTimes(benchmark::State &state)
{
    OrderTableModel table(OrderTableModel::historyColumns());
    table.appendRows(historyRows());
    OrderSortProxy sorted(&table);
    bool ascending = true;
    for (auto _ : state) {
        // Alternating the direction makes each pass produce a new order instead of asking again
        // for the one already in place.
        sorted.sort(6, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
    }
}

BENCHMARK(BM_SortOrderOfOpenTimes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortHistoryByProfit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortHistoryByOpenTime)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // A platform chosen by the user wins. The default has to be set before QApplication is
    // constructed, because that is when Qt picks its platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
