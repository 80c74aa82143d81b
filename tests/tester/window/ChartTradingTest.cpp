// SPDX-License-Identifier: MIT
// Trading on the chart with synthetic mouse events (offscreen): an order's TP line dragged
// asks for a modify at the release only, the price axis scales and scrolls, a click picks
// the bar to rewind to.
#include "ChartWithOrder.h"

#include <QImage>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

using TradingChart = ChartWithOrder;

// The line is lifted by 40 pixels in four steps with the signal count checked before and after the
// release, so a request sent during the drag would be noticed.
TEST_F(TradingChart, DraggingAnOrdersTakeProfitAsksForOneModifyAtTheRelease)
{
    QSignalSpy moved(&chart, &ChartWidget::orderLevelMoved);
    const auto y = chart.orderLevelY(7, true);
    ASSERT_TRUE(y);
    QPoint at(chart.width() / 2, *y);
    QTest::mousePress(&chart, Qt::LeftButton, {}, at);
    for (int i = 0; i < 4; ++i) {
        at.ry() -= 10;
        QTest::mouseMove(&chart, at);
    }
    EXPECT_EQ(moved.size(), 0) << "nothing is sent while dragging";
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, at);
    ASSERT_EQ(moved.size(), 1);
    // The signal carries the order's id, then true for the take profit, then the new price.
    EXPECT_EQ(moved[0][0].toLongLong(), 7);
    EXPECT_TRUE(moved[0][1].toBool());
    const double price = moved[0][2].toDouble();
    EXPECT_GT(price, tp) << "dragged up";
    // Snapping a price that already lies on a point leaves it as it is, so equality shows that the
    // chart had snapped it.
    EXPECT_DOUBLE_EQ(price, ChartMath::snapToPoint(price, 5)) << "snapped to the point";

    // A press and release without a move asks for nothing.
    const auto sl = chart.orderLevelY(7, false);
    ASSERT_TRUE(sl);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(chart.width() / 2, *sl));
    // Still the one signal from the drag above: the click on the stop loss line added none.
    EXPECT_EQ(moved.size(), 1);
}

TEST_F(TradingChart, AStopOutsFillIsMarkedAtItsTimeAndPrice)
{
    // Two buys stopped out ten candles apart, and one closed by its stop loss.
    const auto closed = [&](std::int64_t id, std::size_t bar, double price, const char *reason) {
        // The three trades differ only in id, closing bar, price and reason, so the reason alone
        // decides which of them gets a mark.
        ClosedOrder trade;
        trade.order.id = id;
        trade.order.type = OrderType::Buy;
        trade.order.lots = 0.5;
        trade.order.price = bid + 0.0010;
        trade.order.openTime = (*bars)[170].time;
        // The fill comes 30 seconds after the bar's own time, so the mark has to find the candle
        // that holds it and cannot rely on an equal time.
        trade.closeTime = (*bars)[bar].time + 30;
        trade.closePrice = price;
        trade.reason = reason;
        trade.profit = -50;
        return trade;
    };
    const double first = ChartMath::snapToPoint(bid - 0.0003, 5);
    const double second = ChartMath::snapToPoint(bid + 0.0002, 5);
    chart.setOrders({},
        { closed(1, 180, first, "stop out"), closed(2, 190, second, "stop out"), closed(3, 185, bid, "stop loss") });
    const auto one = chart.stopOutMark(1);
    const auto two = chart.stopOutMark(2);
    ASSERT_TRUE(one && two);
    EXPECT_FALSE(chart.stopOutMark(3)) << "only stop-outs are marked";
    // The fills are in bars 180 and 190, so their marks lie ten candle widths apart.
    EXPECT_NEAR(two->x() - one->x(), 10 * chart.candleWidth(), 0.01) << "at the candle of each fill";
    // At each fill's price: where a line at that price is drawn.
    for (const auto &[mark, price] : { std::pair { *one, first }, std::pair { *two, second } }) {
        // A take profit line at the fill's price serves as a ruler for its y. The marks were read
        // before the line was set, so the price scale must not shift with it either.
        chart.setLines({ TesterEngine::LineState { true, price }, {}, {} });
        const auto y = chart.lineY(LineKind::TakeProfit);
        ASSERT_TRUE(y);
        EXPECT_NEAR(mark.y(), *y, 0.5);
    }
    // The ruler line is removed before the picture is taken, or it could be painted across a mark.
    chart.setLines({});
    const QImage shot = chart.grab().toImage();
    // The mark's widget position is used directly as a pixel position, which fits a device pixel
    // ratio of 1.
    for (const QPointF &mark : { *one, *two })
        EXPECT_EQ(shot.pixelColor(mark.toPoint()), ChartWidget::stopOutColour()) << "drawn there";
}

