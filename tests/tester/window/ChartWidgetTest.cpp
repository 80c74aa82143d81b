// SPDX-License-Identifier: MIT
// The chart's mouse handling with synthetic events (offscreen): dragging a line and
// scrolling back. The drags on a real desktop are in tests/tester/desktop.
#include "window/ChartWidget.h"
#include "data/PriceSeries.h"
#include "data/TextFormat.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace korvel::tester;

namespace {

struct ChartFixture : ::testing::Test
{
    ChartFixture()
    {
        const auto bars = std::make_shared<const std::vector<Bar>>(
            generateBars(3, 300, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0)));
        chart.resize(800, 400);
        chart.setSeries(bars, QStringLiteral("EURUSD"), 5);
        chart.setTimeframe(60);
        ChartMath::ReplayPoint point;
        point.replayed = 200;
        chart.setReplay(point, (*bars)[199].close, (*bars)[199].close + 0.0001);
        tp = (*bars)[199].close + 0.0005;
        // The states are given in the order take profit, stop loss and a third line. An empty one
        // is not shown.
        chart.setLines({ TesterEngine::LineState { true, tp }, {}, {} });
        chart.show();
    }

    // Presses on the TP line and moves the mouse up in steps of 10 pixels.
    QPoint grabAndLift(int steps)
    {
        // An ASSERT macro needs a function that returns void, so this only records a failure and
        // goes on with 0 when there is no line.
        const auto y = chart.lineY(LineKind::TakeProfit);
        EXPECT_TRUE(y);
        QPoint at(chart.width() / 3, y.value_or(0));
        // The button stays down when the function returns. The caller has to release it, normally
        // at the returned point, which is the last mouse position.
        QTest::mousePress(&chart, Qt::LeftButton, {}, at);
        for (int i = 0; i < steps; ++i) {
            at.ry() -= 10;
            QTest::mouseMove(&chart, at);
        }
        return at;
    }

    ChartWidget chart;
    double tp = 0;
};

TEST_F(ChartFixture, DraggingALineReportsSnappedPricesAndTheReleaseOnce)
{
    QSignalSpy moved(&chart, &ChartWidget::lineMoved);
    const QPoint at = grabAndLift(3);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, at);

    // At least one report during the drag and one for the release.
    ASSERT_GE(moved.size(), 2);
    int finals = 0;
    double last = tp;
    // Each signal carries the line's kind, its price and whether this is the final report.
    for (const QList<QVariant> &args : moved) {
        EXPECT_EQ(args[0].value<LineKind>(), LineKind::TakeProfit);
        const double price = args[1].toDouble();
        // With five digits a snapped price times 100000 is a whole number: 1.08553 gives 108553.
        // The tolerance only covers floating point error.
        EXPECT_NEAR(price * 1e5, std::round(price * 1e5), 1e-6) << "snapped to the point: " << price;
        // Equal prices are allowed, as the release may repeat the price of the last move.
        EXPECT_GE(price, last) << "dragged up, the price only rises";
        last = price;
        finals += args[2].toBool() ? 1 : 0;
    }
    EXPECT_TRUE(moved.last()[2].toBool()) << "the release comes last";
    // Together with the check above, this means that no report before the release was marked as
    // final.
    EXPECT_EQ(finals, 1);
    EXPECT_GT(last, tp);
}

TEST_F(ChartFixture, ALineThePanelHidesMidDragIsLetGo)
{
    QSignalSpy moved(&chart, &ChartWidget::lineMoved);
    QPoint at = grabAndLift(2);
    // The drag has already sent reports, so the test compares with their number and not with zero.
    const auto before = moved.size();
    // The price stays the same and only the visible flag is cleared, while the mouse button is
    // still down.
    chart.setLines({ TesterEngine::LineState { false, tp }, {}, {} });
    at.ry() -= 20;
    QTest::mouseMove(&chart, at);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, at);
    EXPECT_EQ(moved.size(), before) << "moving or letting go of a hidden line would show it again";
}

TEST_F(ChartFixture, DraggingTheChartScrollsBackAndEndFollowsAgain)
{
    ASSERT_TRUE(chart.following());
    const QPoint from(chart.width() / 2, chart.height() - 60); // below the lines
    QTest::mousePress(&chart, Qt::LeftButton, {}, from);
    // Dragging to the right brings older bars into view, so the chart stops following the newest
    // one.
    QTest::mouseMove(&chart, from + QPoint(200, 0));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, from + QPoint(200, 0));
    EXPECT_FALSE(chart.following());
    QTest::keyClick(&chart, Qt::Key_End);
    EXPECT_TRUE(chart.following());
}

// The price scale fills the area above an indicator pane: the lowest line in sight, which the
// scale reaches down to, lies above the pane, where it can be seen and grabbed.
TEST_F(ChartFixture, PricesKeepAboveAnIndicatorPane)
{
    // 500 points below the take profit, which makes the stop loss the lowest price that the scale
    // has to reach.
    const double sl = tp - 0.0050;
    chart.setLines({ TesterEngine::LineState { true, tp }, TesterEngine::LineState { true, sl }, {} });
    const QRectF plot = chart.plotArea();
    for (const auto kind : { Indicators::Kind::Rsi, Indicators::Kind::Atr }) {
        SCOPED_TRACE(std::string(Indicators::name(kind)));
        // Removes the previous kind first, so that there is one pane at a time and the height
        // computed below fits.
        chart.clearIndicators();
        chart.addIndicator({ kind, 14, 2 });
        // The pane takes the lowest 22 percent of the plot. In a plot 300 pixels high that is 66
        // pixels, so its top lies 234 pixels below the plot's.
        const double paneTop = plot.bottom() - plot.height() * 0.22;
        const auto tpY = chart.lineY(LineKind::TakeProfit), slY = chart.lineY(LineKind::StopLoss);
        ASSERT_TRUE(tpY && slY);
        EXPECT_GE(*tpY, plot.top());
        EXPECT_LT(*slY, paneTop);
        EXPECT_GT(*slY, paneTop - 40) << "the scale should still reach down to the pane";
    }
    chart.clearIndicators();
    const auto slY = chart.lineY(LineKind::StopLoss);
    ASSERT_TRUE(slY);
    EXPECT_GT(*slY, plot.bottom() - 40) << "without a pane the scale reaches the plot's bottom";
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is chosen when QApplication is constructed, so the variable must be set before
    // that. A value already in the environment is kept, which lets a run use another platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a living QApplication. This one exists before the first fixture builds its
    // chart and lasts until all tests have run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
