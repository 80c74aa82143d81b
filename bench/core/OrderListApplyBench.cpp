// SPDX-License-Identifier: MIT
// One hook tick applying an order list of 200 opened and 10,000 history orders, through the
// link controller's handlers into the session's tables.
#include "core/orders/OrderTableModel.h"
#include "core/session/TradeSession.h"
#include "core/terminal/LinkController.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Builds order lists as text and feeds them through one session and link shared by the whole
// process, timing only the apply. A list is the opened lines, a "---" line, then the history
// lines. The tables keep their rows between iterations and between benchmarks, so the cost of a
// tick depends on what was applied before it. The benchmarks differ in what they do to the tables
// or the text ahead of the timed call.
QString orderListMessage(int opened, int history, int profitShift)
{
    QString text;
    for (int i = 0; i < opened; ++i) {
        text += QStringLiteral("%1,OP_BUY,1.10000,1.11000,1.09000,2026.01.02 10:%2,0.10,%3,x,y,120.50\n")
                    .arg(1000 + i)
                    .arg(i % 60)
                    .arg(i + profitShift);
    }
    text += QStringLiteral("---\n");
    for (int i = 0; i < history; ++i) {
        text += QStringLiteral("%1,OP_SELL,1.10000,1.09000,1.11000,1.09500,2026.01.01 10:00,2026.01.01 11:00,0.10,%2\n")
                    .arg(100000 + i)
                    .arg(i % 97);
    }
    return text;
}

std::unique_ptr<TradeSession> g_session;
std::unique_ptr<LinkController> g_link;

void applyOrderList(const QString &text)
{
    g_link->applyOrderList(text);
}

void BM_HookTickUnchangedOrderList(benchmark::State &state)
{
    const QString text = orderListMessage(200, 10000, 0);
    // Fills the tables before timing starts, so the first timed tick already meets the same list.
    applyOrderList(text);
    for (auto _ : state)
        applyOrderList(text);
}
BENCHMARK(BM_HookTickUnchangedOrderList)->Unit(benchmark::kMillisecond);

void BM_HookTickProfitsChanged(benchmark::State &state)
{
    // Only the P/L of the opened lines differs between the two texts; the history section is
    // identical. Both are built up front, so formatting 10,200 lines stays out of the measurement.
    const QString texts[] = { orderListMessage(200, 10000, 0), orderListMessage(200, 10000, 1) };
    int next = 0;
    for (auto _ : state) {
        applyOrderList(texts[next]);
        next = 1 - next;
    }
}
BENCHMARK(BM_HookTickProfitsChanged)->Unit(benchmark::kMillisecond);

// The same tick when something touched the history table since the last list: the history is
// parsed and compared row by row again, as every tick did before unchanged sections were
// recognised.
void BM_HookTickHistoryTouched(benchmark::State &state)
{
    const QString text = orderListMessage(200, 10000, 0);
    applyOrderList(text);
    OrderTableModel *history = g_session->historyOrders();
    for (auto _ : state) {
        state.PauseTiming();
        // Announces a change to one cell without altering any, which is enough to count as a
        // touch.
        emit history->dataChanged(history->index(0, 0), history->index(0, 0));
        state.ResumeTiming();
        applyOrderList(text);
    }
}
BENCHMARK(BM_HookTickHistoryTouched)->Unit(benchmark::kMillisecond);

void BM_HookTickIntoEmptyTables(benchmark::State &state)
{
    const QString text = orderListMessage(200, 10000, 0);
    for (auto _ : state) {
        // Emptying the tables is kept off the clock; the timed apply then has to append every row.
        state.PauseTiming();
        g_session->openedOrders()->clear();
        g_session->historyOrders()->clear();
        state.ResumeTiming();
        applyOrderList(text);
    }
}
BENCHMARK(BM_HookTickIntoEmptyTables)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_session = std::make_unique<TradeSession>();
    g_link = std::make_unique<LinkController>(*g_session);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The link was built on the session, so it goes first, and both go while the application
    // object still exists.
    g_link.reset();
    g_session.reset();
    return 0;
}