TEST_F(TradingChart, ThePriceAxisScalesByDragAndScrollsByWheelAndADoubleClickResetsIt)
{
    // 20 pixels from the right edge is on the price axis, where a drag scales the prices and does
    // not scroll the time.
    const QPoint axis(chart.width() - 20, chart.height() / 2);
    EXPECT_FALSE(chart.manualPriceRange());
    QTest::mousePress(&chart, Qt::LeftButton, {}, axis);
    QTest::mouseMove(&chart, axis + QPoint(0, 60));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, axis + QPoint(0, 60));
    ASSERT_TRUE(chart.manualPriceRange());
    // The range is copied here, low end first, so that it can be compared with the one after the
    // wheel event.
    const auto [low, high] = *chart.manualPriceRange();

    // An angle delta of 120 is one notch of a common mouse wheel, turned away from the user.
    QWheelEvent wheel(QPointF(axis), chart.mapToGlobal(QPointF(axis)), {}, QPoint(0, 120), Qt::NoButton, {},
        Qt::NoScrollPhase, false);
    // sendEvent delivers the event before it returns, so the new range can be read on the next
    // line.
    QApplication::sendEvent(&chart, &wheel);
    const auto [low2, high2] = *chart.manualPriceRange();
    EXPECT_NEAR(high2 - low2, high - low, 1e-12) << "scrolling keeps the scale";
    EXPECT_GT(low2, low) << "the wheel up shows higher prices";

    QTest::mouseDClick(&chart, Qt::LeftButton, {}, axis);
    EXPECT_FALSE(chart.manualPriceRange());
}

TEST_F(TradingChart, AClickWhilePickingNamesTheBarToRewindTo)
{
    QSignalSpy picked(&chart, &ChartWidget::rewindPicked);
    chart.setRewindPicking(true);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(chart.width() / 2, chart.height() / 2));
    ASSERT_EQ(picked.size(), 1);
    // The signal names the bar by its index. With 200 bars replayed, 199 is the highest that has
    // closed.
    EXPECT_LT(picked[0][0].toULongLong(), 200u) << "a bar that has closed";
    EXPECT_FALSE(chart.rewindPicking()) << "one click picks";

    // The click has ended picking, so it is switched on again to show that Escape ends it without
    // naming a bar.
    chart.setRewindPicking(true);
    QTest::keyClick(&chart, Qt::Key_Escape);
    EXPECT_FALSE(chart.rewindPicking());
    EXPECT_EQ(picked.size(), 1);
}

TEST_F(TradingChart, IndicatorsComeBackFromASavedSessionAndUnknownOnesAreLeftOut)
{
    chart.addIndicator({ Indicators::Kind::Sma, 20, 2 });
    // The factor 2.5 differs from the 2 used elsewhere, so a factor lost in saving would show in
    // the comparison.
    chart.addIndicator({ Indicators::Kind::Bollinger, 20, 2.5 });
    chart.addIndicator({ Indicators::Kind::Rsi, 14, 2 });
    QJsonArray saved = chart.indicatorsJson();
    // One entry has an unknown kind, the next a period of zero. Both are dropped without spoiling
    // the rest: five entries go in and three indicators come out.
    saved.append(QJsonObject { { "kind", "macd" }, { "period", 9 } });
    saved.append(QJsonObject { { "kind", "ema" }, { "period", 0 } });

    ChartWidget other;
    other.setSeries(bars, QStringLiteral("EURUSD"), 5);
    other.setSessionState({}, saved);
    EXPECT_EQ(other.indicators(), chart.indicators());
    // Painting with every kind over the replayed candles stays inside the data.
    other.addIndicator({ Indicators::Kind::Atr, 14, 2 });
    other.resize(600, 300);
    QImage image(other.size(), QImage::Format_ARGB32_Premultiplied);
    other.render(&image);
}

TEST_F(TradingChart, AnIndicatorsSettingsChangeInPlace)
{
    chart.addIndicator({ Indicators::Kind::Sma, 20, 2 });
    chart.addIndicator({ Indicators::Kind::Bollinger, 20, 2 });
    // Index 1 is the second indicator. It keeps its place in the list while its period goes from
    // 20 to 30 and its factor from 2 to 2.5.
    chart.setIndicator(1, { Indicators::Kind::Bollinger, 30, 2.5 });
    chart.setIndicator(5, { Indicators::Kind::Rsi, 14, 2 }); // no such indicator: nothing changes
    const std::vector<Indicators::Settings> wanted { { Indicators::Kind::Sma, 20, 2 },
        { Indicators::Kind::Bollinger, 30, 2.5 } };
    EXPECT_EQ(chart.indicators(), wanted);
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    chart.render(&image); // the changed series is painted with its new settings
}

} // namespace
