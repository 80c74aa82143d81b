// SPDX-License-Identifier: MIT
// The Results tab: the commission and swap of the closed trades shown on their own, beside
// the net profit that includes them.
#include "window/ResultsPane.h"

#include <QLabel>

#include <gtest/gtest.h>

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

} // namespace
